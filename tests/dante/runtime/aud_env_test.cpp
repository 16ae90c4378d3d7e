/*
 * Covers the two kinds of environment: the shared one, counted by aud_library_init and
 * aud_env_release, and separately created ones, which aud_env_delete ends. The tests follow the
 * count up and down, force a start-up failure, and check that the log and event loop exist only
 * when asked for.
 */
#include "dante/runtime/aud_env.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"

namespace {

TEST(AudEnvTest, SharedEnvironmentIsCountedPerRootHandle) {
    aud_env* first = nullptr;
    aud_env* second = nullptr;
    ASSERT_EQ(aud_library_init(&first), AUD_SUCCESS);
    ASSERT_EQ(aud_library_init(&second), AUD_SUCCESS);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->refcount, 2u);
    EXPECT_NE(aud_env_get_log(first), nullptr);
    aud_env_release(first);
    EXPECT_EQ(second->refcount, 1u);
    EXPECT_NE(aud_env_get_log(second), nullptr);
    aud_env_release(second);
    // The shared record stays readable after the last release; its log is gone, but the count can
    // still be checked.
    EXPECT_EQ(second->refcount, 0u);
    EXPECT_EQ(aud_env_get_log(second), nullptr);
    aud_env_release(second);  // one release too many changes nothing
    EXPECT_EQ(second->refcount, 0u);
    EXPECT_EQ(aud_library_init(nullptr), AUD_ERR_INVALIDPARAMETER);
}

// A failed platform start-up is returned and leaves the shared environment unused: here the
// process may open no further descriptor, so the socket layer cannot start.
TEST(AudEnvTest, FailedPlatformStartUpIsReported) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor. A limit equal to that number forbids it and all
    // higher ones: if it is 3, only 0 to 2 are allowed.
    const int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    aud_env* shared = nullptr;
    const aud_error error = aud_library_init(&shared);
    // Restored before the checks, so that a failing one cannot leave the process without
    // descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, AUD_ERR_MFILE);
    EXPECT_EQ(shared, nullptr);

    ASSERT_EQ(aud_library_init(&shared), AUD_SUCCESS);
    EXPECT_EQ(shared->refcount, 1u);
    aud_env_release(shared);
}

TEST(AudEnvTest, OwnEnvironmentsWithAndWithoutParts) {
    aud_env* plain = nullptr;
    ASSERT_EQ(aud_env_new(0, &plain), AUD_SUCCESS);
    EXPECT_EQ(aud_env_get_log(plain), nullptr);
    EXPECT_EQ(aud_env_get_event_loop(plain), nullptr);
    EXPECT_EQ(plain->flags, AUD_ENV_FLAG_OWNED | AUD_ENV_FLAG_NEW);
    aud_env_delete(plain);

    aud_env* full = nullptr;
    ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &full), AUD_SUCCESS);
    EXPECT_NE(aud_env_get_log(full), nullptr);
    EXPECT_NE(aud_env_get_event_loop(full), nullptr);
    int registry = 0;
    EXPECT_EQ(aud_env_attach(full, &registry, nullptr), AUD_SUCCESS);
    EXPECT_EQ(aud_env_get_registry(full), &registry);

    testing::internal::CaptureStderr();
    // An environment from aud_env_new is not counted, so this release only prints the message and
    // leaves the parts alone.
    aud_env_release(full);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: This env cannot be cleaned up using aud_env_release!\n");
    EXPECT_NE(aud_env_get_event_loop(full), nullptr);  // still usable
    aud_env_delete(full);

    EXPECT_EQ(aud_env_new(0, nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_env_delete(nullptr);
    EXPECT_EQ(aud_env_get_registry(nullptr), nullptr);
}

}  // namespace

#pragma once

// The environment, runtime and certificates that the tests of the Domain Manager transport
// share: the event loop driven in bounded steps, the certificates, and the environment's log
// collected so that a test can see what was (and was not) written.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/aud_time.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/tls/test_pki.h"
#include "tests/dante/cmm/loop_driver.h"

class DomainManagerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki_ = new TestPki; }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(pki_->ok());
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env), AUD_SUCCESS);
        loop = std::make_unique<LoopDriver>(env);
        aud_log* log = aud_env_get_log(env);
        log->threshold = AUD_LOG_VERBOSE;
        log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_VERBOSE;
        log->callback = [](aud_log*, const char*, uint32_t, const char* text, size_t length) {
            logText().append(text, length);
        };
        logText().clear();
    }

    void TearDown() override {
        loop.reset();
        if (env != nullptr) aud_env_delete(env);
    }

    // The stand-in serving one certificate variant.
    static std::unique_ptr<DdmStandIn> serve(TestPki::Server which) {
        const TestPki::Files& files = pki_->server(which);
        auto server = std::make_unique<DdmStandIn>(files.certificate, files.key);
        EXPECT_TRUE(server->ok());
        return server;
    }

    void step() { loop->step(); }
    bool runUntil(const std::function<bool()>& done) { return loop->stepUntil(done); }

    // The loop's owner held (stopped, descheduled): it neither processes the loop nor waits for
    // its sockets, so what comes meanwhile waits unread.
    static void hold(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }
    // The loop's run time (holds not counted) and how far it has run since an earlier reading.
    aud_timeval runTime() const {
        aud_timeval now{};
        aud_event_loop_run_time(aud_env_get_event_loop(env), &now);
        return now;
    }
    std::chrono::milliseconds ranSince(const aud_timeval& start) const {
        const aud_timeval ran = aud_timeval_sub(runTime(), start);
        return std::chrono::milliseconds(int64_t{ran.tv_sec} * 1000 + ran.tv_usec / 1000);
    }

    static std::string& logText() {
        static std::string text;
        return text;
    }

    static inline TestPki* pki_ = nullptr;
    aud_env* env = nullptr;
    std::unique_ptr<LoopDriver> loop;
};

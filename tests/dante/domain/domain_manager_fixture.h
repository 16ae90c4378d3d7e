#pragma once

// The environment, runtime and certificates that the tests of the Domain Manager transport
// share: one runtime step at a time, bounded waits, and the environment's log collected so
// that a test can see what was (and was not) written.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_runtime.h"
#include "tests/peers/ddm/ddm_stand_in.h"
#include "tests/peers/tls/test_pki.h"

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
        ASSERT_EQ(dapi_runtime_new(env, &runtime), AUD_SUCCESS);
        aud_log* log = aud_env_get_log(env);
        log->threshold = AUD_LOG_VERBOSE;
        log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_VERBOSE;
        log->callback = [](aud_log*, const char*, uint32_t, const char* text, size_t length) {
            logText().append(text, length);
        };
        logText().clear();
    }

    void TearDown() override {
        if (runtime != nullptr) dapi_runtime_delete(runtime);
        if (env != nullptr) aud_env_delete(env);
    }

    // The stand-in serving one certificate variant.
    static std::unique_ptr<DdmStandIn> serve(TestPki::Server which) {
        const TestPki::Files& files = pki_->server(which);
        auto server = std::make_unique<DdmStandIn>(files.certificate, files.key);
        EXPECT_TRUE(server->ok());
        return server;
    }

    // One runtime step, its wait capped at 20 ms.
    void step() {
        dapi_runtime_sockets sockets{};
        aud_timeval timeout{};
        ASSERT_EQ(dapi_runtime_prepare(runtime, &sockets, &timeout), AUD_SUCCESS);
        const aud_timeval cap{0, 20000};
        if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;
        dapi_runtime_select(&sockets, &timeout);
        ASSERT_EQ(dapi_runtime_process(runtime, &sockets), AUD_SUCCESS);
    }

    // Steps until the condition holds, at most 500 steps (10 s).
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    static std::string& logText() {
        static std::string text;
        return text;
    }

    static inline TestPki* pki_ = nullptr;
    aud_env* env = nullptr;
    dapi_runtime* runtime = nullptr;
};

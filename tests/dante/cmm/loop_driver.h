// Drives an environment's event loop the way the worker does (prepare, wait, process),
// in steps of a short bounded wait, for the tests of the clients that the loop runs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"

class LoopDriver {
public:
    // Bound on one wait: reached only when what the test waits for never comes. A bound of
    // time, not of steps: while packets keep arriving each step returns at once, and a count
    // of such steps may be used up before a peer's thread on a loaded machine has run.
    static constexpr std::chrono::seconds kWaitBound{20};

    // On a new environment with logger and event loop, or on the given one.
    explicit LoopDriver(aud_env* env = nullptr) : env_(env) {
        if (env_ == nullptr) {
            EXPECT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env_),
                      AUD_SUCCESS);
            ownsEnv_ = true;
        }
        EXPECT_EQ(dapi_runtime_new(env_, &runtime_), AUD_SUCCESS);
        ownsRuntime_ = true;
    }
    // On a runtime that someone else owns (a root handle's).
    explicit LoopDriver(dapi_runtime* runtime) : runtime_(runtime) {}
    ~LoopDriver() {
        if (ownsRuntime_) dapi_runtime_delete(runtime_);
        if (ownsEnv_) aud_env_delete(env_);
    }
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    aud_env* env() const { return env_; }

    // One step: waits at most 5 ms for a socket or the next timer, then processes.
    void step() {
        dapi_runtime_sockets record{};
        aud_timeval timeout{};
        ASSERT_EQ(dapi_runtime_prepare(runtime_, &record, &timeout), AUD_SUCCESS);
        const aud_timeval cap{0, 5000};
        if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;
        const aud_error waited = dapi_runtime_select(&record, &timeout);
        if (waited == AUD_ERR_INTERRUPTED) return;
        ASSERT_EQ(waited, AUD_SUCCESS);
        ASSERT_EQ(dapi_runtime_process(runtime_, &record), AUD_SUCCESS);
    }

    // Steps, calling between() after each step, until done() holds; false when it still
    // does not after kWaitBound.
    bool stepUntil(const std::function<bool()>& done,
                   const std::function<void()>& between = nullptr) {
        const auto end = std::chrono::steady_clock::now() + kWaitBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            step();
            if (between) between();
        }
        return true;
    }

    // A fixed number of steps, for "nothing more happens" checks.
    void steps(int count, const std::function<void()>& between = nullptr) {
        for (int i = 0; i < count; ++i) {
            step();
            if (between) between();
        }
    }

private:
    aud_env* env_ = nullptr;
    bool ownsEnv_ = false;
    dapi_runtime* runtime_ = nullptr;
    bool ownsRuntime_ = false;
};

#pragma once

// WakeSignal: wakes a thread that waits with a time-out, the way a semaphore of initial count
// 0 and maximum count 1 would: a release sets one flag, so releases before a wait coalesce
// into one wake-up and a release never fails or overflows.

#include <chrono>
#include <condition_variable>
#include <mutex>

class WakeSignal {
public:
    // Sets the flag and wakes a waiting thread.
    void release();
    // Waits until the flag is set or the time-out has passed; true when it was set (the flag
    // is cleared again), false after the time-out.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};

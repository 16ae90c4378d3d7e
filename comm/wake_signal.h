#pragma once

// WakeSignal: wakes a thread that waits with a time-out, the way a semaphore of initial count
// 0 and maximum count 1 would: a release sets one flag, so releases before a wait coalesce
// into one wake-up and a release never fails or overflows. Only the release that sets the
// flag wakes the waiter (and writes the descriptor); the others cost no system call.

#include <chrono>
#include <condition_variable>
#include <mutex>

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Sets the flag and wakes a waiting thread, unless the flag was set already.
    void release();
    // Waits until the flag is set or the time-out has passed; true when it was set (the flag
    // is cleared again), false after the time-out.
    bool waitFor(std::chrono::milliseconds timeout);
    // Takes the flag without waiting; true when it was set.
    bool take();

    // A descriptor that becomes readable at every release, so a thread that waits in select()
    // on its sockets wakes as well (-1 when it could not be made). drainDescriptor() makes it
    // unreadable again.
    int descriptor() const { return descriptor_; }
    void drainDescriptor();

private:
    int descriptor_ = -1;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};

#pragma once

// RecursiveTimedLock: a lock that its holder may take again, and that other threads wait for
// with a bound (std::unique_lock's lock(), unlock() and try_lock_until()). Built on a mutex and
// a condition variable, whose waits ThreadSanitizer follows; std::recursive_timed_mutex waits
// through pthread_mutex_clocklock, which it does not.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class RecursiveTimedLock {
public:
    using Clock = std::chrono::steady_clock;

    void lock();
    // Taken at once when free or held by this thread, else once the holder lets go before the
    // deadline; false (nothing taken) after it.
    bool try_lock_until(Clock::time_point deadline);
    void unlock();

private:
    bool takeLocked();  // mutex_ held

    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id holder_;
    int depth_ = 0;
};

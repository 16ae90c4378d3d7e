/*
 * The mutex guards only the holder and depth and is not kept while the lock is held.
 */
#include "worker/recursive_timed_lock.h"

bool RecursiveTimedLock::takeLocked() {
    const std::thread::id self = std::this_thread::get_id();
    if (depth_ > 0 && holder_ != self) return false;
    holder_ = self;
    ++depth_;
    return true;
}

void RecursiveTimedLock::lock() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return takeLocked(); });
}

bool RecursiveTimedLock::try_lock_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return released_.wait_until(lock, deadline, [this] { return takeLocked(); });
}

void RecursiveTimedLock::unlock() {
    {
        std::lock_guard lock(mutex_);
        // Taken twice, depth goes 2, 1, 0; only the last unlock frees the lock and wakes waiters.
        if (--depth_ > 0) return;
        holder_ = {};
    }
    released_.notify_all();
}

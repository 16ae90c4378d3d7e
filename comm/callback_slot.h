#pragma once

// CallbackSlot: a callback that one thread installs and others call. The slot is guarded by a
// lock; a caller takes a copy and calls the copy after the lock is released, so a callback
// may install or clear callbacks, and a slot cleared meanwhile never leaves a caller with a
// callback half replaced.

#include <mutex>
#include <utility>

template <typename Callback>
class CallbackSlot {
public:
    // Installs a callback; an empty one clears the slot.
    void set(Callback callback) {
        std::lock_guard lock(mutex_);
        callback_ = std::move(callback);
    }
    // A copy of the callback; empty when none is set.
    Callback get() const {
        std::lock_guard lock(mutex_);
        return callback_;
    }

private:
    mutable std::mutex mutex_;
    Callback callback_;
};

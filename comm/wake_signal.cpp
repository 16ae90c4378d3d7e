#include "comm/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WakeSignal::WakeSignal() : descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void WakeSignal::drainDescriptor() {
    std::uint64_t count = 0;
    // A failed read means it was not readable: nothing to drain.
    if (descriptor_ >= 0 && ::read(descriptor_, &count, sizeof count) < 0) return;
}

void WakeSignal::release() {
    {
        std::lock_guard lock(mutex_);
        // A wake is already on its way: releases coalesce until the waiter takes the flag,
        // which it does only after it was woken, so no system call is made for them.
        if (signalled_) return;
        signalled_ = true;
    }
    condition_.notify_one();
    const std::uint64_t one = 1;
    // A failed write means the counter is already readable: the wake is there.
    if (descriptor_ >= 0 && ::write(descriptor_, &one, sizeof one) < 0) return;
}

bool WakeSignal::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!condition_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
}

bool WakeSignal::take() {
    std::lock_guard lock(mutex_);
    const bool was = signalled_;
    signalled_ = false;
    return was;
}

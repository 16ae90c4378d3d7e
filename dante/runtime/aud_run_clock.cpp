/*
 * Shares a loop's progress between threads through atomics in a reference-counted record, without
 * a lock.
 */
#include "dante/runtime/aud_run_clock.h"

#include <atomic>
#include <cstdint>
#include <new>

struct aud_run_clock {
    std::atomic<int64_t> processed_us{0};
    std::atomic<bool> ended{false};
    std::atomic<unsigned> references{1};
};

aud_run_clock* aud_run_clock_new() {
    return new (std::nothrow) aud_run_clock;
}

aud_run_clock* aud_run_clock_share(aud_run_clock* clock) {
    // Relaxed order is enough because the caller already holds a reference, which keeps the record
    // alive.
    if (clock != nullptr) clock->references.fetch_add(1, std::memory_order_relaxed);
    return clock;
}

void aud_run_clock_delete(aud_run_clock* clock) {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier uses happen before the delete.
    if (clock != nullptr && clock->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete clock;
}

void aud_run_clock_set(aud_run_clock* clock, aud_timeval processed) {
    if (clock == nullptr) return;
    // One 64-bit value keeps seconds and microseconds together for readers: 3 s and 250000 us are
    // stored as 3250000, which aud_run_clock_get splits again.
    clock->processed_us.store(int64_t{processed.tv_sec} * 1000000 + processed.tv_usec,
                              std::memory_order_release);
}

void aud_run_clock_end(aud_run_clock* clock) {
    if (clock != nullptr) clock->ended.store(true, std::memory_order_release);
}

aud_timeval aud_run_clock_get(const aud_run_clock* clock) {
    if (clock == nullptr) return aud_timeval{0, 0};
    const int64_t us = clock->processed_us.load(std::memory_order_acquire);
    return aud_timeval{static_cast<int32_t>(us / 1000000), static_cast<int32_t>(us % 1000000)};
}

bool aud_run_clock_ended(const aud_run_clock* clock) {
    return clock == nullptr || clock->ended.load(std::memory_order_acquire);
}

/*
 * Hands out timer ids from one atomic counter, without a lock.
 */
#include "ui/framework/window_timer_ids.h"

#include <atomic>
#include <limits>

namespace {

std::atomic<TimerId> nextWindowTimerId{100};

}  // namespace

TimerId takeWindowTimerId() {
    TimerId current = nextWindowTimerId.load();
    TimerId next = 0;
    // A failed exchange reloads the current value, so two threads meeting at 100 get 101 and 102.
    do {
        next = current == std::numeric_limits<TimerId>::max() ? 100 : current + 1;
    } while (!nextWindowTimerId.compare_exchange_weak(current, next));
    return next;
}

void setNextWindowTimerId(TimerId value) {
    nextWindowTimerId.store(value);
}

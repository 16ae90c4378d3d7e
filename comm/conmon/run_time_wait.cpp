/*
 * Judges a wait on two measures at once, the loop's run time and the clock. The constructor notes
 * where both stand, and expired() and left() measure from there. The two must keep to the same
 * conditions, or a caller sleeping for left() would wake too early or too late.
 */
#include "comm/conmon/run_time_wait.h"

#include <algorithm>

namespace {

std::chrono::microseconds toDuration(const aud_timeval& value) {
    return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
}

}  // namespace

RunTimeWait::RunTimeWait(RunClock loop, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds heldLimit, Clock clock)
    : loop_(std::move(loop)), timeout_(timeout), clock_(std::move(clock)) {
    start_ = now();
    limit_ = start_ + std::max(timeout, heldLimit);
    runStart_ = loop_.processed();
}

std::chrono::steady_clock::time_point RunTimeWait::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

std::chrono::microseconds RunTimeWait::ranFor() const {
    if (!loop_.valid())
        return std::chrono::duration_cast<std::chrono::microseconds>(now() - start_);
    return toDuration(aud_timeval_sub(loop_.processed(), runStart_));
}

bool RunTimeWait::expired() const {
    if (loop_.ended()) return true;
    const auto current = now();
    // With a timeout of 2 s and a limit of 30 s, a loop that has run 2 s when the clock shows 5 s
    // ends the wait then; a loop held throughout ends it at 30 s.
    return current >= limit_ || (ranFor() >= timeout_ && current - start_ >= timeout_);
}

std::chrono::milliseconds RunTimeWait::left() const {
    if (loop_.ended()) return std::chrono::milliseconds(0);
    const auto current = now();
    const auto toLimit = limit_ - current;
    // The larger remainder counts, because the timeout has to pass on both measures.
    const auto toTimeout = std::max<std::chrono::steady_clock::duration>(
        timeout_ - ranFor(), start_ + timeout_ - current);
    // Rounded up: 0.4 ms left gives 1 ms, not a 0 that would read as over while expired() is still
    // false.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(toLimit, toTimeout));
    return std::max(left, std::chrono::milliseconds(0));
}

/*
 * Ties the share of the loop's run record to a shared_ptr, so the last copy to go gives it back.
 */
#include "comm/conmon/run_clock.h"

RunClock::RunClock(const aud_event_loop* loop)
    : clock_(aud_event_loop_share_run_clock(loop), aud_run_clock_delete) {
    // Even a null pointer gets a control block in the shared_ptr; the reset gives it up at once,
    // so no copy carries it.
    if (clock_.get() == nullptr) clock_.reset();
}

std::chrono::steady_clock::time_point RunClock::now() const {
    if (!valid()) return std::chrono::steady_clock::now();
    const aud_timeval ran = processed();
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ran.tv_sec) +
                                                 std::chrono::microseconds(ran.tv_usec));
}

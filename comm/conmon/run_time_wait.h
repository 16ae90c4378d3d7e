#pragma once

// RunTimeWait: the bound of a wait for a result that the Dante library's processing brings,
// timed on how far the library's event loop has run (aud_event_loop_processed_run_time), not
// on the clock. A hold of the thread that drives the loop (a pause, a long turn, a thread not
// scheduled) reads nothing, so the result waits unread in a socket meanwhile: that time is no
// time of the wait, also while the hold lasts, and the run time moves on only once the loop
// has read what came first. For a loop that is held for ever (or no longer driven) the wait
// also ends `heldLimit` after it began on the clock, and for a loop that is gone at once. The
// wait holds a share of the loop's run-time record (RunClock), so it may be judged on any thread
// also after the loop's owner has deleted the loop.

#include <chrono>
#include <functional>

#include "comm/conmon/run_clock.h"

// The longest a wait goes on while the worker is held: as long as the device manager's walk
// waits for a window asked to close (30 s).
inline constexpr std::chrono::seconds kHeldWorkerLimit{30};

class RunTimeWait {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Begins now: at most `timeout` of the loop's run time (and never less than `timeout` on
    // the clock), at most max(timeout, heldLimit) on the clock. Without a loop (an invalid
    // RunClock) it counts the clock only. No clock: the steady clock.
    RunTimeWait(RunClock loop, std::chrono::milliseconds timeout,
                std::chrono::milliseconds heldLimit, Clock clock = {});

    bool expired() const;
    // At most how long until the wait may be over, as the clock goes (0 once it is).
    std::chrono::milliseconds left() const;

private:
    std::chrono::steady_clock::time_point now() const;
    std::chrono::microseconds ranFor() const;

    RunClock loop_;
    std::chrono::milliseconds timeout_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point limit_;
    aud_timeval runStart_{};
};

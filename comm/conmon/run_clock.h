#pragma once

// RunClock: a share of how far the Dante library's event loop has run
// (aud_event_loop_processed_run_time) that any thread may read for as long as it holds it, also
// after the loop's owner has deleted the loop (a stop): the record then stands still and reads
// as ended. Copies share the one record.

#include <chrono>
#include <memory>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_run_clock.h"

class RunClock {
public:
    // None: no loop to follow (valid() is false).
    RunClock() = default;
    explicit RunClock(const aud_event_loop* loop);

    bool valid() const { return clock_ != nullptr; }
    // How far the loop had run at its last processing pass (0 without a loop).
    aud_timeval processed() const { return aud_run_clock_get(clock_.get()); }
    // True once the loop is gone: nothing its processing brings can come any more.
    bool ended() const { return valid() && aud_run_clock_ended(clock_.get()); }
    // processed() on the steady clock: the run time at the end of the loop's last step, which
    // stands still from the moment its thread stops stepping it. The clock of the time-outs of
    // work stepped beside the loop on its thread: a hold of that thread anywhere in its turn,
    // noted by the runtime only at its next step, counts as no time, and a time scheduled on it
    // never moves when a hold is noted later. Without a loop: the steady clock itself.
    std::chrono::steady_clock::time_point now() const;

private:
    std::shared_ptr<aud_run_clock> clock_;
};

// A time-out of the Domain Manager client judged on its event loop's run time (the monotonic
// clock less the holds of the loop, aud_event_loop.h), and only after the loop has read what
// came: it ends in a processing pass that began once the loop's run time had reached the
// deadline (aud_event_loop_processed_run_time), after that pass has read the loop's sockets. A
// hold of the loop's owner, of any length and wherever in a turn it falls, is therefore no time
// of the peer's, and an answer that came during it is read before the time-out is judged.
//
// The time-out starts at the loop's next processing (at once when started from within one):
// what the caller starts outside the loop, the loop carries on only then, and a hold still to
// be noted by then does not shorten or lengthen it. Its timer runs on the monotonic clock, so it
// fires early after a hold; the deadline, a run time, does not move then: the timer is set again
// for what is left of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_time.h"
#include "dante/runtime/aud_timer.h"

class RunTimeDeadline {
public:
    // `expired` runs on the loop's thread, from its timer; it may start or cancel the deadline.
    RunTimeDeadline(aud_event_loop* loop, std::function<void()> expired);
    ~RunTimeDeadline();
    RunTimeDeadline(const RunTimeDeadline&) = delete;
    RunTimeDeadline& operator=(const RunTimeDeadline&) = delete;

    // False when the timer cannot be made (or without a loop): start then does nothing.
    bool valid() const { return timer_ != nullptr; }
    // (Re)starts: `expired` runs once the loop has run the length from its next processing.
    void start(std::chrono::milliseconds length);
    void cancel();

private:
    static void onBegin(int cause, aud_event_loop* loop, uint32_t handle, void* context);
    static void onTimer(int cause, aud_timer* timer);
    void begin();
    void arm();

    aud_event_loop* loop_;
    std::function<void()> expired_;
    aud_timer* timer_ = nullptr;
    uint32_t beginning_ = 0;  // the queued start (onBegin), 0 when none
    aud_timeval length_{};
    aud_timeval deadline_{};  // on the loop's run time
};

// Timers of the event loop: a timer calls its callback once when its expiry has come
// (one-shot) or every interval (recurring). Timers are checked only when the runtime step
// processes the loop; the earliest expiry bounds the step's wait. Expiry times are
// absolute times on the monotonic clock of aud_clock_now (a step of the wall clock moves no
// timer); intervals and delays are durations.
#pragma once

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_time.h"

struct aud_event_loop;
struct aud_timer;
struct aud_timer_list;

// cause is AUD_CAUSE_FIRED whenever the loop calls it. The callback may start, cancel or
// delete its own timer or any other.
typedef void (*aud_timer_callback)(int cause, aud_timer* timer);

// A reusable timer, stopped until started. INVALIDPARAMETER for a null loop, a loop
// without timers, a null callback or out; NOMEMORY.
aud_error aud_timer_new(aud_event_loop* loop, aud_timer_callback callback, void* context,
                        aud_timer** timer);

// A scheduled one-shot timer, freed by the loop after its callback has run. Expiry = at
// (or now) plus delay (when given); at least one of them is required.
aud_error aud_timer_new_oneshot(aud_event_loop* loop, aud_timer_callback callback,
                                const aud_timeval* at, const aud_timeval* delay, void* context,
                                aud_timer** timer);

// A scheduled recurring timer, running until deleted. The interval must be above zero;
// first expiry = first (when given) or now plus the interval.
aud_error aud_timer_new_recurring(aud_event_loop* loop, aud_timer_callback callback,
                                  const aud_timeval* first, const aud_timeval* interval,
                                  void* context, aud_timer** timer);

// (Re)starts a timer as one-shot: expiry = at (or now) plus delay (when given).
aud_error aud_timer_start(aud_timer* timer, const aud_timeval* at, const aud_timeval* delay);

// (Re)starts a timer as recurring; INVALIDPARAMETER, changing nothing, for a missing, zero
// or negative interval.
aud_error aud_timer_start_recurring(aud_timer* timer, const aud_timeval* first,
                                    const aud_timeval* interval);

// Stops a reusable timer (INVALIDPARAMETER for null or one made by the _oneshot or
// _recurring operations).
aud_error aud_timer_cancel(aud_timer* timer);

// Deletes a timer; one deleted while the loop processes timers is freed when that ends.
// Owners delete their timers before the loop is deleted.
aud_error aud_timer_delete(aud_timer* timer);

// True for a reusable timer that is scheduled or firing.
bool aud_timer_is_running(const aud_timer* timer);

// The expiry, or null while the timer is stopped.
const aud_timeval* aud_timer_get_expiry(const aud_timer* timer);

// The context given at creation (null for a null timer).
void* aud_timer_get_context(const aud_timer* timer);

// ---- Used by the event loop and the runtime step.

aud_timer_list* aud_timer_list_create();
// Deletes every scheduled timer and the list.
void aud_timer_list_destroy(aud_timer_list* list);

// Fires every timer due at now (expiry not later than now) in expiry order, then settles
// the timers made, restarted, stopped or deleted meanwhile. SUCCESS.
aud_error aud_timer_process(aud_timer_list* list, const aud_timeval* now);

// Lowers *candidate to the first scheduled expiry when that is earlier.
void aud_timer_list_next_expiry(const aud_timer_list* list, aud_timeval* candidate);

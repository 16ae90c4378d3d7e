/*
 * Creates and deletes an event loop and keeps its run time, the monotonic clock less every hold
 * noted. Creation makes the four parts and records a first run time, which each later
 * aud_event_loop_note_processed moves on. The hold total lives in the loop itself, while the
 * recorded run time lives in the run clock, which can be shared and can outlive the loop.
 */
#include "dante/runtime/aud_event_loop.h"

#include <cstdlib>

#include "dante/runtime/aud_event_loop_internal.h"
#include "dante/runtime/aud_timer.h"

aud_error aud_event_loop_new(aud_event_loop** out) {
    if (out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *out = nullptr;
    auto* loop = static_cast<aud_event_loop*>(std::calloc(1, sizeof(aud_event_loop)));
    if (loop == nullptr) return AUD_ERR_NOMEMORY;
    loop->timers = aud_timer_list_create();
    loop->sockets = aud_socket_sets_create();
    loop->deferred = aud_deferred_tables_create();
    loop->run_clock = aud_run_clock_new();
    // The parts are checked together, so the delete below may meet null ones, and each call it
    // makes on a part has to accept null.
    if (loop->timers == nullptr || loop->sockets == nullptr || loop->deferred == nullptr ||
        loop->run_clock == nullptr) {
        aud_event_loop_delete(loop);
        return AUD_ERR_NOMEMORY;
    }
    aud_event_loop_note_processed(loop);
    *out = loop;
    return AUD_SUCCESS;
}

void aud_event_loop_note_hold(aud_event_loop* loop, aud_timeval held) {
    if (loop == nullptr || aud_timeval_compare(held, aud_timeval{0, 0}) <= 0) return;
    loop->held = aud_timeval_add(loop->held, held);
}

aud_error aud_event_loop_run_time(const aud_event_loop* loop, aud_timeval* now) {
    const aud_error error = aud_clock_now(now);
    if (error != AUD_SUCCESS || loop == nullptr) return error;
    *now = aud_timeval_sub(*now, loop->held);
    return AUD_SUCCESS;
}

aud_timeval aud_event_loop_held(const aud_event_loop* loop) {
    return loop != nullptr ? loop->held : aud_timeval{0, 0};
}

void aud_event_loop_note_processed(aud_event_loop* loop) {
    aud_timeval now{};
    // When the clock cannot be read, the record keeps its earlier value.
    if (loop == nullptr || aud_event_loop_run_time(loop, &now) != AUD_SUCCESS) return;
    aud_run_clock_set(loop->run_clock, now);
}

aud_timeval aud_event_loop_processed_run_time(const aud_event_loop* loop) {
    return loop != nullptr ? aud_run_clock_get(loop->run_clock) : aud_timeval{0, 0};
}

aud_run_clock* aud_event_loop_share_run_clock(const aud_event_loop* loop) {
    return loop != nullptr ? aud_run_clock_share(loop->run_clock) : nullptr;
}

aud_error aud_event_loop_delete(aud_event_loop* loop) {
    if (loop == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_timer_list_destroy(loop->timers);
    aud_socket_sets_destroy(loop->sockets);
    // Has to come before the tables that hold the queued callbacks are destroyed.
    aud_event_loop_run_deferred(loop, AUD_CAUSE_LOOP_DELETED);
    aud_deferred_tables_destroy(loop->deferred);
    // Ended before the loop gives back its own reference, because holders of shared references may
    // go on reading the record.
    aud_run_clock_end(loop->run_clock);
    aud_run_clock_delete(loop->run_clock);
    std::free(loop);
    return AUD_SUCCESS;
}

aud_timer_list* aud_event_loop_get_timers(const aud_event_loop* loop) {
    return loop != nullptr ? loop->timers : nullptr;
}

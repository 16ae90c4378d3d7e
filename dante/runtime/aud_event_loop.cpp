#include "dante/runtime/aud_event_loop.h"

#include <atomic>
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
    if (loop->timers == nullptr || loop->sockets == nullptr || loop->deferred == nullptr) {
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
    if (loop == nullptr || aud_event_loop_run_time(loop, &now) != AUD_SUCCESS) return;
    std::atomic_ref<int64_t>(loop->processed_run_time_us)
        .store(int64_t{now.tv_sec} * 1000000 + now.tv_usec, std::memory_order_release);
}

aud_timeval aud_event_loop_processed_run_time(const aud_event_loop* loop) {
    if (loop == nullptr) return aud_timeval{0, 0};
    const int64_t us = std::atomic_ref<int64_t>(const_cast<int64_t&>(loop->processed_run_time_us))
                           .load(std::memory_order_acquire);
    return aud_timeval{static_cast<int32_t>(us / 1000000), static_cast<int32_t>(us % 1000000)};
}

aud_error aud_event_loop_delete(aud_event_loop* loop) {
    if (loop == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_timer_list_destroy(loop->timers);
    aud_socket_sets_destroy(loop->sockets);
    aud_event_loop_run_deferred(loop, AUD_CAUSE_LOOP_DELETED);
    aud_deferred_tables_destroy(loop->deferred);
    std::free(loop);
    return AUD_SUCCESS;
}

aud_timer_list* aud_event_loop_get_timers(const aud_event_loop* loop) {
    return loop != nullptr ? loop->timers : nullptr;
}

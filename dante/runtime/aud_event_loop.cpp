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
    if (loop->timers == nullptr || loop->sockets == nullptr || loop->deferred == nullptr) {
        aud_event_loop_delete(loop);
        return AUD_ERR_NOMEMORY;
    }
    *out = loop;
    return AUD_SUCCESS;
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

#include "dante/runtime/aud_timer.h"

#include <cstdlib>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_list.h"

namespace {

enum TimerState : int {
    kScheduled = 0,         // in the scheduled list, sorted by expiry
    kCreatedInProcess = 1,  // created while processing: waits in the processing list
    kToFree = 2,            // freed when processing ends
    kFiring = 3,            // a recurring timer whose callback runs or has run in this pass
    kRearmed = 4,           // restarted while processing
    kStopped = 5,           // in no list, kept allocated (reusable timers only)
};

constexpr unsigned kFlagReusable = 1;

}  // namespace

struct aud_timer_list {
    aud_list scheduled;
    aud_list processing;
    bool is_processing;
};

struct aud_timer {
    aud_timer_list* list;
    aud_timer_callback callback;
    void* context;
    unsigned flags;
    aud_timeval expiry;
    aud_timeval interval;
    int state;
    aud_list_node node;
};

namespace {

bool interval_is_positive(const aud_timeval& interval) {
    return interval.tv_sec > 0 || (interval.tv_sec == 0 && interval.tv_usec > 0);
}

aud_timeval now_or(const aud_timeval* at) {
    if (at != nullptr) return aud_timeval_normalised(*at);
    aud_timeval now{};
    aud_clock_now(&now);
    return now;
}

aud_timer* timer_of(aud_list_node* node) {
    return static_cast<aud_timer*>(node->item);
}

// Inserts after the last timer whose expiry is not later than the timer's own, so that
// timers of equal expiry fire in the order they were scheduled.
void insert_sorted(aud_timer_list* list, aud_timer* timer) {
    aud_list_remove(&timer->node);
    for (aud_list_node* node = list->scheduled.tail; node != nullptr; node = node->prev) {
        if (aud_timeval_compare(timer_of(node)->expiry, timer->expiry) <= 0) {
            aud_list_insert_after(node, &timer->node);
            return;
        }
    }
    aud_list_push_front(&list->scheduled, &timer->node);
}

void reschedule(aud_timer* timer) {
    aud_timer_list* list = timer->list;
    if (list->is_processing) {
        if (timer->node.list == nullptr) aud_list_push_back(&list->processing, &timer->node);
        timer->state = kRearmed;
    } else {
        insert_sorted(list, timer);
        timer->state = kScheduled;
    }
}

aud_error make_timer(aud_event_loop* loop, aud_timer_callback callback, void* context,
                     aud_timer** out, aud_timer** made) {
    if (out != nullptr) *out = nullptr;
    aud_timer_list* list = aud_event_loop_get_timers(loop);
    if (list == nullptr || callback == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* timer = static_cast<aud_timer*>(std::calloc(1, sizeof(aud_timer)));
    if (timer == nullptr) return AUD_ERR_NOMEMORY;
    timer->list = list;
    timer->callback = callback;
    timer->context = context;
    timer->node.item = timer;
    *made = timer;
    return AUD_SUCCESS;
}

// Schedules a timer made by the _oneshot and _recurring operations.
void schedule_new(aud_timer* timer) {
    aud_timer_list* list = timer->list;
    if (list->is_processing) {
        aud_list_push_back(&list->processing, &timer->node);
        timer->state = kCreatedInProcess;
    } else {
        insert_sorted(list, timer);
        timer->state = kScheduled;
    }
}

void free_timer(aud_timer* timer) {
    aud_list_remove(&timer->node);
    std::free(timer);
}

// After a timer left its list at the end of processing: frees it, leaves it stopped, or
// reports that it goes on.
bool finish_or_keep(aud_timer* timer) {
    if (timer->state == kToFree) {
        free_timer(timer);
        return false;
    }
    return timer->state != kStopped;
}

}  // namespace

aud_error aud_timer_new(aud_event_loop* loop, aud_timer_callback callback, void* context,
                        aud_timer** out) {
    aud_timer* timer = nullptr;
    const aud_error error = make_timer(loop, callback, context, out, &timer);
    if (error != AUD_SUCCESS) return error;
    timer->flags = kFlagReusable;
    timer->state = kStopped;
    *out = timer;
    return AUD_SUCCESS;
}

aud_error aud_timer_new_oneshot(aud_event_loop* loop, aud_timer_callback callback,
                                const aud_timeval* at, const aud_timeval* delay, void* context,
                                aud_timer** out) {
    if (out != nullptr) *out = nullptr;
    if (at == nullptr && delay == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_timer* timer = nullptr;
    const aud_error error = make_timer(loop, callback, context, out, &timer);
    if (error != AUD_SUCCESS) return error;
    timer->expiry = now_or(at);
    if (delay != nullptr) timer->expiry = aud_timeval_add(timer->expiry, *delay);
    schedule_new(timer);
    *out = timer;
    return AUD_SUCCESS;
}

aud_error aud_timer_new_recurring(aud_event_loop* loop, aud_timer_callback callback,
                                  const aud_timeval* first, const aud_timeval* interval,
                                  void* context, aud_timer** out) {
    if (out != nullptr) *out = nullptr;
    if (interval == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_timeval normalised = aud_timeval_normalised(*interval);
    if (!interval_is_positive(normalised)) return AUD_ERR_INVALIDPARAMETER;
    aud_timer* timer = nullptr;
    const aud_error error = make_timer(loop, callback, context, out, &timer);
    if (error != AUD_SUCCESS) return error;
    timer->interval = normalised;
    timer->expiry = first != nullptr ? aud_timeval_normalised(*first)
                                     : aud_timeval_add(now_or(nullptr), normalised);
    schedule_new(timer);
    *out = timer;
    return AUD_SUCCESS;
}

aud_error aud_timer_start(aud_timer* timer, const aud_timeval* at, const aud_timeval* delay) {
    if (timer == nullptr || (at == nullptr && delay == nullptr)) return AUD_ERR_INVALIDPARAMETER;
    timer->expiry = now_or(at);
    if (delay != nullptr) timer->expiry = aud_timeval_add(timer->expiry, *delay);
    timer->interval = aud_timeval{0, 0};
    reschedule(timer);
    return AUD_SUCCESS;
}

aud_error aud_timer_start_recurring(aud_timer* timer, const aud_timeval* first,
                                    const aud_timeval* interval) {
    if (timer == nullptr || interval == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_timeval normalised = aud_timeval_normalised(*interval);
    // Checked before it is stored: a zero or negative interval would make a running
    // recurring timer fire at every step.
    if (!interval_is_positive(normalised)) return AUD_ERR_INVALIDPARAMETER;
    timer->interval = normalised;
    timer->expiry = first != nullptr ? aud_timeval_normalised(*first)
                                     : aud_timeval_add(now_or(nullptr), normalised);
    reschedule(timer);
    return AUD_SUCCESS;
}

aud_error aud_timer_cancel(aud_timer* timer) {
    if (timer == nullptr || !(timer->flags & kFlagReusable)) return AUD_ERR_INVALIDPARAMETER;
    if (timer->state == kStopped) return AUD_SUCCESS;
    timer->state = kStopped;
    if (!timer->list->is_processing) aud_list_remove(&timer->node);
    return AUD_SUCCESS;
}

aud_error aud_timer_delete(aud_timer* timer) {
    if (timer == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (timer->node.list != nullptr && timer->list->is_processing) {
        timer->state = kToFree;
    } else {
        free_timer(timer);
    }
    return AUD_SUCCESS;
}

bool aud_timer_is_running(const aud_timer* timer) {
    return timer != nullptr && (timer->flags & kFlagReusable) &&
           (timer->state == kScheduled || timer->state == kFiring || timer->state == kRearmed);
}

const aud_timeval* aud_timer_get_expiry(const aud_timer* timer) {
    return (timer != nullptr && timer->state != kStopped) ? &timer->expiry : nullptr;
}

void* aud_timer_get_context(const aud_timer* timer) {
    return timer != nullptr ? timer->context : nullptr;
}

aud_timer_list* aud_timer_list_create() {
    return static_cast<aud_timer_list*>(std::calloc(1, sizeof(aud_timer_list)));
}

void aud_timer_list_destroy(aud_timer_list* list) {
    if (list == nullptr || list->is_processing) return;
    while (list->scheduled.head != nullptr)
        free_timer(timer_of(list->scheduled.head));
    std::free(list);
}

aud_error aud_timer_process(aud_timer_list* list, const aud_timeval* now_in) {
    if (list == nullptr || now_in == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_timeval now = aud_timeval_normalised(*now_in);
    list->is_processing = true;

    // Fire. Callbacks only change states while the list is processing (new and restarted
    // timers wait in the processing list or in place), so the noted successor stays linked.
    aud_list_node* next = nullptr;
    for (aud_list_node* node = list->scheduled.head; node != nullptr; node = next) {
        next = node->next;
        aud_timer* timer = timer_of(node);
        if (timer->state != kScheduled) continue;
        if (aud_timeval_compare(timer->expiry, now) > 0) break;
        if (interval_is_positive(timer->interval)) {
            timer->state = kFiring;
            timer->callback(AUD_CAUSE_FIRED, timer);
            // The next expiry counts from this processing, so a late step fires once.
            // A timer that its callback restarted keeps the expiry it was given.
            if (timer->state == kFiring) timer->expiry = aud_timeval_add(now, timer->interval);
        } else {
            timer->state = (timer->flags & kFlagReusable) ? kStopped : kToFree;
            timer->callback(AUD_CAUSE_FIRED, timer);
        }
    }

    // Settle: every timer that is no longer plainly scheduled leaves the scheduled list.
    for (aud_list_node* node = list->scheduled.head; node != nullptr; node = next) {
        next = node->next;
        aud_timer* timer = timer_of(node);
        if (timer->state == kScheduled) continue;
        aud_list_remove(node);
        if (finish_or_keep(timer)) aud_list_push_back(&list->processing, node);
    }
    while (list->processing.head != nullptr) {
        aud_timer* timer = timer_of(list->processing.head);
        aud_list_remove(&timer->node);
        if (!finish_or_keep(timer)) continue;
        timer->state = kScheduled;
        insert_sorted(list, timer);
    }
    list->is_processing = false;
    return AUD_SUCCESS;
}

void aud_timer_list_next_expiry(const aud_timer_list* list, aud_timeval* candidate) {
    if (list == nullptr || candidate == nullptr || list->scheduled.head == nullptr) return;
    const aud_timer* first = static_cast<const aud_timer*>(list->scheduled.head->item);
    if (aud_timeval_compare(first->expiry, *candidate) < 0) *candidate = first->expiry;
}

#include "dante/domain/run_time_deadline.h"

#include <utility>

RunTimeDeadline::RunTimeDeadline(aud_event_loop* loop, std::function<void()> expired)
    : loop_(loop), expired_(std::move(expired)) {
    if (loop_ == nullptr || aud_timer_new(loop_, onTimer, this, &timer_) != AUD_SUCCESS)
        timer_ = nullptr;
}

RunTimeDeadline::~RunTimeDeadline() {
    cancel();
    if (timer_ != nullptr) aud_timer_delete(timer_);
}

void RunTimeDeadline::start(std::chrono::milliseconds length) {
    if (timer_ == nullptr) return;
    cancel();
    length_ = aud_timeval_from_ms(length.count());
    if (aud_event_loop_defer(loop_, &beginning_, onBegin, this) != AUD_SUCCESS) begin();
}

void RunTimeDeadline::cancel() {
    if (timer_ == nullptr) return;
    aud_timer_cancel(timer_);
    if (beginning_ != 0) aud_event_loop_cancel_deferred(loop_, beginning_, onBegin, this);
    beginning_ = 0;
}

void RunTimeDeadline::onBegin(int cause, aud_event_loop*, uint32_t, void* context) {
    auto* self = static_cast<RunTimeDeadline*>(context);
    self->beginning_ = 0;
    if (cause == AUD_CAUSE_FIRED) self->begin();
}

// In a processing pass: a hold before it has been noted.
void RunTimeDeadline::begin() {
    beginning_ = 0;
    aud_timeval now{};
    aud_event_loop_run_time(loop_, &now);
    deadline_ = aud_timeval_add(now, length_);
    arm();
}

// The timer is due when the run time reaches the deadline unless the loop is held meanwhile.
void RunTimeDeadline::arm() {
    aud_timeval now{};
    aud_event_loop_run_time(loop_, &now);
    const aud_timeval left = aud_timeval_compare(deadline_, now) > 0
                                 ? aud_timeval_sub(deadline_, now)
                                 : aud_timeval{0, 0};
    aud_timer_start(timer_, nullptr, &left);
}

void RunTimeDeadline::onTimer(int cause, aud_timer* timer) {
    auto* self = static_cast<RunTimeDeadline*>(aud_timer_get_context(timer));
    if (cause != AUD_CAUSE_FIRED) return;
    // Judged on how far the loop had run when this pass began: the pass has read since then.
    if (aud_timeval_compare(aud_event_loop_processed_run_time(self->loop_), self->deadline_) >= 0) {
        self->expired_();
        return;
    }
    // Early: a hold came between (noted, or still to be), or no pass has read since the deadline.
    self->arm();
}

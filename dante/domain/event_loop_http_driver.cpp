/*
 * Carries an HTTP client's socket and time-out wishes over to the event loop, and the loop's
 * events back to the client. The client calls watchSocket and setTimer; the loop answers through
 * onSocket and onTimer, which find the driver in their context and do nothing until serve has set
 * client_.
 */
#include "dante/domain/event_loop_http_driver.h"

EventLoopHttpDriver::EventLoopHttpDriver(aud_event_loop* loop) : loop_(loop) {
    if (aud_timer_new(loop, onTimer, this, &timer_) != AUD_SUCCESS) timer_ = nullptr;
}

EventLoopHttpDriver::~EventLoopHttpDriver() {
    // watchSocket with kNone erases the entry, which moves this loop on and leaves no socket
    // callback pointing at the driver.
    while (!watched_.empty())
        watchSocket(watched_.begin()->first, kNone);
    if (timer_ != nullptr) aud_timer_delete(timer_);
}

void EventLoopHttpDriver::watchSocket(int socket, int interest) {
    const int before = watched_.count(socket) != 0 ? watched_[socket] : kNone;
    const struct {
        int flag;
        unsigned set;
    } kinds[] = {{kRead, AUD_SOCKET_SET_READ}, {kWrite, AUD_SOCKET_SET_WRITE}};
    for (const auto& kind : kinds) {
        const bool was = (before & kind.flag) != 0;
        const bool is = (interest & kind.flag) != 0;
        // Going from read to read and write touches just the write callback.
        if (was == is) continue;
        aud_event_loop_set_socket_callback(loop_, socket, kind.set, is ? onSocket : nullptr, this,
                                           AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    }
    if (interest == kNone) {
        watched_.erase(socket);
    } else {
        watched_[socket] = interest;
    }
}

void EventLoopHttpDriver::setTimer(long milliseconds) {
    if (timer_ == nullptr) return;
    if (milliseconds < 0) {
        aud_timer_cancel(timer_);
        return;
    }
    // 1500 ms become 1 s and 500000 us; 0 is a zero delay, not a cancel.
    const aud_timeval delay{static_cast<int32_t>(milliseconds / 1000),
                            static_cast<int32_t>((milliseconds % 1000) * 1000)};
    aud_timer_start(timer_, nullptr, &delay);
}

void EventLoopHttpDriver::onSocket(int cause, aud_socket socket, unsigned setIndex, void* context) {
    auto* self = static_cast<EventLoopHttpDriver*>(context);
    if (self->client_ == nullptr) return;
    int ready = setIndex == AUD_SOCKET_SET_WRITE ? kWritable : kReadable;
    if (cause != AUD_CAUSE_FIRED) ready = kFailed;
    self->client_->onSocketReady(socket, ready);
}

void EventLoopHttpDriver::onTimer(int cause, aud_timer* timer) {
    auto* self = static_cast<EventLoopHttpDriver*>(aud_timer_get_context(timer));
    if (cause != AUD_CAUSE_FIRED || self->client_ == nullptr) return;
    self->client_->onTimeout();
}

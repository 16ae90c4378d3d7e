// Runs the program's HTTP client on the Dante event loop: libcurl's sockets become socket
// callbacks of the loop and its time-out one timer of the loop, so transfers advance in the
// runtime step of the thread that drives the loop.
#pragma once

#include <map>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_timer.h"
#include "platform/http/http_client.h"

class EventLoopHttpDriver : public HttpDriver {
public:
    // Valid() is false when the timer cannot be made.
    explicit EventLoopHttpDriver(aud_event_loop* loop);
    ~EventLoopHttpDriver() override;  // the client it serves must be gone first
    EventLoopHttpDriver(const EventLoopHttpDriver&) = delete;
    EventLoopHttpDriver& operator=(const EventLoopHttpDriver&) = delete;

    bool valid() const { return timer_ != nullptr; }
    void serve(HttpClient* client) { client_ = client; }

    void watchSocket(int socket, int interest) override;
    void setTimer(long milliseconds) override;

private:
    static void onSocket(int cause, aud_socket socket, unsigned setIndex, void* context);
    static void onTimer(int cause, aud_timer* timer);

    aud_event_loop* loop_;
    aud_timer* timer_ = nullptr;
    HttpClient* client_ = nullptr;
    std::map<int, int> watched_;  // socket -> interest
};

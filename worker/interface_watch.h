#pragma once

// InterfaceWatch: tells the worker when the kernel reports a change of the network interfaces
// (a link up or down, an interface added or removed, an IPv4 address added or removed). It
// listens on a netlink route socket that the Dante event loop watches, so the change is
// handled on the worker inside its library step.

#include <functional>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_event_loop.h"

class InterfaceWatch {
public:
    // Opens the socket and watches it on the loop; `changed` runs once per batch of messages.
    InterfaceWatch(aud_event_loop* loop, std::function<void()> changed);
    ~InterfaceWatch();
    InterfaceWatch(const InterfaceWatch&) = delete;
    InterfaceWatch& operator=(const InterfaceWatch&) = delete;

    // 0, or why the socket could not be opened (the table is then rebuilt only on request).
    aud_error status() const { return status_; }

private:
    static void onReadable(int cause, aud_socket socket, unsigned setIndex, void* context);

    aud_event_loop* loop_;
    std::function<void()> changed_;
    int socket_ = -1;
    aud_error status_ = AUD_SUCCESS;
};

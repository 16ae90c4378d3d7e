/*
 * Subscribes to kernel link and IPv4 address notices and turns each burst into one call of the
 * owner's function. The constructor opens, binds and registers the socket; the loop then calls
 * onReadable, and the destructor undoes both steps.
 */
#include "worker/interface_watch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dante/runtime/aud_system_error.h"

InterfaceWatch::InterfaceWatch(aud_event_loop* loop, std::function<void()> changed)
    : loop_(loop), changed_(std::move(changed)) {
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket_ < 0) {
        status_ = aud_error_from_errno(errno);
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Only these two multicast groups are joined, so an IPv6 address change alone wakes nothing.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        status_ = aud_error_from_errno(errno);
    } else {
        status_ =
            aud_event_loop_set_socket_callback(loop_, socket_, AUD_SOCKET_SET_READ, onReadable,
                                               this, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    }
    if (status_ != AUD_SUCCESS) {
        ::close(socket_);
        // The -1 makes the destructor skip a socket that is already closed.
        socket_ = -1;
    }
}

InterfaceWatch::~InterfaceWatch() {
    if (socket_ < 0) return;
    // The loop must drop its watch before the descriptor is closed, since its number can be
    // reused.
    aud_event_loop_set_socket_callback(loop_, socket_, AUD_SOCKET_SET_READ, nullptr, nullptr,
                                       AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    ::close(socket_);
}

void InterfaceWatch::onReadable(int cause, aud_socket, unsigned, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    auto* self = static_cast<InterfaceWatch*>(context);
    // The messages only say that something changed; the table is read afresh.
    char buffer[8192];
    bool any = false;
    // Reads until the non-blocking socket is empty: three queued messages still give one call.
    for (;;) {
        const ssize_t size = ::recv(self->socket_, buffer, sizeof buffer, 0);
        // Messages lost to a full socket buffer (ENOBUFS) were changes as well.
        if (size <= 0 && !(size < 0 && errno == ENOBUFS)) break;
        any = true;
    }
    if (any && self->changed_) self->changed_();
}

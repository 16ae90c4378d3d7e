/*
 * Pairs a mutex-guarded queue of closures with two loopback UDP sockets, one connected to the
 * other. A datagram is only a wake-up; the work itself travels in the queue. Posting queues before
 * it sends, and processing drains before it takes the queue, so an event that misses the current
 * run has its datagram still to come.
 */
#include "dante/domain/dante_event_queue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Dante {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

EventQueue::EventQueue() {
    receiveSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (receiveSocket_ < 0) fail("event queue receive socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    sendSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The order matters: binding to port 0 picks a port, getsockname reads it back into the
    // address, and connect then aims the sender at it.
    if (sendSocket_ < 0 ||
        ::bind(receiveSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(receiveSocket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(sendSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Closing the sockets may overwrite errno, which the exception is to report.
        const int error = errno;
        if (sendSocket_ >= 0) ::close(sendSocket_);
        ::close(receiveSocket_);
        errno = error;
        fail("event queue wake sockets");
    }
}

EventQueue::~EventQueue() {
    ::close(sendSocket_);
    ::close(receiveSocket_);
}

void EventQueue::post(Event event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    // A full socket buffer means wake-ups are already waiting: losing this one is harmless.
    static constexpr unsigned char wake[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    [[maybe_unused]] const ssize_t sent = ::send(sendSocket_, wake, sizeof wake, MSG_DONTWAIT);
}

void EventQueue::drain() {
    unsigned char buffer[64];
    while (::recv(receiveSocket_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) {
    }
}

void EventQueue::process() {
    drain();
    // Taking the whole queue at once lets an event post further events without deadlocking on the
    // mutex.
    std::deque<Event> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(events_);
    }
    for (Event& event : due)
        event();
}

void EventQueue::clear() {
    drain();
    // Declared outside the lock's block, so the dropped closures and what they captured are
    // destroyed after the mutex is released.
    std::deque<Event> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(events_);
    }
}

}  // namespace Dante

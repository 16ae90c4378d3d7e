// Hands work from any thread to the thread that drives the Dante event loop: events are
// queued under one mutex, and each post writes a datagram to a loopback UDP socket that the
// event loop watches, so the loop wakes and runs them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace Dante {

class EventQueue {
public:
    using Event = std::function<void()>;

    // Binds the receive socket to 127.0.0.1 on a port the system chooses; throws
    // std::system_error when a socket cannot be made.
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Any thread: queues the event and wakes the event loop.
    void post(Event event);
    // The event-loop thread: drains the wake socket, then runs the events queued so far, in
    // order and outside the lock; events posted meanwhile wait for the next wake-up.
    void process();
    // Drains the wake socket and drops the queued events unrun.
    void clear();
    // The socket the event loop watches for reading.
    int getSocket() const { return receiveSocket_; }

private:
    void drain();

    int receiveSocket_ = -1;
    int sendSocket_ = -1;
    std::mutex mutex_;
    std::deque<Event> events_;
};

}  // namespace Dante

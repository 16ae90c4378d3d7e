#pragma once

// The floor of the round-trip benchmarks: a bare UDP ping-pong on loopback between a socket of
// the calling thread and an echo socket served by another thread, with datagrams of a ConMon
// control request's and its reply's sizes.

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "peers/loopback_udp.h"

// Two UDP sockets on loopback; the second echoes every datagram from a thread of its own.
class PingPong {
public:
    PingPong() {
        client_ = openBound();
        echo_ = openBound();
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ok_ = client_ >= 0 && echo_ >= 0 &&
              ::getsockname(echo_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
              ::connect(client_, reinterpret_cast<sockaddr*>(&address), length) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~PingPong() {
        running_ = false;
        thread_.join();
        ::close(client_);
        ::close(echo_);
    }
    PingPong(const PingPong&) = delete;
    PingPong& operator=(const PingPong&) = delete;

    bool ok() const { return ok_; }

    bool roundTrip() {
        static const std::uint8_t request[kRequestSize] = {};
        std::uint8_t buffer[kReplySize];
        if (::send(client_, request, sizeof request, 0) < 0) return false;
        pollfd entry{client_, POLLIN, 0};
        return ::poll(&entry, 1, 1000) == 1 && ::recv(client_, buffer, sizeof buffer, 0) > 0;
    }

private:
    // A CONTROL request with a 3-byte packet and an RX_MESSAGE event with a reply of 5 bytes.
    static constexpr std::size_t kRequestSize = 24 + 66 + 3;
    static constexpr std::size_t kReplySize = 16 + 24 + 5;

    static int openBound() { return openLoopbackUdp(/*nonBlocking=*/false).socket; }

    void serve() {
        std::uint8_t buffer[256];
        static const std::uint8_t reply[kReplySize] = {};
        while (running_) {
            pollfd entry{echo_, POLLIN, 0};
            if (::poll(&entry, 1, 100) != 1) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (::recvfrom(echo_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                           &length) < 0) {
                continue;
            }
            ::sendto(echo_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    int client_ = -1;
    int echo_ = -1;
    bool ok_ = false;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

#pragma once

// A UDP socket bound to 127.0.0.1 on a port the system chooses: how every stand-in peer (and
// every test that needs a free loopback port) listens, so tests never collide on a fixed port.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

struct LoopbackUdp {
    int socket = -1;         // -1 when the socket could not be made
    std::uint16_t port = 0;  // host byte order
};

// Binds the socket (UDP or TCP) to 127.0.0.1 at `port`, 0 for a port the system chooses, which
// is written back; false when it failed.
inline bool bindLoopback(int socket, std::uint16_t& port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    port = ntohs(address.sin_port);
    return true;
}

// Opens and binds the socket (to `port` when given), non-blocking unless told otherwise; closes
// it again on any failure.
inline LoopbackUdp openLoopbackUdp(bool nonBlocking = true, std::uint16_t port = 0) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return {};
    if (!bindLoopback(s, port) ||
        (nonBlocking && ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) != 0)) {
        ::close(s);
        return {};
    }
    return {s, port};
}

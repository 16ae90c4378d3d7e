#include "peers/programs/loopback_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "peers/loopback_udp.h"

namespace {

// A TCP socket bound to 127.0.0.1 at `port` (0: one the system picks, written back), without
// SO_REUSEADDR: such a bind fails on any TCP socket of the port, a connection in TIME_WAIT
// included, so a port it takes is one that every server's bind takes too. -1 when it failed.
int bindLoopbackTcp(std::uint16_t& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && !bindLoopback(s, port)) {
        ::close(s);
        return -1;
    }
    return s;
}

}  // namespace

std::uint16_t loopbackPortFreeForUdpAndTcp(std::uint16_t port) {
    // TCP first, as the system's pick for TCP knows of TIME_WAIT and a pick for UDP does not;
    // then UDP on the same number. Ports taken for UDP stay held until the end, so each try
    // gets another one.
    constexpr int kTries = 20;
    std::vector<int> held;
    std::uint16_t free = 0;
    for (int i = 0; i < kTries && free == 0; ++i) {
        std::uint16_t bound = port;
        const int tcp = bindLoopbackTcp(bound);
        if (tcp < 0) break;
        held.push_back(tcp);
        const LoopbackUdp udp = openLoopbackUdp(false, bound);
        if (udp.socket >= 0) {
            ::close(udp.socket);
            free = bound;
        }
        if (port != 0) break;
    }
    for (const int fd : held)
        ::close(fd);
    return free;
}

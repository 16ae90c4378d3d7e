// The ports the tests' helpers hand to the real programs they start: free for TCP as well as
// UDP (a connection's TIME_WAIT counts), and a program whose port was taken when it started is
// started again on another one; one that does not start says why in its own words.

#include "peers/programs/loopback_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "peers/dns/dnsmasq_server.h"
#include "peers/loopback_udp.h"

namespace {

enum class Hold { kListening, kTimeWait, kUdp };

const char* nameOf(Hold hold) {
    switch (hold) {
        case Hold::kListening:
            return "a TCP listener";
        case Hold::kTimeWait:
            return "a TCP connection in TIME_WAIT";
        case Hold::kUdp:
            return "a UDP socket";
    }
    return "";
}

int tcpSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// A listening TCP socket and its port; -1 when it could not be made.
int listeningTcp(uint16_t& port) {
    port = 0;
    const int fd = tcpSocket();
    if (fd >= 0 && (!bindLoopback(fd, port) || ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client's connection to the listener that the client ends first, so that its end waits in
// TIME_WAIT (a minute) with no descriptor left: its port, 0 when it could not be made.
uint16_t leaveTimeWait(int listener, uint16_t listenerPort) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(listenerPort);
    const int client = tcpSocket();
    uint16_t port = 0;
    if (bindLoopback(client, port) &&
        ::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
        const int accepted = ::accept(listener, nullptr, nullptr);
        ::close(client);
        if (accepted >= 0) ::close(accepted);
        return port;
    }
    ::close(client);
    return 0;
}

// Whether the port is free for the protocol that the hold does not use.
bool freeForTheOther(Hold hold, uint16_t port) {
    if (hold != Hold::kUdp) {
        const LoopbackUdp udp = openLoopbackUdp(false, port);
        if (udp.socket >= 0) ::close(udp.socket);
        return udp.socket >= 0;
    }
    const int tcp = tcpSocket();
    const bool free = bindLoopback(tcp, port);
    ::close(tcp);
    return free;
}

// A port of 127.0.0.1 held in the given way and free for the other protocol (a port taken for
// both is passed over), held while the object lives.
class HeldPort {
public:
    explicit HeldPort(Hold hold) {
        for (int tries = 0; tries < 20 && port_ == 0; ++tries) {
            uint16_t port = 0;
            if (hold == Hold::kUdp) {
                const LoopbackUdp udp = openLoopbackUdp(false);
                fd_ = udp.socket;
                port = udp.port;
            } else {
                fd_ = listeningTcp(port);
            }
            if (fd_ < 0) continue;
            if (hold == Hold::kTimeWait) port = leaveTimeWait(fd_, port);
            if (port != 0 && freeForTheOther(hold, port)) {
                port_ = port;
            } else {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~HeldPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    uint16_t port() const { return port_; }

private:
    int fd_ = -1;  // the holding socket; for a TIME_WAIT, the listener it was connected to
    uint16_t port_ = 0;
};

constexpr Hold kHolds[] = {Hold::kListening, Hold::kTimeWait, Hold::kUdp};

TEST(LoopbackPort, AGivenPortHeldForEitherProtocolIsNotFree) {
    for (const Hold hold : kHolds) {
        SCOPED_TRACE(nameOf(hold));
        const HeldPort held(hold);
        ASSERT_NE(held.port(), 0);
        EXPECT_EQ(loopbackPortFreeForUdpAndTcp(held.port()), 0);
    }
}

TEST(LoopbackPort, APickedPortIsFreeForBoth) {
    const uint16_t port = loopbackPortFreeForUdpAndTcp();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(freeForTheOther(Hold::kListening, port));
    EXPECT_TRUE(freeForTheOther(Hold::kUdp, port));
}

// dnsmasq binds its port for UDP and TCP and ends at once when either is taken: started first
// on a port held in one of these ways, it is started again elsewhere and serves there.
TEST(DnsmasqServer, StartsAgainOnAnotherPortWhenItsPortIsTaken) {
    for (const Hold hold : kHolds) {
        SCOPED_TRACE(nameOf(hold));
        const HeldPort held(hold);
        ASSERT_NE(held.port(), 0);
        const DnsmasqServer dnsmasq({"--srv-host=_x._tcp.example.test,host.example.test,1"},
                                    held.port());
        if (!dnsmasq.installed()) GTEST_SKIP() << dnsmasq.why();
        ASSERT_NE(dnsmasq.port(), 0) << dnsmasq.why();
        EXPECT_NE(dnsmasq.port(), held.port());
    }
}

// A dnsmasq that cannot start anywhere is reported with dnsmasq's own words.
TEST(DnsmasqServer, ThatCannotStartSaysWhyInItsOwnWords) {
    const DnsmasqServer dnsmasq({"--no-such-option"});
    if (!dnsmasq.installed()) GTEST_SKIP() << dnsmasq.why();
    EXPECT_EQ(dnsmasq.port(), 0);
    EXPECT_NE(dnsmasq.why().find("dnsmasq: bad command line options"), std::string::npos)
        << dnsmasq.why();
}

}  // namespace

/*
 * Exercises the UDP socket wrapper and the IPv4 address helpers, using real sockets on the
 * loopback interface. The datagram tests build two LoopbackSocket objects, send from one to the
 * recorded address of the other, wait until the receiver is readable and then read. Length
 * arguments work both ways: they carry a capacity or byte count in and the transferred count out,
 * so they are set again before being reused. The address tests need no socket and work on text,
 * port numbers and aud_sockaddr values.
 */
#include "dante/runtime/aud_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include <cstring>
#include <string>
#include <vector>

#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_platform.h"

namespace {

const aud_timeval kPatience{5, 0};  // bound on waits that should end at once

// A UDP socket bound to 127.0.0.1 on a port the system picks.
class LoopbackSocket {
public:
    // Binding to port 0 lets the system choose, so the real port is known only after the local
    // address is read back; address_ must be filled after the bind. GoogleTest's ASSERT macros
    // cannot be used in a constructor, so a failed step is recorded and construction carries on.
    LoopbackSocket() {
        EXPECT_EQ(aud_socket_open_udp(&socket_, AUD_AF_INET), AUD_SUCCESS);
        aud_sockaddr address{};
        EXPECT_EQ(aud_sockaddr_from_text(&address, AUD_AF_INET, "127.0.0.1", 0), AUD_SUCCESS);
        EXPECT_EQ(aud_socket_bind(socket_, &address), AUD_SUCCESS);
        EXPECT_EQ(aud_socket_get_local_address(socket_, &address_), AUD_SUCCESS);
    }
    // Closing AUD_SOCKET_INVALID succeeds, so no check is needed here for a socket that never
    // opened.
    ~LoopbackSocket() { aud_socket_close(&socket_); }
    // A copy would hold the same handle, and both destructors would then close it.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    aud_socket socket() const { return socket_; }
    const aud_sockaddr& address() const { return address_; }
    uint16_t port() const { return aud_sockaddr_get_port(&address_); }

private:
    aud_socket socket_ = AUD_SOCKET_INVALID;
    aud_sockaddr address_{};
};

// An ASSERT in a helper returns from the helper alone, so the calling test goes on and would next
// run into its wait for a datagram. The length is compared again afterwards because the call
// overwrites it with the number of bytes sent.
void send_text(const LoopbackSocket& from, const LoopbackSocket& to, const char* text) {
    size_t length = std::strlen(text);
    ASSERT_EQ(aud_socket_sendto(from.socket(), text, &length, &to.address()), AUD_SUCCESS);
    EXPECT_EQ(length, std::strlen(text));
}

TEST(AudSocketTest, SendsAndReceivesOnLoopback) {
    LoopbackSocket a;
    LoopbackSocket b;
    EXPECT_NE(b.port(), 0);
    send_text(a, b, "hello");
    ASSERT_EQ(aud_socket_wait_readable(b.socket(), &kPatience), AUD_SUCCESS);
    char buffer[32];
    // The received bytes have no terminator, so the string below is built from buffer and size
    // together.
    size_t size = sizeof buffer;
    aud_sockaddr source{};
    ASSERT_EQ(aud_socket_recvfrom(b.socket(), buffer, &size, &source), AUD_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), "hello");
    EXPECT_TRUE(aud_sockaddr_equal(&source, &a.address()));
}

TEST(AudSocketTest, ReceivesPacketInformation) {
    ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
    LoopbackSocket a;
    LoopbackSocket b;
    // Switched on before sending, so that the option is already in force when the datagram
    // arrives.
    ASSERT_EQ(aud_socket_set_pktinfo(b.socket(), 1), AUD_SUCCESS);
    send_text(a, b, "info");
    ASSERT_EQ(aud_socket_wait_readable(b.socket(), &kPatience), AUD_SUCCESS);

    char buffer[32];
    size_t size = sizeof buffer;
    aud_recv_info info{};
    // The flags go in as the list of wanted items and come back as the list of items delivered.
    // Here the three that were asked for must still be set.
    info.flags = AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE;
    ASSERT_EQ(aud_socket_recvmsg(b.socket(), buffer, &size, &info), AUD_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), "info");
    EXPECT_EQ(info.flags,
              AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE);
    EXPECT_TRUE(aud_sockaddr_equal(&info.source, &a.address()));
    char text[64];
    EXPECT_STREQ(aud_sockaddr_to_ip_text(&info.destination, text, sizeof text), "127.0.0.1");
    // The destination carries the receiver's port as well as the IP address the datagram was sent
    // to.
    EXPECT_EQ(aud_sockaddr_get_port(&info.destination), b.port());
    // The loopback index is looked up rather than written as a constant, because interface
    // numbering belongs to the machine running the test.
    aud_interface loopback{};
    ASSERT_EQ(aud_interface_find_loopback(&loopback), AUD_SUCCESS);
    EXPECT_EQ(info.interface_index, loopback.index);
}

TEST(AudSocketTest, ReportsOnlyTheItemsAskedFor) {
    ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
    LoopbackSocket a;
    LoopbackSocket b;
    ASSERT_EQ(aud_socket_set_pktinfo(b.socket(), 1), AUD_SUCCESS);
    send_text(a, b, "x");
    ASSERT_EQ(aud_socket_wait_readable(b.socket(), &kPatience), AUD_SUCCESS);
    char buffer[8];
    size_t size = sizeof buffer;
    aud_recv_info info{};
    info.flags = AUD_RECV_INFO_INTERFACE;
    // A stored IPv4 source would have set the length to 16, as the address text further down
    // shows, so an unchanged 99 proves that the field was not written.
    info.source.len = 99;  // items not asked for keep their contents
    ASSERT_EQ(aud_socket_recvmsg(b.socket(), buffer, &size, &info), AUD_SUCCESS);
    EXPECT_EQ(info.flags, AUD_RECV_INFO_INTERFACE);
    EXPECT_EQ(info.source.len, 99);
}

// A port-unreachable answer to a connected socket is CONNRESET, the condition the callers
// handle.
TEST(AudSocketTest, RefusedPeerOfConnectedSocketIsConnectionReset) {
    aud_sockaddr closed{};
    {
        // The inner scope closes this socket at its end and keeps its address, which gives a port
        // that was free a moment ago and has no receiver now. The test relies on nobody else
        // taking that port in the meantime.
        LoopbackSocket gone;
        closed = gone.address();
    }
    aud_socket socket = AUD_SOCKET_INVALID;
    ASSERT_EQ(aud_socket_open_connected(&socket, &closed), AUD_SUCCESS);
    size_t length = 1;
    // UDP sending succeeds even with no receiver. The refusal comes back afterwards as a pending
    // error on the connected socket, which also makes it readable, so the wait succeeds and the
    // receive call reports the error.
    ASSERT_EQ(aud_socket_send(socket, "x", &length), AUD_SUCCESS);
    ASSERT_EQ(aud_socket_wait_readable(socket, &kPatience), AUD_SUCCESS);
    char buffer[8];
    size_t size = sizeof buffer;
    EXPECT_EQ(aud_socket_recv(socket, buffer, &size), AUD_ERR_CONNRESET);
    aud_socket_close(&socket);
}

TEST(AudSocketTest, NothingWaitingAndOversizedDatagrams) {
    LoopbackSocket a;
    LoopbackSocket b;
    // Non-blocking mode is needed for the first receive: nothing has been sent, and a blocking
    // call would have nothing to end it.
    ASSERT_EQ(aud_socket_set_blocking(b.socket(), 0), AUD_SUCCESS);
    char buffer[4];
    size_t size = sizeof buffer;
    EXPECT_EQ(aud_socket_recv(b.socket(), buffer, &size), AUD_ERR_TIMEDOUT);
    // 1000 microseconds, so this wait gives up after about one millisecond.
    const aud_timeval short_wait{0, 1000};
    EXPECT_EQ(aud_socket_wait_readable(b.socket(), &short_wait), AUD_ERR_TIMEDOUT);

    // These 17 bytes do not fit the 4-byte buffer. The call must say so with AUD_ERR_MSGSIZE
    // instead of passing off the first four bytes as a whole datagram.
    send_text(a, b, "too long for four");
    ASSERT_EQ(aud_socket_wait_readable(b.socket(), &kPatience), AUD_SUCCESS);
    size = sizeof buffer;
    EXPECT_EQ(aud_socket_recv(b.socket(), buffer, &size), AUD_ERR_MSGSIZE);
}

TEST(AudSocketTest, ReceivesTheWaitingDatagramsInOrder) {
    LoopbackSocket a;
    LoopbackSocket b;
    char buffers[3][8];
    aud_recv_slot slots[3];
    // Prepares the slots again before a call, since a receive replaces the capacity in a slot with
    // the received length. The preset error keeps a slot that was not filled in from looking like
    // a success.
    const auto reset = [&] {
        for (int i = 0; i < 3; ++i)
            slots[i] = {buffers[i], sizeof buffers[i], AUD_ERR_SYSTEM};
    };
    reset();
    // The preset 99 shows that the count is written as 0 even when the call ends with
    // AUD_ERR_TIMEDOUT.
    unsigned received = 99;
    EXPECT_EQ(aud_socket_recv_many(b.socket(), slots, 3, &received), AUD_ERR_TIMEDOUT);
    EXPECT_EQ(received, 0u);

    send_text(a, b, "one");
    // At 13 bytes this exceeds the 8-byte slot. The oversize is reported in that slot's own
    // result, while the call as a whole succeeds and the datagrams around it arrive intact.
    send_text(a, b, "much too long");
    send_text(a, b, "three");
    std::vector<std::string> got;
    // One call may return fewer than three datagrams, so results are gathered over several calls.
    // The limit of ten stops the loop if calls keep succeeding without delivering anything.
    for (int call = 0; call < 10 && got.size() < 3; ++call) {
        ASSERT_EQ(aud_socket_wait_readable(b.socket(), &kPatience), AUD_SUCCESS);
        reset();
        ASSERT_EQ(aud_socket_recv_many(b.socket(), slots, 3, &received), AUD_SUCCESS);
        for (unsigned i = 0; i < received; ++i) {
            got.push_back(slots[i].result == AUD_ERR_MSGSIZE
                              ? "(cut)"
                              : std::string(buffers[i], slots[i].size));
        }
    }
    EXPECT_EQ(got, (std::vector<std::string>{"one", "(cut)", "three"}));

    EXPECT_EQ(aud_socket_recv_many(b.socket(), slots, 0, &received), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_socket_recv_many(AUD_SOCKET_INVALID, slots, 1, &received),
              AUD_ERR_INVALIDPARAMETER);
}

TEST(AudSocketTest, RefusesInvalidArguments) {
    aud_socket invalid = AUD_SOCKET_INVALID;
    size_t length = 1;
    EXPECT_EQ(aud_socket_send(invalid, "x", &length), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_socket_set_blocking(invalid, 0), AUD_ERR_INVALIDPARAMETER);
    // Closing a handle that is already invalid counts as success, whereas a null pointer to the
    // handle is an error.
    EXPECT_EQ(aud_socket_close(&invalid), AUD_SUCCESS);
    EXPECT_EQ(aud_socket_close(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_FALSE(aud_socket_is_valid(invalid));

    LoopbackSocket open;
    aud_socket reused = open.socket();
    // Opening demands a handle equal to AUD_SOCKET_INVALID and leaves any other value untouched,
    // so an open socket cannot be overwritten and lost. This is why handles in these tests start
    // out as AUD_SOCKET_INVALID.
    EXPECT_EQ(aud_socket_open_udp(&reused, AUD_AF_INET), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(reused, open.socket());
    EXPECT_EQ(aud_socket_set_reuse_address(open.socket(), 1), AUD_SUCCESS);
    EXPECT_EQ(aud_socket_set_multicast_loopback(open.socket(), 1), AUD_SUCCESS);

    uint32_t unicast = 0;
    ASSERT_EQ(aud_inet_addr("192.168.1.1", &unicast), AUD_SUCCESS);
    EXPECT_EQ(aud_socket_join_multicast(open.socket(), unicast, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST(AudSockaddrTest, TextForms) {
    struct Case {
        const char* text;
        aud_error result;
    };
    const Case cases[] = {
        {"127.0.0.1", AUD_SUCCESS},
        {"255.255.255.255", AUD_SUCCESS},
        {"0.0.0.0", AUD_SUCCESS},
        {"1.2.3.256", AUD_ERR_INVALIDPARAMETER},
        {"1.2.3", AUD_ERR_INVALIDPARAMETER},
        {"host", AUD_ERR_INVALIDPARAMETER},
        {"", AUD_ERR_INVALIDPARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t address = 0;
        EXPECT_EQ(aud_inet_addr(c.text, &address), c.result);
        if (c.result != AUD_SUCCESS) continue;
        // The longest dotted address has 15 characters, so 16 bytes are just enough with the
        // terminator.
        char back[16];
        EXPECT_STREQ(aud_inet_ntoa(address, back, sizeof back), c.text);
    }
    uint32_t all_ones = 0;
    ASSERT_EQ(aud_inet_addr("255.255.255.255", &all_ones), AUD_SUCCESS);
    EXPECT_EQ(all_ones, 0xFFFFFFFFu);
    // Too small a buffer gives null here, not a shortened address.
    char tiny[8];
    EXPECT_EQ(aud_inet_ntoa(all_ones, tiny, sizeof tiny), nullptr);

    aud_sockaddr address{};
    ASSERT_EQ(aud_sockaddr_from_text(&address, AUD_AF_INET, "127.0.0.1", 8900), AUD_SUCCESS);
    char text[64];
    EXPECT_STREQ(aud_sockaddr_to_text(&address, text, sizeof text), "127.0.0.1:8900 (len=16)");
    // The full text takes 23 characters and a terminator. With 10 bytes the result is an empty
    // string, never a partial address that could be misread.
    EXPECT_STREQ(aud_sockaddr_to_text(&address, text, 10), "");
    // Family 0 is an invalid argument, while AF_INET6 is a known family that is not supported;
    // callers can tell the two apart.
    EXPECT_EQ(aud_sockaddr_from_text(&address, 0, "127.0.0.1", 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_sockaddr_from_text(&address, AF_INET6, "127.0.0.1", 1), AUD_ERR_NOTSUPPORTED);
    // A zeroed address has no family: it reads as empty text and port 0, and a port cannot be set
    // until it has one.
    aud_sockaddr empty{};
    EXPECT_STREQ(aud_sockaddr_to_text(&empty, text, sizeof text), "");
    EXPECT_EQ(aud_sockaddr_get_port(&empty), 0);
    EXPECT_EQ(aud_sockaddr_set_port(&empty, 1), AUD_ERR_AFNOSUPPORT);
}

TEST(AudSockaddrTest, ComparisonAndMulticast) {
    aud_sockaddr a{};
    aud_sockaddr b{};
    // The two addresses differ in the port alone, which separates the IP-only comparison from the
    // full one.
    aud_sockaddr_from_text(&a, AUD_AF_INET, "10.0.0.1", 1);
    aud_sockaddr_from_text(&b, AUD_AF_INET, "10.0.0.1", 2);
    EXPECT_TRUE(aud_sockaddr_equal_ipv4(&a, &b));
    EXPECT_FALSE(aud_sockaddr_equal(&a, &b));
    aud_sockaddr_set_port(&b, 1);
    EXPECT_TRUE(aud_sockaddr_equal(&a, &b));
    EXPECT_FALSE(aud_sockaddr_equal(&a, nullptr));

    aud_sockaddr group{};
    aud_sockaddr_from_text(&group, AUD_AF_INET, "224.0.0.232", 8705);
    EXPECT_TRUE(aud_sockaddr_is_multicast(&group));
    EXPECT_FALSE(aud_sockaddr_is_multicast(&a));
    EXPECT_TRUE(aud_ipv4_is_multicast(inet_addr("239.255.255.255")));
    EXPECT_FALSE(aud_ipv4_is_multicast(inet_addr("240.0.0.1")));

    aud_sockaddr any{};
    EXPECT_EQ(aud_sockaddr_any(&any, AUD_AF_INET, 8700), AUD_SUCCESS);
    EXPECT_EQ(aud_sockaddr_get_port(&any), 8700);
    EXPECT_EQ(aud_sockaddr_any(&any, 0, 1), AUD_ERR_INVALIDPARAMETER);
}

TEST(AudSockaddrTest, ResolvesLocalAddresses) {
    aud_sockaddr address{};
    ASSERT_EQ(aud_sockaddr_resolve_udp(&address, AUD_AF_INET, "127.0.0.1", "8900"), AUD_SUCCESS);
    char text[64];
    EXPECT_STREQ(aud_sockaddr_to_text(&address, text, sizeof text), "127.0.0.1:8900 (len=16)");
    // Resolving accepts family 0, unlike aud_sockaddr_from_text, and then yields an IPv4 address.
    ASSERT_EQ(aud_sockaddr_resolve_udp(&address, 0, "127.0.0.2", "1"), AUD_SUCCESS);
    EXPECT_STREQ(aud_sockaddr_to_ip_text(&address, text, sizeof text), "127.0.0.2");
    // Asking for IPv6 outright is unsupported. With family 0 the IPv6 text is instead a lookup
    // that finds no usable address, hence the different error.
    EXPECT_EQ(aud_sockaddr_resolve_udp(&address, AF_INET6, "::1", "1"), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ(aud_sockaddr_resolve_udp(&address, 0, "::1", "1"), AUD_ERR_NODATA);
}

}  // namespace

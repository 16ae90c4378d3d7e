#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "peers/mdns/mdns_loopback.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"

namespace {

// A bare socket in the querier's place on the responder's first interface (127.0.0.2): it
// asks, and takes what comes back in the order it came.
class BareQuerier {
public:
    explicit BareQuerier(MdnsResponder& responder) : responder_(responder) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = loopbackAddress(2);
        socklen_t length = sizeof local;
        ok_ = socket_ >= 0 &&
              ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        responder.setQuerierPort(ntohs(local.sin_port));
    }
    ~BareQuerier() {
        if (socket_ >= 0) ::close(socket_);
    }
    BareQuerier(const BareQuerier&) = delete;
    BareQuerier& operator=(const BareQuerier&) = delete;

    bool ok() const { return ok_; }

    void ask(const std::string& name, uint16_t type) const {
        std::string wire;
        dnsNameFromText(name, wire);
        DnsMessageWriter query(1440);
        query.addQuestion(wire, type, kDnsClassIn);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(responder_.port());
        to.sin_addr.s_addr = loopbackAddress(1);
        ::sendto(socket_, query.bytes().data(), query.bytes().size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // The next packet that came, waiting up to `milliseconds`; false when none did.
    bool take(DnsMessage* message, int milliseconds) const {
        pollfd watched{socket_, POLLIN, 0};
        if (::poll(&watched, 1, milliseconds) <= 0) return false;
        uint8_t data[9000];
        const ssize_t got = ::recv(socket_, data, sizeof data, 0);
        return got > 0 && readDnsMessage(data, static_cast<std::size_t>(got), message);
    }

private:
    MdnsResponder& responder_;
    int socket_ = -1;
    bool ok_ = false;
};

bool within10s(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

MdnsResponder::Service box(uint16_t port) {
    MdnsResponder::Service service;
    service.instance = "Box";
    service.type = "_http._tcp";
    service.host = "box";
    service.port = port;
    service.address = loopbackAddress(20);
    return service;
}

// The SRV records of a packet as (port, live): live unless a goodbye (TTL 0).
using Srv = std::pair<uint16_t, bool>;
std::vector<Srv> srvOf(const DnsMessage& message) {
    std::vector<Srv> found;
    for (const auto* section : {&message.answers, &message.additionals}) {
        for (const DnsRecord& record : *section) {
            if (record.type != kDnsTypeSrv || record.rdata.size() < 6) continue;
            const auto port = static_cast<uint16_t>(static_cast<uint8_t>(record.rdata[4]) << 8 |
                                                    static_cast<uint8_t>(record.rdata[5]));
            found.emplace_back(port, record.ttl != 0);
        }
    }
    return found;
}

// A change made while an answer waits out the responder's delay goes at once, and the answer
// that follows says what holds after it: the records a goodbye withdrew, or a new advert
// replaced, never reach the querier after it. The delay is long enough that the change comes
// well within it; it is then cut to nothing so the waiting answer goes.
TEST(MdnsResponderTest, AChangeDuringADelayedAnswerGoesFirstAndTheAnswerFollowsIt) {
    struct Case {
        const char* name;
        std::function<void(MdnsResponder&)> change;
        std::vector<std::vector<Srv>> packets;  // each packet's SRV records, in the order sent
    };
    const std::vector<Case> cases = {
        {"withdrawn", [](MdnsResponder& r) { r.remove("Box", "_http._tcp"); }, {{{1000, false}}}},
        {"moved to another port",
         [](MdnsResponder& r) { r.add(box(2000)); },
         {{{2000, true}}, {{2000, true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto responder = makeLoopbackResponder();
        const BareQuerier querier(*responder);
        ASSERT_TRUE(responder->ok() && querier.ok());
        responder->add(box(1000), false);
        responder->setDelayMilliseconds(20000);
        querier.ask("_http._tcp.local", kDnsTypePtr);
        ASSERT_TRUE(within10s([&] { return responder->queriesSeen() == 1; }));
        c.change(*responder);
        responder->setDelayMilliseconds(0);
        ASSERT_TRUE(within10s([&] { return responder->packetsHandled() == 1; }));
        std::vector<std::vector<Srv>> packets;
        DnsMessage message;
        while (querier.take(&message, packets.size() < responder->packetsSent() ? 10000 : 0))
            packets.push_back(srvOf(message));
        EXPECT_EQ(packets, c.packets);
    }
}

// A service's goodbye withdraws its PTR, SRV and TXT records; its host's address record only
// when the host goes with it (a rename, the host leaving), else it stays for the host's other
// services.
TEST(MdnsResponderTest, AGoodbyeWithdrawsItsHostsAddressOnlyWhenTheHostGoes) {
    for (const bool hostGoes : {false, true}) {
        SCOPED_TRACE(hostGoes ? "the host goes" : "the host stays");
        const auto responder = makeLoopbackResponder();
        const BareQuerier querier(*responder);
        ASSERT_TRUE(responder->ok() && querier.ok());
        MdnsResponder::Service service = box(1000);
        service.hostGoodbye = hostGoes;
        responder->add(service, false);
        responder->remove("Box", "_http._tcp");
        DnsMessage goodbye;
        ASSERT_TRUE(querier.take(&goodbye, 10000));
        std::vector<uint16_t> types;
        for (const DnsRecord& record : goodbye.answers) {
            EXPECT_EQ(record.ttl, 0u);
            types.push_back(record.type);
        }
        std::vector<uint16_t> expected{kDnsTypePtr, kDnsTypeSrv, kDnsTypeTxt};
        if (hostGoes) expected.push_back(kDnsTypeA);
        EXPECT_EQ(types, expected);
    }
}

}  // namespace

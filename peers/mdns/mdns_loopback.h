#pragma once

// Points the DNS-SD querier at a responder on loopback: two simulated interfaces, indexes 7
// and 9, at 127.0.0.2 and 127.0.0.3; the querier listens on a port the system picks and
// sends its queries to the responder, which learns the querier's port from the first query.
// After the first reference exists, connectResponder() tells the responder where the querier
// listens (so that announcements made before any query reach it too).

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "peers/mdns/mdns_responder.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/dns_sd.h"
#include "platform/dnssd/mdns_querier.h"

inline constexpr uint32_t kLoopbackInterfaceA = 7;
inline constexpr uint32_t kLoopbackInterfaceB = 9;

inline uint32_t loopbackAddress(uint8_t last) {
    return htonl(0x7F000000u | last);
}

inline std::unique_ptr<MdnsResponder> makeLoopbackResponder() {
    return std::make_unique<MdnsResponder>(
        std::vector<uint32_t>{loopbackAddress(2), loopbackAddress(3)});
}

inline MdnsQuerierSettings loopbackQuerierSettings(const MdnsResponder& responder,
                                                   int64_t (*clock)() = nullptr) {
    MdnsQuerierSettings settings;
    settings.listen.sin_family = AF_INET;
    settings.destination.sin_family = AF_INET;
    settings.destination.sin_port = htons(responder.port());
    settings.destination.sin_addr.s_addr = loopbackAddress(1);
    settings.interfaces = {{kLoopbackInterfaceA, loopbackAddress(2)},
                           {kLoopbackInterfaceB, loopbackAddress(3)}};
    settings.clock = clock;
    return settings;
}

inline void connectResponder(MdnsResponder& responder) {
    responder.setQuerierPort(mdnsQuerierPort());
}

// A browse whose results nobody reads: of a type nobody advertises, as the program's HTTP-API
// discovery holds one beside the Dante browse, it keeps the querier running with its cache, also
// while the Dante browse is stopped; of a flooded type, it makes the cache rank the flood's
// records as the program's browses do.
class QuerierHold {
public:
    explicit QuerierHold(const char* type = "_http._tcp") {
        DNSServiceBrowse(
            &ref_, 0, 0, type, "local.",
            [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
               const char*, const char*, void*) {},
            nullptr);
    }
    ~QuerierHold() {
        if (ref_ != nullptr) DNSServiceRefDeallocate(ref_);
    }
    QuerierHold(const QuerierHold&) = delete;
    QuerierHold& operator=(const QuerierHold&) = delete;
    bool ok() const { return ref_ != nullptr; }

private:
    DNSServiceRef ref_ = nullptr;
};

// Whether the querier has received a packet more than `receivedBefore` and the exchange with
// the responder is quiet: the responder has handled every query the querier sent, and the
// querier has taken in every packet the responder sent. A test waits for this before it moves
// a fake clock, so that no answer or goodbye is still on its way. Both sides count a packet
// before they send it, so neither count lags what the other side has already taken in.
inline bool mdnsExchangeQuiet(const MdnsResponder& responder, std::size_t receivedBefore) {
    const MdnsQuerierStats stats = mdnsQuerierStats();
    return stats.packetsReceived > receivedBefore &&
           responder.packetsHandled() >= stats.packetsSent &&
           stats.packetsReceived - stats.packetsIgnored >= responder.packetsSent();
}

// Waits up to `milliseconds` for the reference's socket and processes what waits; false when
// nothing came.
inline bool processWithin(DNSServiceRef ref, int milliseconds) {
    pollfd watched{DNSServiceRefSockFD(ref), POLLIN, 0};
    if (::poll(&watched, 1, milliseconds) <= 0) return false;
    return DNSServiceProcessResult(ref) == kDNSServiceErr_NoError;
}

// The floor of the discovery benchmarks: seconds for a responder (whose first interface is
// 127.0.0.2) to answer PTR queries for the types to a bare socket that only drains, from the
// queries to the last answer packet: until the responder has handled every query and the
// socket has taken every packet it sent. Below 0 when no answer came within 10 s.
inline double responderAnswerSeconds(MdnsResponder& responder,
                                     const std::vector<std::string>& types) {
    const int sink = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = loopbackAddress(2);
    socklen_t length = sizeof local;
    const int buffer = 1 << 20;
    ::setsockopt(sink, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::bind(sink, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(sink, reinterpret_cast<sockaddr*>(&local), &length);
    responder.setQuerierPort(ntohs(local.sin_port));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(responder.port());
    to.sin_addr.s_addr = loopbackAddress(1);
    const std::size_t handledBefore = responder.packetsHandled();
    const std::size_t sentBefore = responder.packetsSent();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& type : types) {
        std::string name;
        dnsNameFromText(type + ".local", name);
        DnsMessageWriter query(1440);
        query.addQuestion(name, kDnsTypePtr, kDnsClassIn);
        ::sendto(sink, query.bytes().data(), query.bytes().size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    const auto deadline = start + std::chrono::seconds(10);
    auto last = start;
    std::size_t received = 0;
    char data[9000];
    while (std::chrono::steady_clock::now() < deadline) {
        const bool allHandled = responder.packetsHandled() - handledBefore >= types.size();
        if (allHandled && received > 0 && received >= responder.packetsSent() - sentBefore) break;
        pollfd watched{sink, POLLIN, 0};
        if (::poll(&watched, 1, 20) <= 0) continue;
        if (::recv(sink, data, sizeof data, 0) <= 0) continue;
        ++received;
        last = std::chrono::steady_clock::now();
    }
    ::close(sink);
    return received > 0 ? std::chrono::duration<double>(last - start).count() : -1;
}

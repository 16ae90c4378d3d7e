#pragma once

// Points the DNS-SD querier at a responder on loopback: two simulated interfaces, indexes 7
// and 9, at 127.0.0.2 and 127.0.0.3; the querier listens on a port the system picks and
// sends its queries to the responder. After the first reference exists, connectResponder()
// tells the responder where the querier listens.

#include <arpa/inet.h>
#include <poll.h>

#include <cstdint>
#include <memory>

#include "platform/dnssd/dns_sd.h"
#include "platform/dnssd/mdns_querier.h"
#include "tests/peers/mdns/mdns_responder.h"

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

// Waits up to `milliseconds` for the reference's socket and processes what waits; false when
// nothing came.
inline bool processWithin(DNSServiceRef ref, int milliseconds) {
    pollfd watched{DNSServiceRefSockFD(ref), POLLIN, 0};
    if (::poll(&watched, 1, milliseconds) <= 0) return false;
    return DNSServiceProcessResult(ref) == kDNSServiceErr_NoError;
}

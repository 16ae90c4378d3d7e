#pragma once

// The process-wide multicast DNS querier behind the DNS-SD interface (dns_sd.h): one UDP
// socket on port 5353 shared with any mDNS daemon of the system (address and port reuse,
// multicast loopback, so adverts of this host are seen too), one thread that receives, keeps
// the cache and sends the queries, and the references' operations. It runs while at least one
// reference exists.
//
// The settings below are read when it starts. A test injects the listen and destination
// endpoints and the interface list to run it against a responder on loopback without touching
// the network: with a destination that is not a multicast group, an interface is known by its
// address instead of its index: queries leave from that address and answers sent to it arrive
// on that interface.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dnssd/dns_sd.h"
#include "platform/dnssd/mdns_engine.h"

struct MdnsInterface {
    uint32_t index;
    uint32_t address;  // IPv4, network byte order
};

struct MdnsQuerierSettings {
    sockaddr_in listen{};       // family unset: 0.0.0.0:5353 (port 0: one the system picks)
    sockaddr_in destination{};  // family unset: 224.0.0.251:5353
    // Empty: the system's IPv4 interfaces that are up and multicast, and the loopback one.
    std::vector<MdnsInterface> interfaces;
    std::size_t cacheCeiling = 65536;   // records
    std::size_t resultCeiling = 65536;  // additions owed to one reference at most
    int64_t reconfirmWait = 10000000;   // microseconds
    int64_t (*clock)() = nullptr;       // microseconds; null: the monotonic clock
};

// Replaces the settings; BadState while the querier runs (a reference exists).
DNSServiceErrorType mdnsQuerierConfigure(const MdnsQuerierSettings& settings);
// The default settings.
void mdnsQuerierReset();

// The port the querier listens on, 0 when it does not run.
uint16_t mdnsQuerierPort();

// Wakes the querier's thread to look at the (injected) clock again.
void mdnsQuerierPoke();

struct MdnsQuerierStats {
    std::size_t cachedRecords = 0;
    std::size_t refusedRecords = 0;
    std::size_t evictedRecords = 0;  // made room for newer records in a full cache
    std::size_t droppedResults = 0;  // additions owed to a reference already at its ceiling
    std::size_t packetsReceived = 0;
    std::size_t packetsIgnored = 0;  // malformed, not a response, wrong port or interface
    std::size_t packetsSent = 0;
    int64_t threadCpuMicroseconds = 0;
};
MdnsQuerierStats mdnsQuerierStats();

// ---- For the DNS-SD references (dns_sd.cpp).

// Starts the querier for its first reference; ServiceNotRunning when its socket cannot be made.
DNSServiceErrorType mdnsQuerierAcquire();
void mdnsQuerierRelease();
void mdnsQuerierStart(MdnsOperation* operation);
void mdnsQuerierStop(MdnsOperation* operation);
bool mdnsQuerierReconfirm(uint32_t interfaceIndex, const std::string& name, uint16_t type,
                          uint16_t klass, const std::string* rdata);
// MdnsEngine::resolvesFromCache under the querier's lock; false when it does not run.
bool mdnsQuerierResolvesFromCache(uint32_t interfaceIndex, const std::string& instance);
// Moves the results owed to an operation into out (under the querier's lock).
void mdnsQuerierTakeResults(MdnsOperation* operation, std::list<MdnsResult>& out);

// The DNS-SD interface against the scriptable responder on loopback: browsing, resolving,
// record queries, address lookups and reconfirmation through the in-process querier.

#include "platform/dnssd/dns_sd.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "peers/mdns/mdns_loopback.h"
#include "platform/dnssd/mdns_querier.h"

namespace {

constexpr int kWait = 20000;  // milliseconds for an answer that is expected

std::atomic<int64_t> g_now{1000000000};
int64_t fakeClock() {
    return g_now.load();
}
void advanceSeconds(double seconds) {
    g_now += static_cast<int64_t>(seconds * 1e6);
    mdnsQuerierPoke();
}

struct BrowseEvent {
    DNSServiceFlags flags;
    uint32_t interfaceIndex;
    std::string name, type, domain;
};

void onBrowse(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType,
              const char* name, const char* type, const char* domain, void* context) {
    static_cast<std::vector<BrowseEvent>*>(context)->push_back(
        {flags, interfaceIndex, name, type, domain});
}

struct ResolveEvent {
    uint32_t interfaceIndex;
    std::string fullname, host;
    uint16_t port;
    std::string txt;
};

void onResolve(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType,
               const char* fullname, const char* host, uint16_t port, uint16_t txtLen,
               const unsigned char* txt, void* context) {
    static_cast<std::vector<ResolveEvent>*>(context)->push_back(
        {interfaceIndex, fullname, host, ntohs(port),
         std::string(reinterpret_cast<const char*>(txt), txtLen)});
}

struct AddrEvent {
    DNSServiceFlags flags;
    uint32_t interfaceIndex;
    std::string host;
    uint32_t address;
};

void onAddr(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType,
            const char* host, const sockaddr* address, uint32_t, void* context) {
    static_cast<std::vector<AddrEvent>*>(context)->push_back(
        {flags, interfaceIndex, host,
         reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr});
}

MdnsResponder::Service arcService(const std::string& instance, uint32_t interfaces = 1) {
    MdnsResponder::Service service;
    service.instance = instance;
    service.type = "_netaudio-arc._udp";
    service.host = instance + "-host";
    service.port = 4440;
    service.txt = {"arcp_vers=2.7.41", "mf=harbrook"};
    service.address = htonl(0xC0A80105);
    service.interfaces = interfaces;
    return service;
}

class DnsSdLoopback : public ::testing::Test {
protected:
    void start(bool fakeTime = false, std::size_t cacheCeiling = 65536) {
        responder = makeLoopbackResponder();
        ASSERT_TRUE(responder->ok());
        MdnsQuerierSettings settings =
            loopbackQuerierSettings(*responder, fakeTime ? fakeClock : nullptr);
        settings.cacheCeiling = cacheCeiling;
        ASSERT_EQ(mdnsQuerierConfigure(settings), kDNSServiceErr_NoError);
    }
    void TearDown() override {
        for (DNSServiceRef ref : refs)
            DNSServiceRefDeallocate(ref);
        mdnsQuerierReset();
    }
    DNSServiceRef browse(std::vector<BrowseEvent>* events, uint32_t interfaceIndex = 0) {
        DNSServiceRef ref = nullptr;
        EXPECT_EQ(DNSServiceBrowse(&ref, 0, interfaceIndex, "_netaudio-arc._udp", "local", onBrowse,
                                   events),
                  kDNSServiceErr_NoError);
        refs.push_back(ref);
        connectResponder(*responder);
        return ref;
    }
    // The IPv4 address lookup of "A-host.local.", its events into `events`.
    DNSServiceRef lookUpAddressOfA(std::vector<AddrEvent>* events) {
        DNSServiceRef ref = nullptr;
        EXPECT_EQ(DNSServiceGetAddrInfo(&ref, 0, 0, kDNSServiceProtocol_IPv4, "A-host.local.",
                                        onAddr, events),
                  kDNSServiceErr_NoError);
        refs.push_back(ref);
        connectResponder(*responder);
        return ref;
    }
    // Processes until `done` holds or the wait ends.
    template <typename Done>
    bool processUntil(DNSServiceRef ref, Done done, int milliseconds = kWait) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            processWithin(ref, static_cast<int>(std::min<long>(left.count(), 50)));
        }
        return true;
    }

    // Waits until the querier has received a packet more than `before` and the exchange is
    // quiet (mdnsExchangeQuiet).
    void waitForPacket(std::size_t before) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (!mdnsExchangeQuiet(*responder, before) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::unique_ptr<MdnsResponder> responder;
    std::vector<DNSServiceRef> refs;
};

TEST_F(DnsSdLoopback, BrowseReportsAddsAndGoodbyesPerInterface) {
    start();
    responder->add(arcService("Stage Box", 0b11), false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    for (const auto& event : events) {
        EXPECT_TRUE(event.flags & kDNSServiceFlagsAdd);
        EXPECT_EQ(event.name, "Stage Box");
        EXPECT_EQ(event.type, "_netaudio-arc._udp.");
        EXPECT_EQ(event.domain, "local.");
    }
    EXPECT_NE(events[0].interfaceIndex, events[1].interfaceIndex);

    events.clear();
    responder->remove("Stage Box", "_netaudio-arc._udp");  // goodbyes on both interfaces
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    EXPECT_FALSE(events[0].flags & kDNSServiceFlagsAdd);
    EXPECT_FALSE(events[1].flags & kDNSServiceFlagsAdd);
}

TEST_F(DnsSdLoopback, BrowseOnOneInterfaceIgnoresTheOther) {
    start();
    responder->add(arcService("Only B", 0b10), false);
    responder->add(arcService("Only A", 0b01), false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events, kLoopbackInterfaceA);
    ASSERT_TRUE(processUntil(ref, [&] { return !events.empty(); }));
    processWithin(ref, 300);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Only A");
    EXPECT_EQ(events[0].interfaceIndex, kLoopbackInterfaceA);
}

TEST_F(DnsSdLoopback, ResolveGivesHostPortAndTxtFromCompressedAnswersInSeveralPackets) {
    start();
    responder->setRecordsPerPacket(1);
    responder->add(arcService("Desk.1"), false);  // a dot inside the instance label
    std::vector<ResolveEvent> resolved;
    DNSServiceRef ref = nullptr;
    ASSERT_EQ(DNSServiceResolve(&ref, 0, 0, "Desk.1", "_netaudio-arc._udp.", "local.", onResolve,
                                &resolved),
              kDNSServiceErr_NoError);
    refs.push_back(ref);
    connectResponder(*responder);
    ASSERT_TRUE(processUntil(ref, [&] { return !resolved.empty(); }));
    EXPECT_EQ(resolved[0].fullname, "Desk\\.1._netaudio-arc._udp.local.");
    EXPECT_EQ(resolved[0].host, "Desk.1-host.local.");  // the responder keeps the dot in the host
    EXPECT_EQ(resolved[0].port, 4440);
    EXPECT_EQ(resolved[0].txt, std::string("\x10"
                                           "arcp_vers=2.7.41"
                                           "\x0b"
                                           "mf=harbrook"));
    EXPECT_EQ(resolved[0].interfaceIndex, kLoopbackInterfaceA);
}

TEST_F(DnsSdLoopback, AddressesOfOneAnswerArriveAsOneBatch) {
    start();
    MdnsResponder::Service a = arcService("A"), b = arcService("B");
    b.host = a.host;  // one host, two addresses
    b.address = htonl(0xC0A80106);
    responder->add(a, false);
    responder->add(b, false);
    std::vector<AddrEvent> events;
    DNSServiceRef ref = lookUpAddressOfA(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() >= 2; }));
    EXPECT_TRUE(events[0].flags & kDNSServiceFlagsMoreComing);
    EXPECT_FALSE(events[1].flags & kDNSServiceFlagsMoreComing);
    EXPECT_EQ(events[0].host, "A-host.local.");
    EXPECT_NE(events[0].address, events[1].address);
}

TEST_F(DnsSdLoopback, ReferenceDeallocatedInsideItsCallbackGetsNoMoreResults) {
    start();
    responder->add(arcService("One"), false);
    responder->add(arcService("Two"), false);
    struct Context {
        int calls = 0;
    } context;
    DNSServiceRef ref = nullptr;
    ASSERT_EQ(DNSServiceBrowse(
                  &ref, 0, 0, "_netaudio-arc._udp", nullptr,
                  [](DNSServiceRef self, DNSServiceFlags, uint32_t, DNSServiceErrorType,
                     const char*, const char*, const char*, void* c) {
                      ++static_cast<Context*>(c)->calls;
                      DNSServiceRefDeallocate(self);
                  },
                  &context),
              kDNSServiceErr_NoError);
    connectResponder(*responder);
    ASSERT_TRUE(processWithin(ref, kWait));
    EXPECT_EQ(context.calls, 1);  // the second result of the batch is not delivered
}

TEST_F(DnsSdLoopback, OperationsOnASharedConnectionDeliverThroughItsOneSocket) {
    start();
    MdnsResponder::Service one = arcService("One"), two = arcService("Two");
    responder->add(one, false);
    responder->add(two, false);
    DNSServiceRef connection = nullptr;
    ASSERT_EQ(DNSServiceCreateConnection(&connection), kDNSServiceErr_NoError);
    refs.push_back(connection);  // its operations go with it
    std::vector<ResolveEvent> resolved;
    std::vector<AddrEvent> addresses;
    DNSServiceRef resolve = connection;
    ASSERT_EQ(DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, 0, "One",
                                "_netaudio-arc._udp.", "local.", onResolve, &resolved),
              kDNSServiceErr_NoError);
    DNSServiceRef addressQuery = connection;
    ASSERT_EQ(
        DNSServiceGetAddrInfo(&addressQuery, kDNSServiceFlagsShareConnection, 0,
                              kDNSServiceProtocol_IPv4, "Two-host.local.", onAddr, &addresses),
        kDNSServiceErr_NoError);
    connectResponder(*responder);
    ASSERT_NE(resolve, connection);
    EXPECT_EQ(DNSServiceRefSockFD(resolve), DNSServiceRefSockFD(connection));
    EXPECT_EQ(DNSServiceRefSockFD(addressQuery), DNSServiceRefSockFD(connection));
    EXPECT_EQ(DNSServiceProcessResult(resolve), kDNSServiceErr_BadParam);
    ASSERT_TRUE(processUntil(connection, [&] { return !resolved.empty() && !addresses.empty(); }));
    EXPECT_EQ(resolved[0].port, 4440);
    EXPECT_EQ(addresses[0].address, two.address);

    // One operation ended alone: the other reports the change, the ended one nothing.
    DNSServiceRefDeallocate(addressQuery);
    resolved.clear();
    addresses.clear();
    one.port = 4441;
    two.address = htonl(0xC0A80107);
    responder->add(one);
    responder->add(two);
    ASSERT_TRUE(processUntil(connection, [&] { return !resolved.empty(); }));
    EXPECT_EQ(resolved.back().port, 4441);
    processWithin(connection, 300);
    EXPECT_TRUE(addresses.empty());
}

TEST_F(DnsSdLoopback, AConnectionDeallocatedByAnOperationsCallbackDeliversNoMore) {
    start();
    responder->add(arcService("One", 0b11), false);  // a resolve result per interface
    DNSServiceRef connection = nullptr;
    ASSERT_EQ(DNSServiceCreateConnection(&connection), kDNSServiceErr_NoError);
    struct Context {
        DNSServiceRef connection;
        int calls = 0;
    } context{connection};
    DNSServiceRef resolve = connection;
    ASSERT_EQ(
        DNSServiceResolve(
            &resolve, kDNSServiceFlagsShareConnection, 0, "One", "_netaudio-arc._udp.", "local.",
            [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
               const char*, uint16_t, uint16_t, const unsigned char*, void* c) {
                auto* context = static_cast<Context*>(c);
                ++context->calls;
                DNSServiceRefDeallocate(context->connection);
            },
            &context),
        kDNSServiceErr_NoError);
    connectResponder(*responder);
    ASSERT_TRUE(processWithin(connection, kWait));
    EXPECT_EQ(context.calls, 1);
}

TEST_F(DnsSdLoopback, RecordsExpireAndGoodbyesLeaveOneSecondLater) {
    start(true);
    MdnsResponder::Service service = arcService("Short");
    service.ttl = 10;
    responder->add(service, false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    responder->remove("Short", "_netaudio-arc._udp", true);  // gone without a goodbye
    responder->setSilent(true);
    advanceSeconds(9.9);
    EXPECT_FALSE(processWithin(ref, 200));  // refresh queries go unanswered, not yet expired
    advanceSeconds(0.2);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    EXPECT_FALSE(events[1].flags & kDNSServiceFlagsAdd);
    EXPECT_GE(responder->queriesSeen(), 4u);  // the first query and refreshes at 80..95 %

    responder->setSilent(false);
    responder->add(arcService("Leaving"));
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 3; }));
    const std::size_t received = mdnsQuerierStats().packetsReceived;
    responder->remove("Leaving", "_netaudio-arc._udp");
    waitForPacket(received);
    EXPECT_FALSE(processWithin(ref, 100));  // a goodbye keeps the record one more second
    advanceSeconds(1.0);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 4; }));
    EXPECT_EQ(events[3].name, "Leaving");
    EXPECT_FALSE(events[3].flags & kDNSServiceFlagsAdd);
}

TEST_F(DnsSdLoopback, ReconfirmRemovesWhatNobodyConfirms) {
    start(true);
    responder->add(arcService("Stale"), false);
    responder->add(arcService("Alive"), false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    waitForPacket(0);  // nothing on its way that would confirm "Stale" again
    responder->remove("Stale", "_netaudio-arc._udp", true);
    // With record data: only that PTR record is asked about.
    std::string data = std::string(
                           "\x05"
                           "Stale") +
                       "\x0d_netaudio-arc\x04_udp\x05local" + '\0';
    ASSERT_EQ(DNSServiceReconfirmRecord(0, 0, "_netaudio-arc._udp.local.", kDNSServiceType_PTR,
                                        kDNSServiceClass_IN, static_cast<uint16_t>(data.size()),
                                        data.data()),
              kDNSServiceErr_NoError);
    advanceSeconds(10.5);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].name, "Stale");
    EXPECT_FALSE(events[2].flags & kDNSServiceFlagsAdd);

    // Without record data every PTR record of the name is asked about; the responder
    // confirms the one still there. The queries before carried "Alive" as a known answer, so
    // the responder's next packet is its answer to the reconfirmation's query.
    const std::size_t answered = responder->packetsSent();
    ASSERT_EQ(DNSServiceReconfirmRecord(0, 0, "_netaudio-arc._udp.local.", kDNSServiceType_PTR,
                                        kDNSServiceClass_IN, 0, nullptr),
              kDNSServiceErr_NoError);
    ASSERT_TRUE(processUntil(ref, [&] {
        return responder->packetsSent() > answered && mdnsExchangeQuiet(*responder, 0);
    }));
    // Past the reconfirmation's deadline; the querier's turn at that time also sends the
    // browse's next queries, so once they are out, a removal would have been reported.
    const std::size_t sent = mdnsQuerierStats().packetsSent;
    advanceSeconds(10.5);
    ASSERT_TRUE(processUntil(ref, [&] { return mdnsQuerierStats().packetsSent >= sent + 2; }));
    processWithin(ref, 0);
    // "Alive" is confirmed, not removed (its answer may report it again: it never resolved).
    ASSERT_GE(events.size(), 3u);
    EXPECT_TRUE(std::all_of(events.begin() + 3, events.end(), [](const BrowseEvent& e) {
        return e.name == "Alive" && (e.flags & kDNSServiceFlagsAdd);
    }));
}

// A host address asked to be reconfirmed that the host answers for is reported again to the
// address lookup, the same address added. Before, nothing was reported: a host that answered
// for its address looked like one whose address had not left the cache yet.
TEST_F(DnsSdLoopback, AnAddressItsHostAnswersForAgainIsReportedAgain) {
    start(true);
    responder->add(arcService("A"), false);
    std::vector<AddrEvent> events;
    DNSServiceRef ref = lookUpAddressOfA(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    waitForPacket(0);
    processWithin(ref, 0);
    ASSERT_EQ(events.size(), 1u);

    ASSERT_EQ(DNSServiceReconfirmRecord(0, 0, "A-host.local.", kDNSServiceType_A,
                                        kDNSServiceClass_IN, 0, nullptr),
              kDNSServiceErr_NoError);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    EXPECT_TRUE(events[1].flags & kDNSServiceFlagsAdd);
    EXPECT_EQ(events[1].address, events[0].address);
}

TEST_F(DnsSdLoopback, AnswersFromAWrongPortOrCutShortAreIgnored) {
    start();
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    responder->setSilent(true);  // only the announcements below reach the querier
    responder->setWrongSourcePort(true);
    responder->add(arcService("Wrong Port"));
    responder->remove("Wrong Port", "_netaudio-arc._udp", true);
    responder->setWrongSourcePort(false);
    responder->setCorrupt(true);
    responder->add(arcService("Cut Short"));
    responder->remove("Cut Short", "_netaudio-arc._udp", true);
    responder->setCorrupt(false);
    EXPECT_FALSE(processWithin(ref, 300));
    EXPECT_GE(mdnsQuerierStats().packetsIgnored, 2u);
    responder->add(arcService("Fine"));
    ASSERT_TRUE(processUntil(ref, [&] { return !events.empty(); }));
    EXPECT_EQ(events[0].name, "Fine");
}

// Another process's loopback traffic: a query from its querier (that sends to this responder's
// port, which its own responder had before) and a packet from its responder that has this
// responder's port on another loopback address. The responder neither answers nor counts the
// query, so a wait for a quiet exchange never takes it for one of this querier's, and the
// querier takes nothing of the other responder. A browse started after them is the mark: what
// came before its answer has been read by then.
TEST_F(DnsSdLoopback, AnotherProcessesLoopbackTrafficReachesNeitherQuerierNorResponder) {
    start(true);
    responder->add(arcService("Stage Box"), false);
    MdnsResponder::Service mark = arcService("Mark");
    mark.type = "_netaudio-cmc._udp";
    responder->add(mark, false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    const std::size_t ignored = mdnsQuerierStats().packetsIgnored;

    const auto bound = [](uint32_t address, uint16_t port) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = address;
        local.sin_port = htons(port);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        return s;
    };
    const auto sendTo = [](int s, const std::string& bytes, uint32_t address, uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = address;
        to.sin_port = htons(port);
        EXPECT_EQ(
            ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(bytes.size()));
    };
    std::string type;
    std::string stranger;
    ASSERT_TRUE(dnsNameFromText("_netaudio-arc._udp.local", type));
    ASSERT_TRUE(dnsNameFromText("Stranger._netaudio-arc._udp.local", stranger));
    const int otherQuerier = bound(loopbackAddress(2), 0);
    DnsMessageWriter query(1440);
    query.addQuestion(type, kDnsTypePtr, kDnsClassIn);
    sendTo(otherQuerier, query.bytes(), loopbackAddress(1), responder->port());
    const int otherResponder = bound(loopbackAddress(4), responder->port());
    DnsMessageWriter announcement(1440, 0, kDnsFlagResponse);
    announcement.addRecord(0, {type, kDnsTypePtr, kDnsClassIn, false, 120, stranger});
    sendTo(otherResponder, announcement.bytes(), loopbackAddress(2), mdnsQuerierPort());

    std::vector<BrowseEvent> marks;
    DNSServiceRef markRef = nullptr;
    ASSERT_EQ(DNSServiceBrowse(&markRef, 0, 0, "_netaudio-cmc._udp", "local", onBrowse, &marks),
              kDNSServiceErr_NoError);
    refs.push_back(markRef);
    ASSERT_TRUE(processUntil(
        markRef, [&] { return marks.size() == 1 && mdnsExchangeQuiet(*responder, 0); }));
    while (processWithin(ref, 0)) {
    }
    EXPECT_EQ(responder->packetsHandled(), mdnsQuerierStats().packetsSent);
    EXPECT_EQ(mdnsQuerierStats().packetsIgnored, ignored + 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Stage Box");
    ::close(otherQuerier);
    ::close(otherResponder);
}

TEST_F(DnsSdLoopback, AFloodStaysAtTheCacheCeiling) {
    start(false, 50);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    responder->flood("_netaudio-arc._udp", 200);  // in several packets
    // A record past the ceiling takes the place of the one nearest to expiry that came in an
    // earlier packet; one that finds none is refused.
    const auto settled = [] {
        const MdnsQuerierStats stats = mdnsQuerierStats();
        return stats.evictedRecords + stats.refusedRecords == 150;
    };
    // What the browse holds: every addition taken, less every removal.
    const auto held = [&] {
        std::map<std::string, int> names;
        for (const BrowseEvent& event : events)
            names[event.name] += (event.flags & kDNSServiceFlagsAdd) ? 1 : -1;
        return std::count_if(names.begin(), names.end(), [](const auto& n) { return n.second; });
    };
    ASSERT_TRUE(processUntil(ref, [&] { return settled() && held() == 50; }));
    EXPECT_GT(mdnsQuerierStats().evictedRecords, 0u);
    EXPECT_EQ(mdnsQuerierStats().cachedRecords, 50u);
}

TEST_F(DnsSdLoopback, QueriesCarryKnownAnswers) {
    start(true);
    responder->add(arcService("Known"), false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    waitForPacket(0);  // the answers on the other interface too
    const std::size_t before = responder->knownAnswersSeen();
    const std::size_t sent = responder->packetsSent();
    advanceSeconds(1.0);  // the second query of continuous querying
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (responder->knownAnswersSeen() == before && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(responder->knownAnswersSeen(), before);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(responder->packetsSent(), sent);  // the known answer suppressed the response
}

// After a flood of adverts a query lists a bounded number of known answers (RFC 6762 §7.2 lets
// a querier leave some out), and the device it has known the longest is among them.
TEST_F(DnsSdLoopback, AQueryAfterAFloodListsABoundedNumberOfKnownAnswers) {
    start(true);
    MdnsResponder::Service real = arcService("Real Box");
    real.ttl = 4500;
    responder->add(real, false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    responder->flood("_netaudio-arc._udp", 2000);
    ASSERT_TRUE(processUntil(
        ref, [&] { return events.size() == 2001 && mdnsExchangeQuiet(*responder, 0); }));
    const std::size_t listedBefore = responder->knownAnswersSeen();
    const std::size_t answersBefore = responder->packetsSent();
    const std::size_t sent = mdnsQuerierStats().packetsSent;
    advanceSeconds(1.0);  // the second query of continuous querying
    ASSERT_TRUE(processUntil(ref, [&] {
        return mdnsQuerierStats().packetsSent > sent && mdnsExchangeQuiet(*responder, 0);
    }));
    const std::size_t listed = responder->knownAnswersSeen() - listedBefore;
    EXPECT_GT(listed, 0u);
    EXPECT_LE(listed, MdnsEngine::kMostKnownAnswers);
    EXPECT_EQ(responder->packetsSent(), answersBefore);  // "Real Box" was listed: no answer
}

// A PTR record of a service type is shared (RFC 6762 §10.2): one with the cache-flush bit,
// from a hostile or broken responder, removes none of the devices listed.
TEST_F(DnsSdLoopback, ACacheFlushPtrOfTheBrowsedTypeRemovesNoOtherDevice) {
    start(true);
    for (int i = 0; i < 50; ++i)
        responder->add(arcService("Box " + std::to_string(i)), false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 50; }));
    // The query of continuous querying a second on, and what answers it, come and go first.
    const std::size_t sent = mdnsQuerierStats().packetsSent;
    advanceSeconds(1.0);
    ASSERT_TRUE(processUntil(ref, [&] {
        return mdnsQuerierStats().packetsSent > sent && mdnsExchangeQuiet(*responder, 0);
    }));
    advanceSeconds(1.5);  // nothing is due; every record listed is older than a second
    const std::size_t received = mdnsQuerierStats().packetsReceived;
    responder->flood("_netaudio-arc._udp", 1, true);
    responder->remove("Box 7", "_netaudio-arc._udp");  // a goodbye: due with the flush
    waitForPacket(received);
    advanceSeconds(1.0);
    const auto removals = [&] {
        return std::count_if(events.begin(), events.end(),
                             [](const BrowseEvent& e) { return !(e.flags & kDNSServiceFlagsAdd); });
    };
    // Removals due at one time are delivered together.
    ASSERT_TRUE(processUntil(ref, [&] { return removals() > 0; }));
    EXPECT_EQ(removals(), 1);
    EXPECT_EQ(events.back().name, "Box 7");
}

// A cache full of made-up adverts still admits a real device announced afterwards, and stays
// at its ceiling.
TEST_F(DnsSdLoopback, AFullCacheStillAdmitsARealDevice) {
    start(false, 100);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    responder->flood("_netaudio-arc._udp", 300);
    ASSERT_TRUE(processUntil(ref, [&] { return mdnsExchangeQuiet(*responder, 0); }));
    ASSERT_EQ(mdnsQuerierStats().cachedRecords, 100u);
    MdnsResponder::Service real = arcService("Real Box");
    real.ttl = 4500;  // as devices announce their services
    responder->add(real);
    ASSERT_TRUE(processUntil(ref, [&] {
        return std::any_of(events.begin(), events.end(), [](const BrowseEvent& e) {
            return e.name == "Real Box" && (e.flags & kDNSServiceFlagsAdd);
        });
    }));
    std::vector<ResolveEvent> resolved;
    DNSServiceRef resolve = nullptr;
    ASSERT_EQ(DNSServiceResolve(&resolve, 0, 0, "Real Box", "_netaudio-arc._udp.", "local.",
                                onResolve, &resolved),
              kDNSServiceErr_NoError);
    refs.push_back(resolve);
    ASSERT_TRUE(processUntil(resolve, [&] { return !resolved.empty(); }));
    EXPECT_EQ(resolved[0].port, 4440);
    EXPECT_LE(mdnsQuerierStats().cachedRecords, 100u);
}

// A flood into a reference whose results nobody takes: what it is owed stays within what the
// cache holds (an addition and its removal both still owed take each other back), nothing is
// dropped, and a device announced after the flood still arrives.
TEST_F(DnsSdLoopback, ResultsNobodyTakesStayWithinTheCache) {
    start(false, 1000);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    // Every record past the first 1,000 pushes one out; more records than a reference was
    // allowed to be owed before.
    const std::size_t records = 1000 * (MdnsQuerierSettings{}.resultCeiling / 2000 + 2);
    for (std::size_t first = 0; first < records; first += 1000) {
        const std::size_t received = mdnsQuerierStats().packetsReceived;
        responder->flood("_netaudio-arc._udp", first, 1000, 4500);
        waitForPacket(received);
    }
    const MdnsQuerierStats flooded = mdnsQuerierStats();
    ASSERT_EQ(flooded.evictedRecords + flooded.refusedRecords, records - 1000);
    ASSERT_TRUE(processWithin(ref, kWait));  // every result owed, in one call
    EXPECT_EQ(events.size(), 1000u);
    EXPECT_TRUE(std::all_of(events.begin(), events.end(),
                            [](const BrowseEvent& e) { return e.flags & kDNSServiceFlagsAdd; }));
    EXPECT_EQ(mdnsQuerierStats().droppedResults, 0u);
    MdnsResponder::Service real = arcService("Real Box");
    real.ttl = 4500;
    responder->add(real);
    EXPECT_TRUE(processUntil(ref, [&] {
        return std::any_of(events.begin(), events.end(), [](const BrowseEvent& e) {
            return e.name == "Real Box" && (e.flags & kDNSServiceFlagsAdd);
        });
    }));
}

// A record keeps at most 75 minutes of the time to live its sender asks for (RFC 6762 §10).
TEST_F(DnsSdLoopback, ARecordKeepsAtMostSeventyFiveMinutes) {
    start(true);
    MdnsResponder::Service service = arcService("Forever");
    service.ttl = 30 * 24 * 3600;
    responder->add(service, false);
    std::vector<BrowseEvent> events;
    DNSServiceRef ref = browse(&events);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 1; }));
    waitForPacket(0);
    responder->remove("Forever", "_netaudio-arc._udp", true);  // gone without a goodbye
    responder->setSilent(true);
    advanceSeconds(4500.5);
    ASSERT_TRUE(processUntil(ref, [&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].name, "Forever");
    EXPECT_FALSE(events[1].flags & kDNSServiceFlagsAdd);
}

}  // namespace

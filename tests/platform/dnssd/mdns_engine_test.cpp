// The querier's protocol core, driven with its own clock: continuous querying, the refresh
// queries before a record expires, known answers, reconfirmation, removals and the questions
// asked again after them.

#include "platform/dnssd/mdns_engine.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dnssd/dns_name.h"

namespace {

constexpr int64_t kSecond = 1000000;

int64_t micros(double seconds) {
    return static_cast<int64_t>(seconds * kSecond);
}

std::string wire(const char* text) {
    std::string name;
    dnsNameFromText(text, name);
    return name;
}

DnsMessage answer(uint32_t ttl) {
    DnsMessage message;
    DnsRecord ptr;
    ptr.name = wire("_netaudio-arc._udp.local");
    ptr.type = kDnsTypePtr;
    ptr.klass = kDnsClassIn;
    ptr.ttl = ttl;
    ptr.rdata = wire("dev._netaudio-arc._udp.local");
    message.answers.push_back(ptr);
    return message;
}

// One A record of a host, 10.0.0.last.
DnsMessage address(char last, bool flush, const char* host = "box.local", uint32_t ttl = 120) {
    DnsMessage message;
    DnsRecord a;
    a.name = wire(host);
    a.type = kDnsTypeA;
    a.klass = kDnsClassIn;
    a.ttl = ttl;
    a.cacheFlush = flush;
    a.rdata = std::string("\x0a\x00\x00", 3) + last;
    message.answers.push_back(a);
    return message;
}

DnsRecord record(const std::string& name, uint16_t type, uint32_t ttl, std::string rdata) {
    DnsRecord made;
    made.name = wire(name.c_str());
    made.type = type;
    made.klass = kDnsClassIn;
    made.ttl = ttl;
    made.rdata = std::move(rdata);
    return made;
}

// A device's advert of the media type: its PTR record, then its SRV (port 4440 on box.local),
// TXT and A records.
DnsMessage advert(const std::string& instance, uint32_t ttl) {
    const std::string full = instance + "._netaudio-arc._udp.local";
    DnsMessage message;
    message.answers = {
        record("_netaudio-arc._udp.local", kDnsTypePtr, ttl, wire(full.c_str())),
        record(full, kDnsTypeSrv, ttl, std::string("\0\0\0\0\x11\x58", 6) + wire("box.local")),
        record(full, kDnsTypeTxt, ttl, "\x0bmf=harbrook"),
        record("box.local", kDnsTypeA, ttl, std::string("\x0a\x00\x00\x05", 4)),
    };
    return message;
}

// A query the engine sent, and when (microseconds).
struct Sent {
    int64_t at;
    DnsMessage message;
};

// Drives the engine as the querier's thread does, from `from` to `to` (microseconds): it runs at
// every moment it has work, and at each of `moments`, after `act` did what happens then.
std::vector<Sent> drive(MdnsEngine& engine, int64_t from, int64_t to, std::vector<int64_t> moments,
                        const std::function<void(int64_t)>& act) {
    std::vector<Sent> sent;
    std::sort(moments.begin(), moments.end());
    auto next = moments.begin();
    for (int64_t now = from; now <= to;) {
        for (; next != moments.end() && *next == now; ++next)
            act(now);
        std::vector<MdnsPacket> out;
        engine.run(now, now, out);
        for (const auto& packet : out) {
            DnsMessage message;
            EXPECT_TRUE(readDnsMessage(reinterpret_cast<const uint8_t*>(packet.bytes.data()),
                                       packet.bytes.size(), &message));
            sent.push_back({now, message});
        }
        const int64_t wait = engine.nextWait(now, now);
        int64_t later = wait == INT64_MAX ? INT64_MAX : now + std::max<int64_t>(wait, 1);
        if (next != moments.end()) later = std::min(later, *next);
        if (later == INT64_MAX) break;
        now = later;
    }
    return sent;
}

class MdnsEngineClock : public ::testing::Test {
protected:
    MdnsEngineClock() : engine(settings()) {
        browse.kind = MdnsOperationKind::Browse;
        browse.name = wire("_netaudio-arc._udp.local");
    }
    static MdnsEngine::Settings settings() {
        MdnsEngine::Settings s;
        s.interfaces = {4};
        return s;
    }
    // The queries sent at `seconds`, each read back.
    std::vector<DnsMessage> runAt(double seconds) { return runAt(engine, seconds); }
    static std::vector<DnsMessage> runAt(MdnsEngine& querier, double seconds) {
        std::vector<MdnsPacket> out;
        const auto now = static_cast<int64_t>(seconds * kSecond);
        querier.run(now, now, out);
        std::vector<DnsMessage> messages;
        for (const auto& packet : out) {
            DnsMessage message;
            EXPECT_TRUE(readDnsMessage(reinterpret_cast<const uint8_t*>(packet.bytes.data()),
                                       packet.bytes.size(), &message));
            EXPECT_EQ(packet.interfaceIndex, 4u);
            messages.push_back(message);
        }
        return messages;
    }

    // Takes what the browse is owed, as its reference's reader does, into `taken`.
    void take() {
        std::list<MdnsResult> owed;
        browse.takeResults(owed);
        taken.insert(taken.end(), owed.begin(), owed.end());
    }

    MdnsEngine engine;
    MdnsOperation browse;
    std::vector<MdnsResult> taken;
};

TEST_F(MdnsEngineClock, ContinuousQueryingDoublesItsInterval) {
    engine.start(&browse, 0);
    std::vector<double> sentAt;
    for (double t = 0; t < 40; t += 0.25) {
        if (!runAt(t).empty()) sentAt.push_back(t);
    }
    EXPECT_EQ(sentAt, (std::vector<double>{0, 1, 3, 7, 15, 31}));
    engine.stop(&browse);
}

TEST_F(MdnsEngineClock, RefreshQueriesAtEightyToNinetySevenPercentThenRemoval) {
    engine.start(&browse, 0);
    runAt(0);
    engine.receive(answer(100), 4, 0);
    take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].add);
    EXPECT_EQ(taken[0].name, "dev");
    EXPECT_EQ(taken[0].interfaceIndex, 4u);

    // Continuous querying carries the record as a known answer while it is fresh.
    const auto early = runAt(1);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].answers.size(), 1u);

    // Continuous querying goes on at 3, 7, 15, 31 and 63 s (next at 127 s); the refresh
    // queries come between.
    std::vector<double> refreshes;
    for (double t = 1.25; t < 100; t += 0.25) {
        const auto sent = runAt(t);
        if (sent.empty() || t < 64) continue;
        refreshes.push_back(t);
        EXPECT_TRUE(sent[0].answers.empty()) << t;  // less than half its lifetime is left
    }
    ASSERT_EQ(refreshes.size(), 4u) << ::testing::PrintToString(refreshes);
    const double windows[4][2] = {{80, 82.25}, {85, 87.25}, {90, 92.25}, {95, 97.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(refreshes[i], windows[i][0]);
        EXPECT_LE(refreshes[i], windows[i][1]);
    }
    EXPECT_TRUE(browse.results.empty());
    runAt(100);
    take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_FALSE(taken[1].add);
    EXPECT_EQ(engine.cachedRecords(), 0u);
    engine.stop(&browse);
}

// A record received again after its refresh query was planned and before it went (its owner
// answered another querier's query first, or announced it) is not asked about: the query is
// dropped, and the next refresh comes in the record's new lifetime.
TEST_F(MdnsEngineClock, ARecordReceivedAgainBeforeItsRefreshQueryIsNotAskedAbout) {
    engine.start(&browse, 0);
    engine.receive(answer(100), 4, 0);
    std::vector<double> sentAt;
    for (double t = 0; t < 145; t += 0.25) {
        if (!runAt(t).empty() && t > 70) sentAt.push_back(t);
        if (t == 80) engine.receive(answer(100), 4, micros(t));  // the query planned at 80 s
    }
    EXPECT_EQ(sentAt, std::vector<double>{127});  // continuous querying only
    engine.stop(&browse);
}

TEST_F(MdnsEngineClock, AnAnswerSeenAgainIsNotReportedTwiceAndRestartsItsLifetime) {
    engine.start(&browse, 0);
    engine.receive(answer(100), 4, 0);
    engine.receive(answer(100), 4, 90 * kSecond);
    take();
    EXPECT_EQ(taken.size(), 1u);
    runAt(150);
    take();
    EXPECT_EQ(taken.size(), 1u);
    runAt(190);
    take();
    EXPECT_EQ(taken.size(), 2u);
    engine.stop(&browse);
}

// An owner that falls behind: an addition still owed and its removal take each other back,
// and a removal is owed even when the additions owed are at their ceiling, so the owner never
// keeps a record that is gone. Additions past the ceiling are dropped and counted.
TEST_F(MdnsEngineClock, ARemovalIsNeverDroppedAndTakesBackItsAdditionStillOwed) {
    MdnsEngine::Settings small = settings();
    small.resultCeiling = 2;
    MdnsEngine bounded(small);
    bounded.start(&browse, 0);
    const auto ptr = [](const char* instance, uint32_t ttl) {
        DnsMessage message = answer(ttl);
        message.answers[0].rdata =
            wire((std::string(instance) + "._netaudio-arc._udp.local").c_str());
        return message;
    };
    bounded.receive(ptr("taken", 10), 4, 0);
    take();
    bounded.receive(ptr("owed", 20), 4, 1);
    bounded.receive(ptr("stays", 100), 4, 2);
    bounded.receive(ptr("dropped", 100), 4, 3);  // past the ceiling of two additions owed
    EXPECT_EQ(bounded.droppedResults(), 1u);
    std::vector<MdnsPacket> out;
    bounded.run(30 * kSecond, 30 * kSecond, out);  // "taken" and "owed" expire
    take();
    std::vector<std::pair<std::string, bool>> seen;
    for (const MdnsResult& result : taken)
        seen.emplace_back(result.name, result.add);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"taken", true}, {"stays", true}, {"taken", false}}));
    bounded.stop(&browse);
}

TEST_F(MdnsEngineClock, ManyKnownAnswersContinueInTruncatedPackets) {
    engine.start(&browse, 0);
    DnsMessage many;
    for (std::size_t i = 0; i < MdnsEngine::kMostKnownAnswers; ++i) {
        DnsRecord ptr = answer(4500).answers[0];
        ptr.rdata =
            wire(("device-number-" + std::to_string(i) + "._netaudio-arc._udp.local").c_str());
        many.answers.push_back(ptr);
    }
    engine.receive(many, 4, 0);
    runAt(0);
    const auto sent = runAt(1);
    ASSERT_GT(sent.size(), 1u);
    std::size_t known = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ((sent[i].flags & kDnsFlagTruncated) != 0, i + 1 < sent.size());
        EXPECT_EQ(sent[i].questions.size(), i == 0 ? 1u : 0u);
        known += sent[i].answers.size();
    }
    EXPECT_EQ(known, MdnsEngine::kMostKnownAnswers);
    engine.stop(&browse);
}

// The cache-flush bit of a unique record set removes, a second later, the records of the set
// that arrived more than a second before and are not repeated; newer ones stay.
TEST_F(MdnsEngineClock, ACacheFlushRemovesOnlyTheOlderRecordsOfItsSet) {
    MdnsOperation lookup;
    lookup.kind = MdnsOperationKind::AddrInfo;
    lookup.name = wire("box.local");
    engine.start(&lookup, 0);
    engine.receive(address(1, false), 4, 0);
    engine.receive(address(2, false), 4, kSecond / 2);
    engine.receive(address(3, false), 4, 3 * kSecond / 2);
    engine.receive(address(1, true), 4, 2 * kSecond);  // .1 again: .2 goes, .3 is too new
    engine.receive(address(1, true), 4, 2 * kSecond + 1);
    std::list<MdnsResult> results;
    lookup.takeResults(results);  // the additions, taken before the removals are owed
    runAt(3.5);
    lookup.takeResults(results);
    std::vector<uint32_t> removed;
    for (const MdnsResult& result : results) {
        if (!result.add) removed.push_back(ntohl(result.address));
    }
    EXPECT_EQ(removed, std::vector<uint32_t>{0x0A000002u});
    EXPECT_EQ(engine.cachedRecords(), 2u);
    engine.stop(&lookup);
}

// A unique record set is one host's: a sender announcing hundreds of addresses for one name
// fills no more than 64 places; other names are still taken.
TEST_F(MdnsEngineClock, AUniqueRecordSetHoldsAtMostSixtyFourRecords) {
    for (int i = 0; i < 100; ++i)
        engine.receive(address(static_cast<char>(i), false), 4, i);
    engine.receive(address(1, false, "other.local"), 4, 100);
    EXPECT_EQ(engine.cachedRecords(), 65u);
    EXPECT_EQ(engine.refusedRecords(), 36u);
}

// What a device needs to be resolved and reached stays in a full cache while a flood of
// made-up names of the browsed type passes through it: its PTR, SRV, TXT and address records,
// whether its resolve has not started yet, runs, or has been answered. The made-up names go.
TEST_F(MdnsEngineClock, ADevicesRecordsOutlastAFloodOfMadeUpNames) {
    enum class Stage { NotStarted, Running, Answered };
    for (const Stage stage : {Stage::NotStarted, Stage::Running, Stage::Answered}) {
        SCOPED_TRACE(static_cast<int>(stage));
        MdnsEngine::Settings small = settings();
        small.cacheCeiling = 40;
        MdnsEngine bounded(small);
        MdnsOperation browsing;
        browsing.kind = MdnsOperationKind::Browse;
        browsing.name = wire("_netaudio-arc._udp.local");
        bounded.start(&browsing, 0);
        bounded.receive(advert("Box", 120), 4, kSecond);
        MdnsOperation resolving;
        resolving.kind = MdnsOperationKind::Resolve;
        resolving.name = wire("Box._netaudio-arc._udp.local");
        if (stage != Stage::NotStarted) bounded.start(&resolving, 2 * kSecond);
        if (stage == Stage::Answered) bounded.stop(&resolving);
        for (int i = 0; i < 200; ++i) {
            DnsMessage madeUp = answer(4500);
            madeUp.answers[0].rdata =
                wire(("fake-" + std::to_string(i) + "._netaudio-arc._udp.local").c_str());
            bounded.receive(madeUp, 4, (3 + i) * kSecond);
        }
        EXPECT_EQ(bounded.cachedRecords(), 40u);
        EXPECT_EQ(bounded.evictedRecords(), 164u);  // made-up names only

        // A resolve and an address lookup started now are answered from the cache at once.
        MdnsOperation resolve;
        resolve.kind = MdnsOperationKind::Resolve;
        resolve.name = resolving.name;
        MdnsOperation lookup;
        lookup.kind = MdnsOperationKind::AddrInfo;
        lookup.name = wire("box.local");
        bounded.start(&resolve, 210 * kSecond);
        bounded.start(&lookup, 210 * kSecond);
        std::list<MdnsResult> resolved;
        resolve.takeResults(resolved);
        ASSERT_EQ(resolved.size(), 1u);
        EXPECT_EQ(ntohs(resolved.front().port), 4440);
        std::list<MdnsResult> addresses;
        lookup.takeResults(addresses);
        EXPECT_EQ(addresses.size(), 1u);
        std::list<MdnsResult> browsed;
        browsing.takeResults(browsed);
        EXPECT_EQ(std::count_if(browsed.begin(), browsed.end(),
                                [](const MdnsResult& r) { return r.name == "Box"; }),
                  1);  // added, never removed
        bounded.stop(&lookup);
        bounded.stop(&resolve);
        if (stage == Stage::Running) bounded.stop(&resolving);
        bounded.stop(&browsing);
    }
}

// A PTR record announced again, a second or more after it was last received, is reported to
// the browse again while its instance never resolved, so that the browse gives it another try;
// within the second (one announcement burst), or once the instance resolved, it is not.
TEST_F(MdnsEngineClock, APtrRecordAnnouncedAgainIsReportedAgainUntilItsInstanceResolves) {
    engine.start(&browse, 0);
    engine.receive(answer(4500), 4, 0);
    take();
    engine.receive(answer(4500), 4, kSecond / 2);
    take();
    EXPECT_EQ(taken.size(), 1u);
    engine.receive(answer(4500), 4, 5 * kSecond);
    engine.receive(answer(4500), 4, 7 * kSecond);  // still owed: one addition stands for both
    take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken[1].add);
    EXPECT_EQ(taken[1].name, "dev");

    MdnsOperation resolve;
    resolve.kind = MdnsOperationKind::Resolve;
    resolve.name = wire("dev._netaudio-arc._udp.local");
    engine.start(&resolve, 8 * kSecond);
    DnsMessage data = advert("dev", 4500);
    data.answers.erase(data.answers.begin());  // SRV, TXT and A only
    engine.receive(data, 4, 8 * kSecond);
    std::list<MdnsResult> resolved;
    resolve.takeResults(resolved);
    ASSERT_EQ(resolved.size(), 1u);
    engine.stop(&resolve);
    engine.receive(answer(4500), 4, 20 * kSecond);
    take();
    EXPECT_EQ(taken.size(), 2u);
    engine.stop(&browse);
}

// A PTR record announced again is reported again to the browses that do not list its instance:
// a browse started after the instance last resolved (as after a lost link) hears of it again
// until the instance resolves anew; the browse it resolved under does not.
TEST_F(MdnsEngineClock, APtrRecordAnnouncedAgainIsReportedToTheBrowsesThatDoNotListIt) {
    const auto resolveAt = [&](int64_t now) {
        MdnsOperation resolve;
        resolve.kind = MdnsOperationKind::Resolve;
        resolve.name = wire("dev._netaudio-arc._udp.local");
        engine.start(&resolve, now);
        std::list<MdnsResult> resolved;
        resolve.takeResults(resolved);
        engine.stop(&resolve);
        return resolved.size();
    };
    engine.start(&browse, 0);
    engine.receive(advert("dev", 4500), 4, 0);
    ASSERT_EQ(resolveAt(kSecond), 1u);  // the first browse lists it
    MdnsOperation later;                // the browse after a lost link
    later.kind = MdnsOperationKind::Browse;
    later.name = browse.name;
    engine.start(&later, 2 * kSecond);
    std::list<MdnsResult> heard;
    later.takeResults(heard);  // the record held
    take();
    const auto announcedAt = [&](int64_t now) {
        engine.receive(answer(4500), 4, now);
        const std::size_t before = taken.size();
        take();
        const std::size_t earlier = taken.size() - before;
        heard.clear();
        later.takeResults(heard);
        return std::make_pair(earlier, heard.size());
    };
    EXPECT_EQ(announcedAt(5 * kSecond), std::make_pair(std::size_t{0}, std::size_t{1}));
    EXPECT_EQ(announcedAt(7 * kSecond), std::make_pair(std::size_t{0}, std::size_t{1}));
    ASSERT_EQ(resolveAt(8 * kSecond), 1u);  // the later browse lists it now
    EXPECT_EQ(announcedAt(10 * kSecond), std::make_pair(std::size_t{0}, std::size_t{0}));
    engine.stop(&later);
    engine.stop(&browse);
}

// A resolve is answered from the cache only with both of the instance's SRV and TXT records on
// one interface (the interface asked for, or any): a name with its PTR record alone, a record
// of one kind, records on another interface or a goodbye are not.
TEST_F(MdnsEngineClock, AResolveIsAnsweredFromTheCacheWithTheSrvAndTxtRecordsOfOneInterface) {
    const std::string instance = wire("dev._netaudio-arc._udp.local");
    engine.receive(answer(4500), 4, 0);  // the PTR record alone
    EXPECT_FALSE(engine.resolvesFromCache(instance, 0));
    DnsMessage advertised = advert("dev", 120);
    DnsMessage txt;
    txt.answers = {advertised.answers[2]};
    engine.receive(txt, 4, 0);
    EXPECT_FALSE(engine.resolvesFromCache(instance, 0));
    DnsMessage srv;
    srv.answers = {advertised.answers[1]};
    engine.receive(srv, 5, 0);  // on another interface
    EXPECT_FALSE(engine.resolvesFromCache(instance, 0));
    engine.receive(srv, 4, 0);
    EXPECT_TRUE(engine.resolvesFromCache(instance, 0));
    EXPECT_TRUE(engine.resolvesFromCache(instance, 4));
    EXPECT_FALSE(engine.resolvesFromCache(instance, 5));
    EXPECT_FALSE(engine.resolvesFromCache(wire("other._netaudio-arc._udp.local"), 0));
    srv.answers[0].ttl = 0;  // a goodbye
    engine.receive(srv, 4, kSecond / 2);
    EXPECT_FALSE(engine.resolvesFromCache(instance, 4));
}

// A device's goodbye (TTL 0) followed at once by its advert again, the TXT record unchanged and
// after the SRV record: the same records again, the resolve reports nothing; renamed, its SRV
// record naming a new host, it reports the new host. A resolve reports no record at TTL 0, so the
// new SRV record comes while the TXT record is in its goodbye's second: the TXT record back
// reports the pair. Before, it came back as a refresh reported to nobody, and the resolve never
// told of the new host.
TEST_F(MdnsEngineClock, AResolveReportsANewHostAnnouncedRightAfterAGoodbye) {
    MdnsOperation resolve;
    resolve.kind = MdnsOperationKind::Resolve;
    resolve.name = wire("dev._netaudio-arc._udp.local");
    const auto hostsReported = [&] {
        std::list<MdnsResult> owed;
        resolve.takeResults(owed);
        std::vector<std::string> hosts;
        for (const MdnsResult& result : owed)
            hosts.push_back(result.type);
        return hosts;
    };
    engine.receive(advert("dev", 120), 4, 0);
    engine.start(&resolve, 0);
    EXPECT_EQ(hostsReported(), std::vector<std::string>{"box.local."});
    DnsMessage renamed = advert("dev", 120);
    renamed.answers[1].rdata = std::string("\0\0\0\0\x11\x58", 6) + wire("box-2.local");
    renamed.answers[3].name = wire("box-2.local");
    const struct {
        const char* name;
        DnsMessage again;
        std::vector<std::string> reported;
    } cases[] = {
        {"the same records", advert("dev", 120), {}},
        {"renamed", renamed, {"box-2.local."}},
    };
    double at = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.receive(advert("dev", 0), 4, micros(at));
        engine.receive(c.again, 4, micros(at + 0.01));
        runAt(at + 2);  // past the goodbye's second
        EXPECT_EQ(hostsReported(), c.reported);
        at += 10;
    }
    engine.stop(&resolve);
}

// A reconfirmation asks at once and at 10, 20, 40, 60 and 80 % of its wait, so that a lost query
// or answer costs a fraction of the wait, never listing a record it reconfirms as a known answer.
// It asks until every record it marked is received again, and removes those nobody confirmed at
// the end of the wait. A second reconfirmation gets its whole wait and queries from its start.
TEST_F(MdnsEngineClock, AReconfirmationAsksThroughoutItsWaitUntilEveryRecordIsConfirmed) {
    struct Case {
        const char* what;
        double wait;
        std::vector<double> reconfirmedAt;
        std::vector<std::pair<double, char>> answers;  // when, which of the host's addresses
        std::vector<double> asked;
        std::vector<double> removed;
    };
    // clang-format off
    const Case cases[] = {
        {"nobody answers", 10, {100}, {}, {100, 101, 102, 104, 106, 108}, {110, 110}},
        {"a shorter wait", 5, {100}, {}, {100, 100.5, 101, 102, 103, 104}, {105, 105}},
        {"both answer", 10, {100}, {{102.5, 5}, {102.5, 6}}, {100, 101, 102}, {}},
        {"one answers", 10, {100}, {{101.5, 5}}, {100, 101, 102, 104, 106, 108}, {110}},
        {"reconfirmed again", 10, {100, 103}, {}, {100, 101, 102, 103, 104, 105, 107, 109, 111}, {113, 113}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MdnsEngine::Settings s = settings();
        s.reconfirmWait = micros(c.wait);
        MdnsEngine querier(s);
        querier.receive(address(5, false), 4, 0);
        querier.receive(address(6, false), 4, 0);
        std::vector<char> answered;
        std::vector<double> asked;
        std::vector<double> removed;
        for (double t = 100; t <= 115; t += 0.25) {
            for (const double at : c.reconfirmedAt) {
                if (at == t) {
                    EXPECT_TRUE(querier.reconfirm(0, wire("box.local"), kDnsTypeA, kDnsClassIn,
                                                  nullptr, micros(t)));
                }
            }
            for (const auto& [at, last] : c.answers) {
                if (at != t) continue;
                querier.receive(address(last, false), 4, micros(t));
                answered.push_back(last);
            }
            const std::size_t held = querier.cachedRecords();
            for (const DnsMessage& query : runAt(querier, t)) {
                ASSERT_EQ(query.questions.size(), 1u);
                EXPECT_EQ(query.questions[0].name, wire("box.local"));
                EXPECT_EQ(query.questions[0].type, kDnsTypeA);
                for (const DnsRecord& known : query.answers) {
                    EXPECT_NE(std::find(answered.begin(), answered.end(), known.rdata[3]),
                              answered.end());
                }
                asked.push_back(t);
            }
            removed.insert(removed.end(), held - querier.cachedRecords(), t);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(removed, c.removed);
    }
}

// Hosts that went silent are reconfirmed one after another, a millisecond apart, as their owner's
// requests fail: their queries share rounds, a round at most every kRoundSpacing, and packets,
// many questions to a packet. Each host is still asked six times, each query within a round's
// spacing of its time. Before, every query came due at a moment of its own and went out in a
// packet of its own: 1,800 packets here.
TEST_F(MdnsEngineClock, ReconfirmationsBegunApartShareTheirRoundsAndPackets) {
    constexpr int kHosts = 300;
    const auto host = [](int i) { return "host-" + std::to_string(i) + ".local"; };
    for (int i = 0; i < kHosts; ++i)
        engine.receive(address(5, false, host(i).c_str(), 4500), 4, 0);
    std::vector<int64_t> calls;
    for (int64_t i = 0; i < kHosts; ++i)
        calls.push_back(100 * kSecond + i * 1000);
    const auto sent = drive(engine, 100 * kSecond, 115 * kSecond, calls, [&](int64_t now) {
        const int i = static_cast<int>((now - 100 * kSecond) / 1000);
        EXPECT_TRUE(
            engine.reconfirm(0, wire(host(i).c_str()), kDnsTypeA, kDnsClassIn, nullptr, now));
    });

    std::map<std::string, std::vector<int64_t>> askedAt;  // by host
    std::size_t rounds = 0;
    int64_t closest = INT64_MAX;  // of two rounds
    for (std::size_t k = 0; k < sent.size(); ++k) {
        if (k == 0 || sent[k].at != sent[k - 1].at) ++rounds;
        if (k > 0 && sent[k].at != sent[k - 1].at)
            closest = std::min(closest, sent[k].at - sent[k - 1].at);
        for (const DnsQuestion& question : sent[k].message.questions)
            askedAt[dnsNameToText(question.name)].push_back(sent[k].at);
    }
    EXPECT_GE(closest, MdnsEngine::kRoundSpacing);
    // The calls span 300 ms: four rounds at most to each of the six queries, a packet or two each.
    EXPECT_LE(rounds, 24u);
    EXPECT_LE(sent.size(), 2 * rounds);
    ASSERT_EQ(askedAt.size(), static_cast<std::size_t>(kHosts));
    const int64_t percent = MdnsEngine::Settings{}.reconfirmWait / 100;
    for (int i = 0; i < kHosts; ++i) {
        SCOPED_TRACE(host(i));
        const std::vector<int64_t>& at = askedAt[host(i) + "."];
        ASSERT_EQ(at.size(), 6u);
        const int64_t percents[] = {0, 10, 20, 40, 60, 80};
        for (std::size_t k = 0; k < at.size(); ++k) {
            EXPECT_LE(std::abs(at[k] - (calls[i] + percents[k] * percent)),
                      MdnsEngine::kRoundSpacing);
        }
    }
    EXPECT_EQ(engine.cachedRecords(), 0u);  // nobody answered
}

// The refresh queries of a browsed type's PTR records, received one after another, nobody
// answering: a query of the type planned, or sent, within a record's refresh window (80-82, 85-87,
// 90-92 or 95-97 % of its lifetime) asks its owner too, since it does not list the record as a
// known answer by then, so the records share their refresh queries. Every record is still asked
// about in each of its windows. Before, each record's four refresh queries went out apart, at
// random moments of their windows: 749 packets here.
TEST_F(MdnsEngineClock, RefreshQueriesOfARecordSetShareTheirQueries) {
    constexpr int kRecords = 200;
    constexpr uint32_t kTtl = 120;
    engine.start(&browse, 0);
    std::vector<int64_t> received;
    for (int64_t i = 0; i < kRecords; ++i)
        received.push_back(kSecond + i * 10000);
    const auto sent = drive(engine, 0, 125 * kSecond, received, [&](int64_t now) {
        DnsMessage message = answer(kTtl);
        message.answers[0].rdata =
            wire(("dev-" + std::to_string((now - kSecond) / 10000) + "._netaudio-arc._udp.local")
                     .c_str());
        engine.receive(message, 4, now);
    });

    std::size_t refreshPackets = 0;
    for (const Sent& query : sent)
        refreshPackets += query.at >= 90 * kSecond && query.at < 120 * kSecond;
    // The records came within 2 s, less than a window (2.4 s): a few queries to each of the four
    // refreshes, not one to each record.
    EXPECT_LE(refreshPackets, 12u);
    for (int i = 0; i < kRecords; ++i) {
        for (int stage = 0; stage < 4; ++stage) {
            const int64_t opens = received[i] + kTtl * kSecond / 100 * (80 + 5 * stage);
            const int64_t closes = opens + kTtl * kSecond / 100 * 2 + MdnsEngine::kRoundSpacing;
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [&](const Sent& query) {
                                        return query.at >= opens && query.at <= closes &&
                                               !query.message.questions.empty();
                                    }))
                << "record " << i << ", refresh " << stage;
        }
    }
    engine.stop(&browse);
}

// When a record an address lookup asks about leaves the cache, however it leaves, the question is
// asked at once and then 1, 2, 4 ... s apart, at most a minute apart, until an answer comes (here
// 190 s later); then it backs off as usual. Before, it kept the pace it had backed off to, and a
// host whose address a reconfirmation with lost answers removed was not asked for minutes. It is
// never asked twice within a second, however many of its records leave.
TEST_F(MdnsEngineClock, AQuestionIsAskedAgainWhenARecordItAsksAboutLeavesTheCache) {
    static constexpr double kLeft = 1500;  // the question is asked every 1,024 s by then
    struct Case {
        const char* how;
        std::size_t ceiling;
        uint32_t ttl;                              // of the address held from the start
        void (*act)(MdnsEngine&, double seconds);  // what the network does at each moment
        std::vector<double> asked;                 // seconds after kLeft
    };
    const std::vector<double> paced = {0, 1, 3, 7, 15, 31, 63, 123, 183, 243, 363};
    const Case cases[] = {
        {"expiry", 65536, 1500, [](MdnsEngine&, double) {}, paced},
        {"goodbye", 65536, 4500,
         [](MdnsEngine& q, double t) {
             if (t == kLeft - 1) q.receive(address(5, false, "box.local", 0), 4, micros(t));
         },
         paced},
        {"failed reconfirmation", 65536, 4500,
         [](MdnsEngine& q, double t) {
             const std::string data("\x0a\x00\x00\x05", 4);
             if (t == kLeft - 10)
                 q.reconfirm(4, wire("box.local"), kDnsTypeA, kDnsClassIn, &data, micros(t));
         },
         paced},
        {"eviction", 1, 4500,
         [](MdnsEngine& q, double t) {
             if (t == kLeft) q.receive(address(9, false, "other.local"), 4, micros(t));
         },
         paced},
        {"two addresses half a second apart",
         65536,
         4500,
         [](MdnsEngine& q, double t) {
             if (t == 0) q.receive(address(6, false, "box.local", 4500), 4, 0);
             if (t == kLeft - 1) q.receive(address(5, false, "box.local", 0), 4, micros(t));
             if (t == kLeft - 0.5) q.receive(address(6, false, "box.local", 0), 4, micros(t));
         },
         {0, 1, 2, 4, 8, 16, 32, 64, 124, 184, 244, 364}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MdnsEngine::Settings s = settings();
        s.cacheCeiling = c.ceiling;
        MdnsEngine querier(s);
        MdnsOperation lookup;
        lookup.kind = MdnsOperationKind::AddrInfo;
        lookup.name = wire("box.local");
        querier.start(&lookup, 0);
        querier.receive(address(5, false, "box.local", c.ttl), 4, 0);
        std::vector<double> asked;
        for (double t = 0; t < kLeft + 400; t += 0.25) {
            c.act(querier, t);
            if (t == kLeft + 190)
                querier.receive(address(5, false, "box.local", 4500), 4, micros(t));
            if (!runAt(querier, t).empty() && t >= kLeft) asked.push_back(t - kLeft);
        }
        EXPECT_EQ(asked, c.asked);
        querier.stop(&lookup);
    }
}

// An operation whose question another operation asks already, backed off, has it asked at once and
// paced from 1 s again (as a new question would be) when the cache holds no fresh answer for it on
// its interface; with one held, the question keeps its pace. A question whose record left and that
// got no answer since is asked at once too, and then keeps its pace: lookups of a host that has
// gone, made again and again, do not have it asked every second.
TEST_F(MdnsEngineClock, AJoinedQuestionIsAskedAtOnceWhenTheCacheHoldsNoFreshAnswer) {
    struct Case {
        const char* held;
        uint32_t onInterface;  // of the address received at 290 s; 0 for none
        uint32_t ttl;
        std::vector<double> asked;
    };
    const Case cases[] = {
        {"nothing", 0, 4500, {300, 301, 303, 307, 315, 331}},
        {"a fresh answer", 4, 4500, {}},
        {"an answer on another interface", 5, 4500, {300, 301, 303, 307, 315, 331}},
        // Asked at 291, 292, 294 and 298 s after it left; the join asks at once, then the pace
        // goes on (16 s). Before, it started over from 1 s at every join.
        {"an answer that left at 291 s, none since", 4, 1, {300, 316}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        MdnsEngine querier(settings());
        MdnsOperation first;
        first.kind = MdnsOperationKind::AddrInfo;
        first.name = wire("box.local");
        first.interfaceIndex = 4;
        MdnsOperation second = first;
        querier.start(&first, 0);  // asked at 0, 1, 3 ... 255 s, next at 511 s
        std::vector<double> asked;
        for (double t = 0; t < 340; t += 0.25) {
            if (t == 290 && c.onInterface != 0)
                querier.receive(address(5, false, "box.local", c.ttl), c.onInterface, micros(t));
            if (t == 300) querier.start(&second, micros(t));
            if (!runAt(querier, t).empty() && t >= 300) asked.push_back(t);
        }
        EXPECT_EQ(asked, c.asked);
        querier.stop(&second);
        querier.stop(&first);
    }
}

// Two hosts' addresses (TTL 120 s) looked up while multicast comes and goes: a host that answers
// nothing while the other answers has left when its lifetime runs out; a network on which nobody
// answers (multicast lost on the link) takes no one away, and when it answers again the hosts
// that answer stay and the one that left goes within the reconfirmation's wait. The only host
// heard leaves when it goes silent, as before.
TEST_F(MdnsEngineClock, ALinkThatLosesMulticastTakesNoHostAwayAndAHostThatLeftGoes) {
    static constexpr double kRanOut = 135;  // the last answers before the loss came at 15 s
    struct Case {
        const char* how;
        std::vector<const char*> hosts;
        bool (*answers)(const char* host, double seconds);
        std::map<std::string, double> removedAt;  // by host; absent: never removed (to 300 s)
    };
    const Case cases[] = {
        {"multicast lost from 30 s to 180 s",
         {"box.local", "other.local"},
         [](const char*, double t) { return t < 30 || t >= 180; },
         {}},
        {"multicast lost from 30 s to 180 s, box.local left in it",
         {"box.local", "other.local"},
         [](const char* host, double t) {
             return t < 30 || (t >= 180 && std::string(host) != "box.local");
         },
         {{"box.local.", 196}}},  // heard again at the other's recheck at 186 s, 10 s later
        {"box.local left at 30 s",
         {"box.local", "other.local"},
         [](const char* host, double t) { return t < 30 || std::string(host) != "box.local"; },
         {{"box.local.", kRanOut + 1}}},
        {"the only host left at 30 s",
         {"box.local"},
         [](const char*, double t) { return t < 30; },
         {{"box.local.", kRanOut}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MdnsEngine querier(settings());
        std::list<MdnsOperation> lookups;
        for (const char* host : c.hosts) {
            MdnsOperation& lookup = lookups.emplace_back();
            lookup.kind = MdnsOperationKind::AddrInfo;
            lookup.name = wire(host);
            querier.start(&lookup, 0);
        }
        // Each host answers every question about its address that reaches it, at once.
        const auto answer = [&](const DnsMessage& query, double t) {
            for (std::size_t i = 0; i < c.hosts.size(); ++i) {
                const bool asked = std::any_of(
                    query.questions.begin(), query.questions.end(), [&](const DnsQuestion& q) {
                        return dnsNameKey(q.name) == dnsNameKey(wire(c.hosts[i]));
                    });
                if (asked && c.answers(c.hosts[i], t))
                    querier.receive(address(static_cast<char>(5 + i), true, c.hosts[i]), 4,
                                    micros(t));
            }
        };
        std::map<std::string, double> removedAt;
        for (double t = 0; t <= 300; t += 0.25) {
            for (const DnsMessage& query : runAt(querier, t))
                answer(query, t);
            for (MdnsOperation& lookup : lookups) {
                std::list<MdnsResult> owed;
                lookup.takeResults(owed);
                for (const MdnsResult& result : owed) {
                    if (!result.add) removedAt.try_emplace(result.name, t);
                }
            }
        }
        ASSERT_EQ(removedAt.size(), c.removedAt.size()) << ::testing::PrintToString(removedAt);
        for (const auto& [host, at] : c.removedAt) {
            ASSERT_TRUE(removedAt.count(host)) << host << ::testing::PrintToString(removedAt);
            EXPECT_GE(removedAt[host], at - 10) << host;
            EXPECT_LE(removedAt[host], at + 1) << host;
        }
        for (MdnsOperation& lookup : lookups)
            querier.stop(&lookup);
    }
}

}  // namespace

// The ad-hoc browse on the Dante event loop, against the responder on loopback: devices and
// channels appear, disappear, and resolves that never answer are dropped and reconfirmed.

#include "dante/browse/db_adhoc_browse.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_log.h"
#include "peers/mdns/mdns_loopback.h"
#include "peers/mdns/network_namespace.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

std::atomic<int64_t> g_now{9000000000};
int64_t fakeClock() {
    return g_now.load();
}

MdnsResponder::Service service(const char* instance, const char* type, std::vector<std::string> txt,
                               uint32_t interfaces = 1) {
    MdnsResponder::Service s;
    s.instance = instance;
    s.type = type;
    s.host = "stagebox";
    s.port = 4440;
    s.txt = std::move(txt);
    s.address = htonl(0x0A000005);
    s.interfaces = interfaces;
    return s;
}

// What the browse's log says of the resolves of made-up instances, in order: "start <name>" when
// one is started, "turn <name>" when one gives its place up, "drop <name>" when one is dropped.
std::vector<std::string> g_resolveEvents;

void collectResolveEvents(aud_log*, const char*, uint32_t, const char* text, size_t length) {
    const std::string line(text, length);
    const std::size_t at = line.find("flood-");
    if (at == std::string::npos) return;
    const std::string name = line.substr(at, line.find_first_of(" '", at) - at);
    if (line.find("initiated") != std::string::npos)
        g_resolveEvents.push_back("start " + name);
    else if (line.find("waiting for another turn") != std::string::npos)
        g_resolveEvents.push_back("turn " + name);
    else if (line.find("timed out") != std::string::npos)
        g_resolveEvents.push_back("drop " + name);
}

std::size_t countEvents(const std::string& event) {
    return std::count(g_resolveEvents.begin(), g_resolveEvents.end(), event);
}

class AdhocBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        responder = makeLoopbackResponder();
        ASSERT_TRUE(responder->ok());
        ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder, fakeClock)),
                  kDNSServiceErr_NoError);
        db_browse_network_config_init(&config);
        config.interface_indexes[0] = kLoopbackInterfaceA;
        tree = db_browse_tree_new(&config, 0x07);
        ASSERT_EQ(db_adhoc_browse_new(env, 0x07, tree, &browse), AUD_SUCCESS);
    }
    void TearDown() override {
        db_adhoc_browse_delete(browse);
        db_browse_tree_delete(tree);
        mdnsQuerierReset();
    }
    void start() {
        ASSERT_EQ(db_adhoc_browse_start_config(browse, &config, 0), AUD_SUCCESS);
        EXPECT_EQ(db_adhoc_browse_get_state(browse), DB_ADHOC_BROWSING);
        connectResponder(*responder);
    }
    // Collects the browse's log of the resolves of made-up instances in g_resolveEvents.
    void logResolveEvents() {
        aud_log* log = aud_env_get_log(env);
        log->threshold = AUD_LOG_DEBUG;
        log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_DEBUG;
        log->callback = collectResolveEvents;
        g_resolveEvents.clear();
    }
    // Starts the browse with one place for a resolve, taken by "flood-0", a made-up instance
    // whose SRV and TXT records never come, for a turn of 600 s; the resolves are logged.
    void startWithTheOnePlaceTaken() {
        config.resolve_timeout_seconds = 600;
        logResolveEvents();
        ASSERT_EQ(db_adhoc_browse_set_max_sockets(browse, 4), AUD_SUCCESS);  // 3 types, 1 resolve
        start();
        responder->flood("_netaudio-arc._udp", 0, 1, 4500);
        ASSERT_TRUE(runUntil([] { return countEvents("start flood-0") == 1; }));
    }
    // Steps the event loop until done() holds or the time is up. Bounded by time alone, not
    // by a count of steps: while packets keep arriving each step returns at once, and on a
    // loaded machine the responder's thread may take longer than any count of such steps.
    // Answers what done() said last: a condition such as a quiet exchange may hold and then
    // end (the querier's thread sends a query), and asking it again would fail the wait.
    template <typename Done>
    bool runUntil(Done done, int milliseconds = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            loop.step();
        }
        return true;
    }

    std::unique_ptr<MdnsResponder> responder;
    LoopDriver loop;
    aud_env* env = loop.env();
    db_browse_network_config config{};
    db_browse_tree* tree = nullptr;
    db_adhoc_browse* browse = nullptr;
};

TEST_F(AdhocBrowse, DevicesAndChannelsAppearAndDisappear) {
    responder->add(
        service("Stage-Box", "_netaudio-arc._udp", {"arcp_vers=4.2", "mf=harbrook", "model=_0102"}),
        false);
    responder->add(service("Stage-Box", "_netaudio-cmc._udp",
                           {"id=0011223344556677", "process=3", "mf=harbrook"}),
                   false);
    responder->add(service("01@Stage-Box", "_netaudio-chan._udp",
                           {"id=1", "rate=48000", "enc=24 32", "default"}),
                   false);
    responder->add(service("Elsewhere", "_netaudio-arc._udp", {"mf=other"}, 0b10),
                   false);  // other interface
    start();
    ASSERT_TRUE(runUntil([&] {
        const db_browse_device* device = db_browse_tree_find_device(tree, "Stage-Box");
        return device != nullptr && device->kinds == 0x05 && device->channels.size() == 1 &&
               device->channels[0]->kinds != 0;
    }));
    const db_browse_device* device = db_browse_tree_find_device(tree, "Stage-Box");
    EXPECT_STREQ(device->default_name, "stagebox");
    EXPECT_EQ(device->conmon.process_id, 3);
    EXPECT_EQ(device->conmon.device_id.data[7], 0x77);
    EXPECT_EQ(device->media.arcp_vers.major, 4);
    EXPECT_EQ(device->media.port, 4440);
    EXPECT_STREQ(device->channels[0]->name, "01");
    EXPECT_EQ(device->channels[0]->sample_rate, 48000u);
    EXPECT_EQ(device->channels[0]->encoding_list.count, 1);
    EXPECT_EQ(db_browse_tree_find_device(tree, "Elsewhere"), nullptr);

    const std::size_t received = mdnsQuerierStats().packetsReceived;
    responder->remove("Stage-Box", "_netaudio-cmc._udp");
    ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, received); }));
    g_now += 1000000;  // the goodbye takes effect a second later
    mdnsQuerierPoke();
    ASSERT_TRUE(
        runUntil([&] { return db_browse_tree_find_device(tree, "Stage-Box")->kinds == 0x01; }));
    EXPECT_EQ(device->conmon.process_id, 0);
}

TEST_F(AdhocBrowse, AResolveThatNeverAnswersIsDroppedAndItsAdvertReconfirmed) {
    // A short resolve time-out here only: elsewhere a busy machine must not drop resolves
    // that are answered.
    config.resolve_timeout_seconds = 1;
    config.resolve_timeout_microseconds = 0;
    logResolveEvents();
    start();
    responder->flood("_netaudio-arc._udp", 1);  // a PTR record without SRV or TXT behind it
    ASSERT_TRUE(runUntil([&] { return mdnsQuerierStats().cachedRecords == 1; }));
    // The resolve starts, times out after 1 s and the PTR record is reconfirmed; nobody
    // answers, so it goes when the reconfirmation's wait is over. The querier's clock moves
    // only once the reconfirmation has been asked for, however late the resolve timed out.
    ASSERT_TRUE(runUntil([] { return countEvents("drop flood-0") == 1; }));
    ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, 0); }));
    g_now += 11000000;
    mdnsQuerierPoke();
    EXPECT_TRUE(runUntil([&] { return mdnsQuerierStats().cachedRecords == 0; }));
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 0u);
}

// One resolve at a time, held by an advert that never resolves: withdrawn instances leave the
// queue and the others are resolved once the advert holding the resolve is withdrawn. A
// withdrawn instance left waiting would take the resolve and never be answered. The devices
// come once that resolve has started, announcing their PTR records alone (their SRV and TXT
// records only when asked): with their whole advert the cache would answer them at once, and
// they would not wait.
TEST_F(AdhocBrowse, WithdrawnInstancesLeaveTheQueueAndTheOthersAreResolved) {
    ASSERT_NO_FATAL_FAILURE(startWithTheOnePlaceTaken());
    // The browse's first query is answered before the devices are there: an answer to it would
    // bring their whole adverts.
    ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, 0); }));
    // Devices "flood-1" to "flood-6", which answer for their SRV and TXT records.
    for (const char* name : {"flood-1", "flood-2", "flood-3", "flood-4", "flood-5", "flood-6"}) {
        responder->add(service(name, "_netaudio-arc._udp", {"arcp_vers=4.2", "mf=harbrook"}),
                       false);
    }
    responder->flood("_netaudio-arc._udp", 1, 6, 4500);
    ASSERT_TRUE(runUntil([&] { return db_adhoc_browse_get_waiting(browse) == 6; }));
    const auto withdraw = [&](auto send) {
        const std::size_t received = mdnsQuerierStats().packetsReceived;
        send();
        ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, received); }));
        g_now += 1000000;  // a goodbye takes effect a second later
        mdnsQuerierPoke();
    };
    withdraw([&] {
        for (const char* name : {"flood-1", "flood-3", "flood-5"})
            responder->remove(name, "_netaudio-arc._udp");
    });
    withdraw([&] { responder->flood("_netaudio-arc._udp", 0, 1, 0); });
    const auto resolved = [&](const char* name) {
        const db_browse_device* device = db_browse_tree_find_device(tree, name);
        return device != nullptr && device->media.port == 4440;
    };
    EXPECT_TRUE(runUntil(
        [&] { return resolved("flood-2") && resolved("flood-4") && resolved("flood-6"); }));
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 3u);
}

// Made-up instances that never answer, announced in one go ahead of a device that answers,
// with the program's 17 resolves at once and the 30-s resolve time-out: the device is listed
// within a few seconds however many made-up instances came before it, not after rounds of
// resolves that each wait out the time-out.
TEST_F(AdhocBrowse, ADeviceAnnouncedAfterSilentInstancesIsListedSoon) {
    ASSERT_EQ(db_adhoc_browse_set_max_sockets(browse, 20), AUD_SUCCESS);  // 3 types, 17 resolves
    start();
    std::size_t first = 0;
    for (const std::size_t silent : {48, 1000}) {
        SCOPED_TRACE(silent);
        const std::string name = "Box-" + std::to_string(silent);
        responder->flood("_netaudio-arc._udp", first, silent, 4500);  // no SRV or TXT behind
        first += silent;
        ASSERT_TRUE(runUntil([&] { return mdnsQuerierStats().cachedRecords >= first; }));
        responder->add(service(name.c_str(), "_netaudio-arc._udp", {"mf=harbrook"}));
        EXPECT_TRUE(runUntil(
            [&] {
                const db_browse_device* device = db_browse_tree_find_device(tree, name.c_str());
                return device != nullptr && device->media.port == 4440;
            },
            10000));
    }
}

// The one place for a resolve is taken by a made-up instance for a turn of 40 s (a fifteenth
// of a 600-s time-out; a loop that runs a twentieth of the time, as a worker short of CPU does,
// makes a 2-s turn as long), when devices are announced with their whole adverts: the cache
// answers their resolves, so they are listed at once, without waiting for the place, and the
// made-up instance keeps the place for its turn. One device, or more than one pass resolves
// from the cache.
class CachedDevicesWhileThePlaceIsTaken : public AdhocBrowse,
                                          public testing::WithParamInterface<int> {};

TEST_P(CachedDevicesWhileThePlaceIsTaken, AreListedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startWithTheOnePlaceTaken());
    // The adverts are all taken in by the querier before the browse runs again, so that one
    // pass finds them all.
    const std::size_t received = mdnsQuerierStats().packetsReceived;
    std::vector<std::string> names;
    for (int n = 0; n < GetParam(); ++n) {
        names.push_back("Box-" + std::to_string(n));
        responder->add(service(names.back().c_str(), "_netaudio-arc._udp", {"mf=harbrook"}));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mdnsExchangeQuiet(*responder, received) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(runUntil([&] {
        return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
            const db_browse_device* device = db_browse_tree_find_device(tree, name.c_str());
            return device != nullptr && device->media.port == 4440;
        });
    }));
    EXPECT_EQ(g_resolveEvents, std::vector<std::string>{"start flood-0"});
}

INSTANTIATE_TEST_SUITE_P(AdhocBrowse, CachedDevicesWhileThePlaceIsTaken, testing::Values(1, 300));

// The worker is held (a pause, a thread not scheduled) for longer than the resolve time-out
// while a resolve is under way: the hold is no time of the resolve, which is dropped only once
// the loop has run for the whole time-out.
TEST_F(AdhocBrowse, AHoldOfTheLoopIsNoTimeOfAResolve) {
    config.resolve_timeout_seconds = 1;
    config.resolve_timeout_microseconds = 0;
    logResolveEvents();
    start();
    responder->flood("_netaudio-arc._udp", 0, 1, 4500);  // no SRV or TXT behind it
    ASSERT_TRUE(runUntil([] { return countEvents("start flood-0") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    runUntil([] { return false; }, 300);
    EXPECT_EQ(countEvents("drop flood-0"), 0u);
    EXPECT_TRUE(runUntil([] { return countEvents("drop flood-0") == 1; }));
}

// Instances that never answer and take turns in the one place for a resolve: each gives its
// place up to the others before any has tried for the whole time-out, and each is still
// dropped, and its PTR record reconfirmed, once it has; the turns they gave up to each other
// do not keep them for ever.
TEST_F(AdhocBrowse, SilentInstancesTakingTurnsAreDroppedAfterTheWholeTimeOut) {
    logResolveEvents();
    config.resolve_timeout_seconds = 1;
    config.resolve_timeout_microseconds = 0;
    ASSERT_EQ(db_adhoc_browse_set_max_sockets(browse, 4), AUD_SUCCESS);  // 3 types, 1 resolve
    start();
    responder->flood("_netaudio-arc._udp", 0, 3, 4500);
    const std::vector<std::string> names{"flood-0", "flood-1", "flood-2"};
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
            return countEvents("drop " + name) == 1;
        });
    }));
    const auto firstDrop =
        std::find_if(g_resolveEvents.begin(), g_resolveEvents.end(),
                     [](const std::string& e) { return e.rfind("drop ", 0) == 0; });
    for (const std::string& name : names)
        EXPECT_NE(std::find(g_resolveEvents.begin(), firstDrop, "turn " + name), firstDrop) << name;
    ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, 0); }));
    g_now += 11000000;  // nobody confirms the records: they go when the wait is over
    mdnsQuerierPoke();
    EXPECT_TRUE(runUntil([&] { return mdnsQuerierStats().cachedRecords == 0; }));
}

// A flood of made-up names, as a responder sends it (a stream of announcements of new
// instances), on the querier's first interface.
class FloodOfNames : public AdhocBrowse {
protected:
    // Configures the querier with small ceilings, so that a flood of a few thousand names
    // overflows them many times, and starts with one place for a resolve.
    void startSmall(std::size_t cacheCeiling) {
        MdnsQuerierSettings settings = loopbackQuerierSettings(*responder, fakeClock);
        settings.cacheCeiling = cacheCeiling;
        settings.resultCeiling = cacheCeiling;
        ASSERT_EQ(mdnsQuerierConfigure(settings), kDNSServiceErr_NoError);
        ASSERT_EQ(db_adhoc_browse_set_max_sockets(browse, 4), AUD_SUCCESS);  // 3 types, 1 resolve
        start();
    }
    // Sends the next `count` made-up names and waits until the querier has taken them in,
    // without running the browse.
    void flood(std::size_t count, const char* type = "_netaudio-arc._udp") {
        g_now += 1000;  // the cache never makes room with records received at the same time
        const std::size_t received = mdnsQuerierStats().packetsReceived;
        responder->flood(type, sent, count, 4500);
        sent += count;
        settle(received);
    }
    // Waits until the querier has taken in what the responder sent, without running the browse.
    void settle(std::size_t received) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!mdnsExchangeQuiet(*responder, received) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool listed(const char* name) {
        const db_browse_device* device = db_browse_tree_find_device(tree, name);
        return device != nullptr && device->media.port == 4440;
    }
    void announce(const char* name) {
        MdnsResponder::Service device =
            service(name, "_netaudio-arc._udp", {"arcp_vers=4.2", "mf=harbrook"});
        device.ttl = 4500;
        g_now += 1000;
        responder->add(device);
    }

    std::size_t sent = 0;
};

// A sustained flood while the worker falls behind (it runs the browse only after every fifth
// piece): the instances waiting to resolve stay within what the querier's cache holds (no
// removal is lost, so none waits for a name that is gone), and a device announced right after
// the flood, while the worker has not yet caught up, is listed.
TEST_F(FloodOfNames, AWorkerThatFallsBehindKeepsABoundedQueueAndListsANewDevice) {
    constexpr std::size_t kCache = 200;
    startSmall(kCache);
    uint32_t most = 0;
    for (int piece = 1; piece <= 102; ++piece) {
        flood(kCache);
        if (piece % 5 != 0) continue;
        for (int step = 0; step < 3; ++step)
            loop.step();
        most = std::max(most, db_adhoc_browse_get_waiting(browse));
    }
    announce("After-Flood");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listed("After-Flood") && std::chrono::steady_clock::now() < end) {
        loop.step();
        most = std::max(most, db_adhoc_browse_get_waiting(browse));
    }
    EXPECT_TRUE(listed("After-Flood"));
    EXPECT_LE(most, kCache);
}

// The browse bounds its own queue too, whatever its DNS-SD library reports: past 4,096
// instances waiting per place for a resolve, the oldest never tried are dropped and counted,
// and a device announced after them is still listed.
TEST_F(FloodOfNames, TheInstancesWaitingToResolveAreBoundedPerPlace) {
    startSmall(10000);
    for (int piece = 0; piece < 10; ++piece) {
        flood(500);
        runUntil([] { return false; }, 20);
    }
    ASSERT_TRUE(runUntil([&] {
        return db_adhoc_browse_get_waiting(browse) + db_adhoc_browse_get_dropped(browse) + 1 ==
               sent;
    }));
    EXPECT_EQ(db_adhoc_browse_get_waiting(browse), 4096u);
    announce("After-Flood");
    EXPECT_TRUE(runUntil([&] { return listed("After-Flood"); }));
}

// A device listed before a flood that overflows the querier's cache twentyfold stays listed
// through it: the cache makes room with made-up names that never resolved, not with the
// records of a device that did.
TEST_F(FloodOfNames, ADeviceListedBeforeAFloodStaysListed) {
    constexpr std::size_t kCache = 200;
    startSmall(kCache);
    announce("Listed-Box");
    ASSERT_TRUE(runUntil([&] { return listed("Listed-Box"); }));
    for (int piece = 0; piece < 20; ++piece) {
        flood(kCache);
        runUntil([] { return false; }, 50);
        ASSERT_TRUE(listed("Listed-Box")) << "after " << sent << " made-up names";
    }
    EXPECT_GT(mdnsQuerierStats().evictedRecords, 10 * kCache);  // the cache did overflow
}

// The names of the instances whose resolve started, in order, as the browse's log says.
std::vector<std::string> g_resolveStarts;

void collectResolveStarts(aud_log*, const char*, uint32_t, const char* text, size_t length) {
    const std::string line(text, length);
    const std::size_t at = line.find("resolve '");
    if (at == std::string::npos || line.find("' initiated") == std::string::npos) return;
    const std::size_t from = at + std::strlen("resolve '");
    g_resolveStarts.push_back(line.substr(from, line.find('\'', from) - from));
}

// A flood that overflows the querier's cache while the worker is starved throughout, its link
// lost and regained meanwhile (the browse stopped and started again, as the worker does), with
// two devices that only announce themselves and answer no query: A, listed before the flood,
// and B, announced during it with made-up names arriving after it. Once the worker runs, A
// resolves first and is listed from the records the cache kept; B, announced again, resolves
// ahead of the made-up names that wait and is listed from the records the cache kept.
TEST_F(FloodOfNames, AfterAStarvingFloodAndALinkLossTheDevicesAreListedFirst) {
    aud_log* log = aud_env_get_log(env);
    log->threshold = AUD_LOG_DEBUG;
    log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_DEBUG;
    log->callback = collectResolveStarts;
    constexpr std::size_t kCache = 200;
    startSmall(kCache);
    const QuerierHold other;  // the program's HTTP-API discovery
    ASSERT_TRUE(other.ok());
    MdnsResponder::Service a = service("Device-A", "_netaudio-arc._udp", {"mf=harbrook"});
    a.answersQueries = false;
    MdnsResponder::Service b = service("Device-B", "_netaudio-arc._udp", {"mf=harbrook"});
    b.host = "boxb";
    b.ttl = 4500;  // its PTR record lives as long as the made-up names'
    b.answersQueries = false;
    g_now += 1000;
    responder->add(a);
    ASSERT_TRUE(runUntil([&] { return listed("Device-A"); }));

    // The worker starves: the browse does not run from here until the flood is over.
    flood(kCache);
    db_adhoc_browse_stop(browse, true);  // the link is lost ...
    ASSERT_EQ(db_adhoc_browse_start_config(browse, &config, 0), AUD_SUCCESS);  // ... and back
    EXPECT_FALSE(listed("Device-A"));
    flood(kCache);
    g_now += 1000;
    const std::size_t received = mdnsQuerierStats().packetsReceived;
    responder->add(b);
    settle(received);
    flood(kCache / 4);  // the flood's tail, before B's resolve starts

    g_resolveStarts.clear();
    EXPECT_TRUE(runUntil([&] { return listed("Device-A"); }));
    ASSERT_FALSE(g_resolveStarts.empty());
    EXPECT_EQ(g_resolveStarts.front(), "Device-A");
    g_now += 5000000;
    responder->add(b);  // announced again, as it is every few seconds
    EXPECT_TRUE(runUntil([&] { return listed("Device-B"); }));
    log->callback = nullptr;
}

// Made-up names announced again every 1.2 s, each time reported again since they never
// resolve, while a device announced once waits with them for the one place for a resolve: the
// device still gets its turn and is listed (before, the names announced again took every turn).
TEST_F(FloodOfNames, NamesAnnouncedAgainDoNotKeepANewDeviceFromItsTurn) {
    startSmall(200);
    flood(6);
    announce("After-Flood");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    auto repeat = std::chrono::steady_clock::now();
    while (!listed("After-Flood") && std::chrono::steady_clock::now() < end) {
        if (std::chrono::steady_clock::now() >= repeat) {
            g_now += 1200000;
            responder->flood("_netaudio-arc._udp", 0, 6, 4500);
            repeat += std::chrono::milliseconds(1200);
        }
        loop.step();
    }
    EXPECT_TRUE(listed("After-Flood"));
}

// A ConMon device announced once with its whole advert (PTR, SRV, TXT and address records) in
// the middle of made-up ConMon names nobody answers, more than the cache holds, while the one
// place for a resolve is taken: sent once in one burst, names older and newer than it; or a
// stream of names each sent again every 2.5 minutes, the device announced at the end of the
// first round, sent at once. Its records are in the cache, so its resolve is answered at once and
// waits behind none of the names, whose resolves each wait for the network's answer for a
// turn. Before, it waited for all the names of one side: after the burst for minutes, in the
// stream until the cache had pushed out the names older than it.
struct AmidNames {
    const char* flood;
    std::size_t before;     // names sent before the advert
    std::size_t after;      // names sent at once after it
    std::size_t perSecond;  // then names sent a second, over all the names in turn
};

constexpr std::size_t kAmidCache = 200;
constexpr std::size_t kStreamNames = kAmidCache * 3 / 2;

class ADeviceAnnouncedOnce : public FloodOfNames, public testing::WithParamInterface<AmidNames> {};

TEST_P(ADeviceAnnouncedOnce, AmidNamesNotRepeatedFastIsListedSoon) {
    constexpr char kType[] = "_netaudio-cmc._udp";
    const AmidNames& c = GetParam();
    startSmall(kAmidCache);
    // In pieces received one after the other, so that the cache makes room with the oldest.
    const auto floodInPieces = [&](std::size_t count) {
        for (std::size_t piece = 0; piece < count; piece += 5)
            flood(std::min<std::size_t>(5, count - piece), kType);
    };
    floodInPieces(c.before);
    // The place for a resolve is taken by a made-up name.
    ASSERT_TRUE(runUntil([&] { return db_adhoc_browse_get_waiting(browse) != 0; }));
    MdnsResponder::Service device =
        service("Cmc-Box", kType, {"id=0011223344556677", "process=3", "mf=harbrook"});
    device.ttl = 4500;
    device.answersQueries = false;
    g_now += 1000;
    responder->add(device);
    const auto advertised = std::chrono::steady_clock::now();
    floodInPieces(c.after);
    const auto listed = [&] {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - advertised);
        const std::size_t due =
            c.before + c.after + c.perSecond * static_cast<std::size_t>(elapsed.count()) / 1000;
        for (; sent < due; ++sent) {
            g_now += 1000;
            responder->flood(kType, sent % kStreamNames, 1, 4500);
        }
        const db_browse_device* found = db_browse_tree_find_device(tree, "Cmc-Box");
        return found != nullptr && found->conmon.process_id == 3;
    };
    // Within a few turns of the place, on a loaded machine too.
    EXPECT_TRUE(runUntil(listed, 25000));
    EXPECT_GT(mdnsQuerierStats().evictedRecords, 0u);  // the names went beyond the cache
}

INSTANTIATE_TEST_SUITE_P(
    FloodOfNames, ADeviceAnnouncedOnce,
    testing::Values(AmidNames{"OneOffBurst", kAmidCache * 3 / 4, kAmidCache * 3 / 4, 0},
                    AmidNames{"StreamRepeatedEveryTwoAndAHalfMinutes", kStreamNames - 5, 5,
                              kStreamNames / 150}),
    [](const testing::TestParamInfo<AmidNames>& info) { return std::string(info.param.flood); });

// A device listed before, behind made-up names older and newer than it, whose link is lost
// twice while the worker is starved: the second loss comes after its advert was taken again
// and its resolve started, before the answer was taken. It is still remembered as listed
// and resolves first once the worker runs, not in its arrival order among the names.
TEST_F(FloodOfNames, ADeviceListedBeforeIsRememberedThroughTwoLinkLosses) {
    aud_log* log = aud_env_get_log(env);
    log->threshold = AUD_LOG_DEBUG;
    log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_DEBUG;
    log->callback = collectResolveStarts;
    startSmall(200);
    const QuerierHold other;  // the program's HTTP-API discovery
    ASSERT_TRUE(other.ok());
    flood(50);
    announce("Listed-Box");
    ASSERT_TRUE(runUntil([&] { return listed("Listed-Box"); }));
    flood(50);
    const auto started = [] {
        return std::find(g_resolveStarts.begin(), g_resolveStarts.end(), "Listed-Box") !=
               g_resolveStarts.end();
    };
    db_adhoc_browse_stop(browse, true);  // the link is lost ...
    ASSERT_EQ(db_adhoc_browse_start_config(browse, &config, 0), AUD_SUCCESS);  // ... and back
    g_resolveStarts.clear();
    ASSERT_TRUE(runUntil(started));  // the answer is taken in a later pass than the start
    ASSERT_FALSE(listed("Listed-Box"));
    db_adhoc_browse_stop(browse, true);  // lost again
    ASSERT_EQ(db_adhoc_browse_start_config(browse, &config, 0), AUD_SUCCESS);
    g_resolveStarts.clear();
    EXPECT_TRUE(runUntil([&] { return listed("Listed-Box"); }));
    ASSERT_FALSE(g_resolveStarts.empty());
    EXPECT_EQ(g_resolveStarts.front(), "Listed-Box");
    log->callback = nullptr;
}

TEST_F(AdhocBrowse, MaximumSocketsAndStates) {
    EXPECT_EQ(db_adhoc_browse_set_max_sockets(browse, 3),
              AUD_ERR_INVALIDPARAMETER);  // 3 types need 4
    EXPECT_EQ(db_adhoc_browse_set_max_sockets(browse, 19), AUD_SUCCESS);
    start();
    EXPECT_EQ(db_adhoc_browse_set_max_sockets(browse, 19), AUD_SUCCESS);  // unchanged
    EXPECT_EQ(db_adhoc_browse_set_max_sockets(browse, 20), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(db_adhoc_browse_start_config(browse, &config, 0), AUD_ERR_INVALIDSTATE);
    db_adhoc_browse_stop(browse, true);
    EXPECT_EQ(db_adhoc_browse_get_state(browse), DB_ADHOC_STOPPED);
    db_adhoc_browse* none = nullptr;
    EXPECT_EQ(db_adhoc_browse_new(env, 0xC0, tree, &none), AUD_ERR_INVALIDPARAMETER);
}

TEST_F(AdhocBrowse, ReconfirmingADeviceRemovesTheAdvertsNobodyConfirms) {
    responder->add(service("Stale-Box", "_netaudio-arc._udp", {"mf=harbrook"}), false);
    responder->add(service("Stale-Box", "_netaudio-cmc._udp", {"process=1"}), false);
    start();
    ASSERT_TRUE(runUntil([&] {
        const db_browse_device* device = db_browse_tree_find_device(tree, "Stale-Box");
        return device != nullptr && device->kinds == 0x05;
    }));
    // No answer may still be on its way: one arriving after the reconfirmation would confirm
    // the records again.
    ASSERT_TRUE(runUntil([&] { return mdnsExchangeQuiet(*responder, 0); }));
    responder->remove("Stale-Box", "_netaudio-arc._udp", true);  // gone without goodbyes
    responder->remove("Stale-Box", "_netaudio-cmc._udp", true);
    ASSERT_EQ(db_adhoc_browse_reconfirm_device(
                  browse, db_browse_tree_find_device(tree, "Stale-Box"), 0, false),
              AUD_SUCCESS);
    runUntil([] { return false; }, 200);  // the reconfirmation queries go unanswered
    g_now += 11000000;
    mdnsQuerierPoke();
    EXPECT_TRUE(runUntil([&] { return db_browse_tree_find_device(tree, "Stale-Box") == nullptr; }));
}

// A device this host advertises only on its loopback interface is found and kept in the slot
// "other", whether the network's interface is known or not yet (the loopback interface never
// becomes a network's). The querier runs on the system's interfaces and the mDNS group, so the
// test runs in a network namespace of its own (root only).
TEST_F(AdhocBrowse, ADeviceAdvertisedOnlyOnLoopbackIsFoundInTheSlotOther) {
    NetworkNamespace space;
    const std::string why = space.make();
    if (!why.empty()) GTEST_SKIP() << why;
    mdnsQuerierReset();
    ASSERT_TRUE(space.inside([&] {
        const auto local = MdnsResponder::onLoopbackGroup();
        ASSERT_TRUE(local->ok());
        local->add(service("Local-Box", "_netaudio-arc._udp", {"arcp_vers=4.2", "mf=harbrook"}),
                   false);
        for (const uint32_t index : {if_nametoindex("v0"), 0u}) {
            SCOPED_TRACE(index);
            db_browse_network_config inside{};
            db_browse_network_config_init(&inside);
            inside.interface_indexes[0] = index;
            db_browse_tree* found_tree = db_browse_tree_new(&inside, 0x05);
            db_adhoc_browse* adhoc = nullptr;
            ASSERT_EQ(db_adhoc_browse_new(env, 0x05, found_tree, &adhoc), AUD_SUCCESS);
            ASSERT_EQ(db_adhoc_browse_start_config(adhoc, &inside, 0), AUD_SUCCESS);
            const db_browse_device* device = nullptr;
            EXPECT_TRUE(runUntil(
                [&] {
                    device = db_browse_tree_find_device(found_tree, "Local-Box");
                    return device != nullptr && device->media.port == 4440;
                },
                20000));
            if (device != nullptr) {
                EXPECT_EQ(device->network_kinds[DB_BROWSE_SLOT_OTHER], 0x01u);
                EXPECT_EQ(device->network_kinds[0], 0u);
            }
            db_adhoc_browse_delete(adhoc);
            db_browse_tree_delete(found_tree);
        }
    }));
}

// The one-shot query goes out on the network's interface, built for the types of each call.
// It is sent to the mDNS group, so it runs in a network namespace of its own (root only).
TEST_F(AdhocBrowse, TheOneShotQueryIsBuiltForTheTypesOfEachCall) {
    NetworkNamespace space;
    const std::string why = space.make();
    if (!why.empty()) GTEST_SKIP() << why;
    std::vector<std::string> received;
    ASSERT_TRUE(space.inside([&] {
        const uint32_t index = if_nametoindex("v0");
        const int listener = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(5353);
        ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
        ip_mreqn membership{};
        membership.imr_multiaddr.s_addr = htonl(0xE00000FB);
        membership.imr_ifindex = static_cast<int>(index);
        ::setsockopt(listener, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
        db_browse_network_config inside = config;
        inside.interface_indexes[0] = index;
        db_adhoc_browse* sender = nullptr;
        if (db_adhoc_browse_new(env, 0x05, tree, &sender) != AUD_SUCCESS) return;
        // Only the network values matter for the query; the browse is never started.
        ASSERT_EQ(db_adhoc_browse_start_config(sender, &inside, 60), AUD_SUCCESS);
        for (const uint32_t types : {0x04u, 0x01u, 0u}) {
            EXPECT_EQ(db_adhoc_browse_send_query(sender, types), AUD_SUCCESS);
            pollfd watched{listener, POLLIN, 0};
            char data[512];
            if (::poll(&watched, 1, 1000) > 0) {
                const ssize_t got = ::recv(listener, data, sizeof data, 0);
                received.emplace_back(data, static_cast<size_t>(got > 0 ? got : 0));
            }
        }
        EXPECT_EQ(db_adhoc_browse_send_query(sender, 0x02), AUD_ERR_INVALIDPARAMETER);
        db_adhoc_browse_delete(sender);
        ::close(listener);
    }));
    const std::string header1 = std::string("\0\0\0\0\0\1\0\0\0\0\0\0", 12);
    const std::string ptrIn = std::string("\5local\0\0\14\0\1", 11);
    const std::string cmc = "\15_netaudio-cmc\4_udp" + ptrIn;
    const std::string arc = "\15_netaudio-arc\4_udp" + ptrIn;
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], header1 + cmc);
    EXPECT_EQ(received[1], header1 + arc);
    EXPECT_EQ(received[2], std::string("\0\0\0\0\0\2\0\0\0\0\0\0", 12) + arc + cmc);
}

}  // namespace

// The Dante worker thread against the stand-in ConMon service with simulated Harbrook devices
// and the stand-in configuration manager: start-up, request round trips, pausing, an interface
// change, stopping with requests queued and in flight, and the ConMon service going away and
// coming back under a running worker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_ipc.h"
#include "dante/domain/dante_domain_handler.h"
#include "dante/runtime/aud_platform.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/dns/scripted_dns_server.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/mdns/mdns_loopback.h"
#include "peers/tls/test_pki.h"
#include "tests/worker/worker_test_support.h"
#include "worker/dante_browse.h"
#include "worker/dante_services.h"

namespace {

using namespace std::chrono_literals;
using workertest::eventually;
using Status = DanteWorker::ServiceStatus;

constexpr int kTimeoutCode = 7;

// What the request callbacks received, by request number; callbacks run on the worker.
class Replies {
public:
    DeviceMessageCallback callbackFor(int number) {
        return [this, number](const std::wstring&, int, const HBMsgPacket& packet) {
            std::lock_guard lock(mutex_);
            codes_[number].push_back(packet.length() > 2 ? packet.at(2) : -1);
        };
    }
    std::size_t calls(int number) const {
        std::lock_guard lock(mutex_);
        const auto found = codes_.find(number);
        return found == codes_.end() ? 0 : found->second.size();
    }
    int code(int number) const {
        std::lock_guard lock(mutex_);
        const auto found = codes_.find(number);
        return found == codes_.end() || found->second.empty() ? -1 : found->second.front();
    }

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<int>> codes_;
};

class WorkerTest : public workertest::PeeredWorkerTest {
protected:
    void TearDown() override {
        services.reset();
        devices.clear();
        PeeredWorkerTest::TearDown();
    }

    DanteServices::Settings settings() {
        DanteServices::Settings made = peerSettings();
        made.link.connectTimeout = linkConnectTimeout;
        made.link.replyTimeout = linkReplyTimeout;
        made.link.registrationTimeout = 1000ms;
        made.link.serviceKeepAlive = 100ms;
        made.link.serviceTimeout = 500ms;
        made.link.requestTimeout = 300ms;
        made.worker.reconnectInterval = 100ms;
        return made;
    }

    void startServices(const std::function<void(DanteWorker&)>& prepare = {}) {
        services = std::make_unique<DanteServices>(settings());
        if (prepare) prepare(services->worker());
        ASSERT_TRUE(services->start());
    }

    SimulatedDevice& addDevice(const wchar_t* name) {
        SimulatedDevice::Config config;
        config.name = name;
        devices.push_back(std::make_unique<SimulatedDevice>(service, config));
        return *devices.back();
    }

    // Queues a GetVersion request to the device; its reply goes to replies under `number`.
    void queue(const SimulatedDevice& device, int number, int kind = GetVersionId) {
        DeviceRequest request;
        request.kind = kind;
        request.identity = device.identity();
        request.callback = replies.callbackFor(number);
        ASSERT_TRUE(g_danteApi.load()->queueRequest(std::move(request)));
    }

    // Subscribed from the test thread: the library calls are handed to the worker.
    void subscribe(const SimulatedDevice& device) {
        ASSERT_TRUE(services->link().subscribeDevice(device.identity()));
    }

    // Brings the worker into its wait for a CONNECT the service never answers: the service
    // hangs, the link gives it up, and the worker's next attempt to connect waits.
    void hangTheServiceDuringAReconnect() {
        service.setSilent(true);
        ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Lost; }));
        const std::size_t connects = service.count(CONMON_IPC_OPCODE_CONNECT);
        ASSERT_TRUE(
            eventually([&] { return service.count(CONMON_IPC_OPCODE_CONNECT) > connects; }));
    }

    std::chrono::milliseconds linkConnectTimeout = 500ms;
    std::chrono::milliseconds linkReplyTimeout = 7000ms;
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    Replies replies;
};

TEST_F(WorkerTest, StartsConnectedAndAnswersRequestsInOrder) {
    SimulatedDevice& first = addDevice(L"sim-one");
    SimulatedDevice& second = addDevice(L"sim-two");
    startServices();
    EXPECT_TRUE(worker().isRunning());
    EXPECT_TRUE(worker().isConnected());
    EXPECT_EQ(worker().serviceStatus(), Status::Connected);
    EXPECT_EQ(g_danteApi.load(), &services->api());
    subscribe(first);
    subscribe(second);
    EXPECT_TRUE(services->link().isDeviceSubscribed(first.identity()));

    for (int i = 0; i < 6; ++i)
        queue(i % 2 == 0 ? first : second, i);
    ASSERT_TRUE(eventually([&] { return replies.calls(5) == 1; }));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(replies.calls(i), 1U) << i;
        EXPECT_EQ(replies.code(i), 0) << i;
    }
    EXPECT_EQ(first.receivedCount(GetVersionId), 3U);
    EXPECT_EQ(second.receivedCount(GetVersionId), 3U);
}

TEST_F(WorkerTest, AdapterTableFollowsTheManager) {
    startServices();
    const AdapterTable table = worker().adapterTable();
    ASSERT_EQ(table.size(), 3U);
    EXPECT_EQ(table.entries()[0].friendlyName, L"eth-a");
    EXPECT_EQ(table.entries()[0].ipv4Index, 2U);
    EXPECT_EQ(table.entries()[1].friendlyName, L"eth-b");
    EXPECT_EQ(table.entries()[2].friendlyName, L"None");
    EXPECT_EQ(worker().primaryInterface(), L"eth-a");
    EXPECT_EQ(worker().secondaryInterface(), L"");
    EXPECT_TRUE(worker().hasPrimaryInterface());
    EXPECT_FALSE(worker().hasSecondaryInterface());
}

// What the worker asked of the browse, in order: "start:<indexes>", "stop", "remove".
class BrowseLog {
public:
    BrowseHooks hooks() {
        BrowseHooks made;
        made.start = [this](dapi_handle*, const BrowseNetworks& networks) {
            std::string entry = "start:";
            for (const std::uint32_t index : networks.interfaceIndexes)
                entry += std::to_string(index) + ",";
            add(entry);
            return AUD_SUCCESS;
        };
        made.stop = [this] { add("stop"); };
        made.remove = [this] { add("remove"); };
        return made;
    }
    std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// An interface switch waits for the configuration manager (10 s for the request, then again
// after a restart); the worker's stop meanwhile ends those waits, so the exit joins at once.
TEST_F(WorkerTest, AStopDuringASwitchToASilentManagerEndsTheWorkerAtOnce) {
    startServices();
    const int before = manager.setConfigs();
    manager.with([](CmmStandIn& m) { m.setSilent(true); });
    services->worker().setInterfaces(L"eth-b", L"", true);
    ASSERT_TRUE(eventually([&] { return manager.setConfigs() > before; }));
    const auto started = std::chrono::steady_clock::now();
    services->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(WorkerTest, BrowseFollowsTheSelectedInterfacesAndTheService) {
    BrowseLog browse;
    startServices([&](DanteWorker& worker) { worker.setBrowseHooks(browse.hooks()); });
    using Log = std::vector<std::string>;
    EXPECT_EQ(browse.entries(), (Log{"start:2,"}));  // eth-a

    worker().setInterfaces(L"eth-b", L"", true);
    ASSERT_TRUE(eventually([&] { return browse.entries().size() == 3; }));
    EXPECT_EQ(browse.entries(), (Log{"start:2,", "stop", "start:3,"}));

    service.shutDown();
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Lost; }));
    ASSERT_TRUE(service.restart());
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Connected; }));
    EXPECT_EQ(browse.entries(), (Log{"start:2,", "stop", "start:3,", "stop", "start:3,"}));
    services.reset();
    EXPECT_EQ(browse.entries().back(), "remove");
}

// The Dante browse behind the worker's hooks: made and started by the worker on its networks,
// its change reports reach the worker, and the worker deletes it at the end. The multicast
// DNS querier talks to the loopback responder, whose first interface stands for eth-a.
TEST_F(WorkerTest, TheDanteBrowseFindsDevicesForTheWorker) {
    auto responder = makeLoopbackResponder();
    ASSERT_TRUE(responder->ok());
    MdnsQuerierSettings querier = loopbackQuerierSettings(*responder);
    querier.interfaces = {{2, loopbackAddress(2)}, {3, loopbackAddress(3)}};
    ASSERT_EQ(mdnsQuerierConfigure(querier), kDNSServiceErr_NoError);
    MdnsResponder::Service advert;
    advert.instance = "sim-box";
    advert.type = "_netaudio-cmc._udp";
    advert.host = "simbox";
    advert.port = 8800;
    advert.txt = {"id=0001020304050607", "process=1"};
    advert.address = loopbackAddress(9);
    responder->add(advert, false);

    std::unique_ptr<DanteBrowse> browse;
    startServices([&](DanteWorker& worker) {
        browse = std::make_unique<DanteBrowse>(worker);
        worker.setBrowseHooks(browse->hooks());
    });
    connectResponder(*responder);
    EXPECT_TRUE(eventually([&] { return worker().browseChanged.load(); }));
    services.reset();  // the worker deletes the browse on its way out
    EXPECT_EQ(browse->browse(), nullptr);
    mdnsQuerierReset();
}

std::atomic<int64_t> g_querierNow{9000000000};
int64_t querierClock() {
    return g_querierNow.load();
}

// The worker's ConMon link lost while its thread is held (as a flood starves it), a flood of
// made-up ConMon names that overflows the querier's cache meanwhile, then the link back: the
// device listed before (A) and a device announced during the flood (B, announced again after
// it), neither answering queries, are listed again soon, ahead of the made-up names.
TEST_F(WorkerTest, AfterAStarvingFloodAndALinkLossTheDevicesAreListedAgain) {
    auto responder = makeLoopbackResponder();
    ASSERT_TRUE(responder->ok());
    MdnsQuerierSettings querier = loopbackQuerierSettings(*responder, querierClock);
    querier.interfaces = {{2, loopbackAddress(2)}, {3, loopbackAddress(3)}};
    querier.cacheCeiling = 2000;
    querier.resultCeiling = 2000;
    ASSERT_EQ(mdnsQuerierConfigure(querier), kDNSServiceErr_NoError);
    auto other = std::make_unique<QuerierHold>();  // the program's HTTP-API discovery
    ASSERT_TRUE(other->ok());
    const auto device = [](const char* name, const char* host) {
        MdnsResponder::Service advert;
        advert.instance = name;
        advert.type = "_netaudio-cmc._udp";
        advert.host = host;
        advert.port = 8800;
        advert.txt = {"id=0001020304050607", "process=1"};
        advert.address = loopbackAddress(9);
        advert.ttl = 4500;
        advert.answersQueries = false;
        return advert;
    };
    // Sends `names` more made-up names, or an advert, and waits until the querier has them.
    std::size_t sent = 0;
    const auto arrive = [&](const std::function<void()>& send) {
        g_querierNow += 1000;  // the cache never makes room with records of the same instant
        const std::size_t received = mdnsQuerierStats().packetsReceived;
        send();
        return eventually([&] { return mdnsExchangeQuiet(*responder, received); });
    };
    const auto flood = [&](std::size_t names) {
        return arrive([&] {
            responder->flood("_netaudio-cmc._udp", sent, names, 4500);
            sent += names;
        });
    };

    std::unique_ptr<DanteBrowse> browse;
    startServices([&](DanteWorker& worker) {
        browse = std::make_unique<DanteBrowse>(worker);
        worker.setBrowseHooks(browse->hooks());
    });
    connectResponder(*responder);
    const auto listed = [&](const char* name) {
        if (!worker().pause()) return false;
        const db_browse_device* found =
            db_browse_tree_find_device(db_browse_get_tree(browse->browse()), name);
        const bool conmon = found != nullptr && (found->kinds & DB_BROWSE_TYPE_CONMON_DEVICE) != 0;
        worker().resume();
        return conmon;
    };
    ASSERT_TRUE(arrive([&] { responder->add(device("Device-A", "devicea")); }));
    ASSERT_TRUE(eventually([&] { return listed("Device-A"); }));

    service.shutDown();
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Lost; }));
    ASSERT_TRUE(eventually([&] { return worker().pause(); }));  // starved from here
    ASSERT_TRUE(flood(2000));
    ASSERT_TRUE(flood(2000));
    ASSERT_TRUE(arrive([&] { responder->add(device("Device-B", "deviceb")); }));
    ASSERT_TRUE(flood(500));  // the flood's tail
    ASSERT_TRUE(service.restart());
    worker().resume();

    EXPECT_TRUE(eventually([&] { return listed("Device-A"); }, 20s));
    g_querierNow += 5000000;
    responder->add(device("Device-B", "deviceb"));  // announced again, as every few seconds
    EXPECT_TRUE(eventually([&] { return listed("Device-B"); }, 20s));
    services.reset();
    other.reset();
    mdnsQuerierReset();
}

// The managed-domain path of a running worker against the Domain Manager test server: the
// login dialog's steps (each with the worker paused) find the server by DNS, log in, select a
// domain and log out, while the worker drives the Domain Manager client.
TEST_F(WorkerTest, ManagedDomainPathAgainstTheDomainManagerTestServer) {
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    const TestPki::Files& files = pki.server(TestPki::Server::kTrusted);
    DdmStandIn server(files.certificate, files.key);
    ASSERT_TRUE(server.ok());
    ScriptedDnsServer dns("localhost.", server.httpsPort());
    ASSERT_TRUE(dns.ok());

    DanteServices::Settings made = settings();
    made.worker.domainManagerTrust = pki.settings();
    ddm_discovery_settings discovery;
    aud_sockaddr_from_text(&discovery.server, AUD_AF_INET, "127.0.0.1", dns.port());
    made.worker.domainManagerDiscovery = discovery;
    services = std::make_unique<DanteServices>(made);
    ASSERT_TRUE(services->start());
    DomainManagerLink& link = worker().domainManager();
    // Reads the handler's state with the worker paused.
    const auto state = [&] {
        if (!worker().pause()) return DANTE_DOMAIN_HANDLER_STATE_DISABLED;
        const dante_domain_handler_state now =
            dante_domain_handler_get_state(dapi_get_domain_handler(worker().root()));
        worker().resume();
        return now;
    };

    ASSERT_TRUE(worker().pause());
    ASSERT_EQ(link.startDiscovery(1), AUD_SUCCESS);
    worker().resume();
    ASSERT_TRUE(eventually([&] { return link.serverAddress() == "localhost"; }));
    EXPECT_EQ(link.serverPort(), server.httpsPort());

    ASSERT_TRUE(worker().pause());
    ASSERT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_SUCCESS);
    worker().resume();
    ASSERT_TRUE(eventually([&] { return state() == DANTE_DOMAIN_HANDLER_STATE_CONNECTED; }));
    EXPECT_FALSE(link.errorFlag);

    ASSERT_TRUE(worker().pause());
    EXPECT_EQ(link.setCurrentDomain(1), AUD_SUCCESS);
    EXPECT_EQ(link.getCurrentDomainIndex(), 1U);
    link.ddmChanged = false;
    EXPECT_EQ(link.disconnectDomainManager(), AUD_SUCCESS);
    EXPECT_TRUE(link.ddmChanged);  // the handler leaves the session in the call
    worker().resume();
    EXPECT_EQ(state(), DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED);
    EXPECT_TRUE(worker().isConnected());  // the ConMon link never noticed
}

TEST_F(WorkerTest, HttpDiscoveryStartsStepsEachTurnAndEnds) {
    std::atomic<int> starts{0};
    std::atomic<int> steps{0};
    std::atomic<int> exits{0};
    startServices([&](DanteWorker& worker) {
        worker.setHttpDiscoveryHooks(
            {[&](dapi_handle*) { ++starts; }, [&] { ++steps; }, [&] { ++exits; }});
    });
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(eventually([&] { return steps >= 3; }));
    services->stop();
    EXPECT_EQ(exits, 1);
}

TEST_F(WorkerTest, WithoutAManagerStartsAndServesRequests) {
    manager.with([](CmmStandIn& m) { m.setSilent(true); });
    SimulatedDevice& device = addDevice(L"sim-one");
    DanteServices::Settings made = settings();
    made.worker.configurationManager.connectTimeout = 200ms;
    services = std::make_unique<DanteServices>(std::move(made));
    ASSERT_TRUE(services->start());
    // A first connection that runs out of time on a loaded machine is tried again.
    EXPECT_TRUE(eventually([&] { return worker().isConnected(); }));
    EXPECT_EQ(worker().adapterTable().size(), 1U);
    subscribe(device);
    EXPECT_FALSE(worker().hasPrimaryInterface());
    queue(device, 1);
    EXPECT_TRUE(eventually([&] { return replies.code(1) == 0; }));
}

TEST_F(WorkerTest, PauseIsAcknowledgedAndHoldsRequestsUntilResumed) {
    SimulatedDevice& device = addDevice(L"sim-one");
    startServices();
    subscribe(device);
    ASSERT_TRUE(worker().pause());
    EXPECT_TRUE(worker().isPaused());
    queue(device, 1);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(device.receivedCount(GetVersionId), 0U);
    EXPECT_EQ(replies.calls(1), 0U);
    worker().resume();
    EXPECT_TRUE(eventually([&] { return replies.code(1) == 0; }));
    EXPECT_FALSE(worker().isPaused());
}

// A worker that the test holds inside a discovery step (hold, then wait for held) until it
// lets go; `steps` counts the worker's turns.
class HeldWorkerTest : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        startServices([this](DanteWorker& worker) {
            worker.setHttpDiscoveryHooks({{},
                                          [this] {
                                              ++steps;
                                              if (!hold) return;
                                              held = true;
                                              // Bounded: the test lets go long before.
                                              eventually([this] { return !hold; }, 30s);
                                              held = false;
                                          },
                                          {}});
        });
    }
    void TearDown() override {
        hold = false;
        services.reset();  // the hook's flags go with this fixture
        WorkerTest::TearDown();
    }
    void holdWorker() {
        hold = true;
        ASSERT_TRUE(eventually([this] { return held.load(); }));
    }

    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    std::atomic<int> steps{0};
};

// A pause that runs out of time while the worker is held elsewhere is withdrawn: once free, the
// worker turns again.
TEST_F(HeldWorkerTest, APauseThatTimesOutIsWithdrawnAndTheWorkerGoesOn) {
    holdWorker();
    EXPECT_FALSE(worker().pause(50ms));
    hold = false;
    const int before = steps;
    EXPECT_TRUE(eventually([&] { return steps > before + 2; }));
    EXPECT_FALSE(worker().isPaused());
    // And a later pause works as before.
    ASSERT_TRUE(worker().pause());
    worker().resume();
}

// Work that needs the worker out of the library does not run beside a worker that did not
// pause in time, and runs at once for a caller that already holds it.
TEST_F(HeldWorkerTest, WorkWaitingForAPauseDoesNotRunBesideAWorkerThatGoesOn) {
    holdWorker();
    bool ran = false;
    EXPECT_EQ(whileWorkerPaused(worker(), [&] { return ran = true; }), std::nullopt);
    EXPECT_FALSE(ran);
    EXPECT_EQ(whileWorkerPaused(
                  worker(), [&] { return ran = true; }, true),
              true);
    hold = false;
    EXPECT_EQ(whileWorkerPaused(worker(), [] { return 7; }), 7);
    EXPECT_FALSE(worker().isPaused());
}

// A worker stalled inside its turn after its library step (here in the HTTP-API discovery's step;
// a starved core, the program stopped and continued, a debugger) longer than the reply time-out,
// while a request is in flight and the device's reply comes during the stall: the stall is no
// silence of the device's, so the reply is taken and the request goes once.
class StalledTurnTest : public WorkerTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        linkReplyTimeout = 2000ms;
        WorkerTest::SetUp();
        device = &addDevice(L"sim-late");
        device->scriptFault(SimulatedDevice::Fault::late());
        startServices([this](DanteWorker& worker) {
            worker.setHttpDiscoveryHooks({{},
                                          [this] {
                                              // The request went out, reached the device and waits
                                              // for its reply.
                                              if (!stallArmed || device->lateReplies() == 0) return;
                                              stallArmed = false;
                                              device->releaseLateReplies();
                                              std::this_thread::sleep_for(
                                                  std::chrono::milliseconds(GetParam()));
                                              stalled = true;
                                          },
                                          {}});
        });
        subscribe(*device);
    }
    void TearDown() override {
        services.reset();  // the hook's flags go with this fixture
        WorkerTest::TearDown();
    }

    SimulatedDevice* device = nullptr;
    std::atomic<bool> stallArmed{true};
    std::atomic<bool> stalled{false};
};

TEST_P(StalledTurnTest, TheReplyThatCameDuringTheStallIsTakenAndTheRequestGoesOnce) {
    queue(*device, 1);
    ASSERT_TRUE(eventually([&] { return replies.calls(1) == 1; }));
    EXPECT_TRUE(stalled);
    EXPECT_EQ(replies.code(1), 0);
    // Past another reply time-out: nothing was sent again meanwhile.
    std::this_thread::sleep_for(linkReplyTimeout + 200ms);
    EXPECT_EQ(device->receivedCount(GetVersionId), 1U);
    EXPECT_EQ(replies.calls(1), 1U);
}

// 1.3 and 3.5 reply time-outs: the stalls of 9 and 25 s against the program's 7 s, scaled.
INSTANTIATE_TEST_SUITE_P(Stalls, StalledTurnTest, ::testing::Values(2600, 7000));

// Pauses nest: a read of the browse while a dialog holds the worker does not let it go.
TEST_F(WorkerTest, NestedPausesHoldTheWorkerUntilTheLastResume) {
    std::atomic<int> steps{0};
    startServices([&](DanteWorker& worker) {
        worker.setHttpDiscoveryHooks({{}, [&] { ++steps; }, {}});
    });
    ASSERT_TRUE(worker().pause());
    ASSERT_TRUE(worker().pause());
    worker().resume();
    EXPECT_TRUE(worker().isPaused());
    worker().resume();
    const int before = steps;
    EXPECT_TRUE(eventually([&] { return steps > before + 2; }));
    EXPECT_FALSE(worker().isPaused());
    services->stop();
}

TEST_F(WorkerTest, InterfaceChangeDropsRequestsSwitchesAndReconnects) {
    SimulatedDevice& device = addDevice(L"sim-one");
    device.scriptFault(SimulatedDevice::Fault::noReply(1));
    startServices();
    subscribe(device);
    ASSERT_TRUE(worker().pause());
    queue(device, 1);  // in flight when the change comes
    queue(device, 2);  // queued
    worker().resume();
    ASSERT_TRUE(eventually([&] { return device.receivedCount(GetVersionId) == 1; }));

    worker().setInterfaces(L"eth-b", L"None", true);
    ASSERT_TRUE(eventually([&] { return replies.calls(1) == 1 && replies.calls(2) == 1; }));
    EXPECT_EQ(replies.code(1), kTimeoutCode);
    EXPECT_EQ(replies.code(2), kTimeoutCode);
    ASSERT_TRUE(eventually([&] { return manager.setConfigs() == 1 && worker().isConnected(); }));
    // The table's selection is the manager's new configuration.
    EXPECT_EQ(worker().primaryInterface(), L"eth-b");
    EXPECT_TRUE(worker().hasPrimaryInterface());
    const cmm_set_config_request sent = manager.lastSetConfig();
    ASSERT_EQ(sent.config.count, 2);
    EXPECT_EQ(sent.config.entries[0].mac[5], 2);  // eth-b
    EXPECT_FALSE(cmm_interface_is_set(&sent.config.entries[1]));

    subscribe(device);
    queue(device, 3);
    EXPECT_TRUE(eventually([&] { return replies.code(3) == 0; }));
}

TEST_F(WorkerTest, UnknownInterfaceLeavesTheManagerAlone) {
    startServices();
    const int before = manager.setConfigs();
    worker().setInterfaces(L"eth-z", L"", true);
    ASSERT_TRUE(eventually([&] { return worker().isConnected() && worker().isRunning(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(manager.setConfigs(), before);
}

TEST_F(WorkerTest, StopEndsEveryRequestOnceAndSetsExited) {
    SimulatedDevice& silent = addDevice(L"sim-silent");
    silent.scriptFault(SimulatedDevice::Fault::noReply(100));
    startServices();
    subscribe(silent);
    constexpr int kRequests = 20;
    for (int i = 0; i < kRequests; ++i)
        queue(silent, i);
    ASSERT_TRUE(eventually([&] { return silent.receivedCount(GetVersionId) >= 1; }));
    services->stop();
    EXPECT_TRUE(worker().hasExited());
    EXPECT_FALSE(worker().isRunning());
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(replies.calls(i), 1U) << i;
        EXPECT_EQ(replies.code(i), kTimeoutCode) << i;
    }
}

// Work under a pause on another thread while the worker is stopped: the browse and the Domain
// Manager client (the root handle's domain handler) it reads stay in place until it is done,
// and work after the stop finds them gone.
TEST_F(WorkerTest, AStopFreesWhatWorkUnderAPauseReadsOnlyAfterIt) {
    std::unique_ptr<DanteBrowse> browse;
    startServices([&](DanteWorker& worker) {
        browse = std::make_unique<DanteBrowse>(worker);
        worker.setBrowseHooks(browse->hooks());
    });
    ASSERT_TRUE(eventually([&] { return worker().isConnected(); }));
    std::atomic<bool> working{false};
    const auto read = [&] {
        const DomainManagerClient* client = worker().domainManager().client();
        db_browse* made = browse->browse();
        if (client == nullptr || made == nullptr) return false;
        working = true;
        // Long enough for a stop to run its course beside the work, were it not held back.
        std::this_thread::sleep_for(200ms);
        client->state();
        db_browse_get_tree(made);
        return true;
    };
    std::optional<bool> during;
    std::thread reader([&] { during = whileWorkerPaused(worker(), read); });
    EXPECT_TRUE(eventually([&] { return working.load(); }));
    services->stop();
    reader.join();
    EXPECT_EQ(during, true);
    EXPECT_EQ(whileWorkerPaused(worker(), read), false);
    services.reset();
}

// The window's pause does not share the worker's long waits: asked while the worker waits for
// a silent configuration manager (an interface switch) or for a hung ConMon service (a
// reconnect), it is refused in time and leaves nothing set: once the service answers again the
// worker serves requests and pauses as before.
TEST_F(WorkerTest, APauseDuringALongWaitOfTheWorkerIsRefusedInTime) {
    linkConnectTimeout = 5s;
    SimulatedDevice& device = addDevice(L"sim-one");
    struct Case {
        const char* name;
        std::function<void()> enterLongWait;
        std::function<void()> leaveIt;
    };
    const Case cases[] = {
        {"interface switch to a silent configuration manager",
         [&] {
             const int before = manager.setConfigs();
             manager.with([](CmmStandIn& m) { m.setSilent(true); });
             worker().setInterfaces(L"eth-b", L"", true);
             ASSERT_TRUE(eventually([&] { return manager.setConfigs() > before; }));
         },
         [&] { manager.with([](CmmStandIn& m) { m.setSilent(false); }); }},
        {"reconnect to a hung ConMon service", [&] { hangTheServiceDuringAReconnect(); },
         [&] {
             service.setSilent(false);
             ASSERT_TRUE(
                 eventually([&] { return worker().serviceStatus() == Status::Connected; }, 30s));
             subscribe(device);
             queue(device, 1);
             EXPECT_TRUE(eventually([&] { return replies.code(1) == 0; }));
             ASSERT_TRUE(eventually([&] { return worker().pause(); }));
             worker().resume();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startServices();
        c.enterLongWait();
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(worker().pause());
        const auto took = std::chrono::steady_clock::now() - asked;
        std::printf("%s: pause refused after %.1f ms\n", c.name,
                    std::chrono::duration<double, std::milli>(took).count());
        EXPECT_LT(took, 1s);
        EXPECT_FALSE(worker().isPaused());
        c.leaveIt();
        services.reset();
    }
}

// Work that needs the worker out of the library does not run while the worker starts up (it
// uses the library then), and runs once it is up.
TEST_F(WorkerTest, WorkWaitingForAPauseDoesNotRunBesideTheWorkersStartUp) {
    std::atomic<bool> inStartUp{false};
    std::atomic<bool> letGo{false};
    services = std::make_unique<DanteServices>(settings());
    worker().setHttpDiscoveryHooks({[&](dapi_handle*) {
                                        inStartUp = true;
                                        eventually([&] { return letGo.load(); }, 30s);
                                    },
                                    {},
                                    {}});
    worker().start();
    ASSERT_TRUE(eventually([&] { return inStartUp.load(); }));
    bool ran = false;
    EXPECT_EQ(whileWorkerPaused(worker(), [&] { return ran = true; }), std::nullopt);
    EXPECT_FALSE(ran);
    letGo = true;
    ASSERT_TRUE(worker().waitUntilRunning(10s));
    EXPECT_EQ(whileWorkerPaused(worker(), [] { return 7; }), 7);
    EXPECT_FALSE(worker().isPaused());
}

// An unsubscription asked while the worker is held paused (a Domain Manager dialog) returns at
// once and is not lost: the worker sends it after the hold, in the order asked, before a
// subscription asked after it.
TEST_F(WorkerTest, AnUnsubscriptionWhileTheWorkerIsHeldRunsAfterTheHoldInOrder) {
    SimulatedDevice& device = addDevice(L"sim-one");
    startServices();
    subscribe(device);
    const auto subscribed = [&](std::uint16_t channel) {
        return service.isSubscribed(channel, "sim-one");
    };
    ASSERT_TRUE(subscribed(CONMON_CHANNEL_TYPE_KEEPALIVE) &&
                subscribed(CONMON_CHANNEL_TYPE_STATUS));

    ASSERT_TRUE(worker().pause());
    const auto asked = std::chrono::steady_clock::now();
    services->link().unsubscribeDevice(device.identity());
    const auto took = std::chrono::steady_clock::now() - asked;
    std::printf("unsubscribe while held: %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 1s);
    worker().resume();
    EXPECT_TRUE(eventually([&] {
        return !subscribed(CONMON_CHANNEL_TYPE_KEEPALIVE) &&
               !subscribed(CONMON_CHANNEL_TYPE_STATUS);
    }));

    // The device again, released and taken back while held: the subscription queued after the
    // unsubscription runs after it.
    subscribe(device);
    ASSERT_TRUE(worker().pause());
    services->link().unsubscribeDevice(device.identity());
    std::atomic<bool> again{false};
    std::thread taker([&] { again = services->link().subscribeDevice(device.identity()); });
    std::this_thread::sleep_for(100ms);
    worker().resume();
    taker.join();
    EXPECT_TRUE(again);
    EXPECT_TRUE(subscribed(CONMON_CHANNEL_TYPE_KEEPALIVE) &&
                subscribed(CONMON_CHANNEL_TYPE_STATUS));
}

// The stop does not wait out a CONNECT to a hung ConMon service.
TEST_F(WorkerTest, AStopDuringAReconnectToAHungServiceEndsTheWorkerAtOnce) {
    linkConnectTimeout = 5s;
    startServices();
    hangTheServiceDuringAReconnect();
    const auto started = std::chrono::steady_clock::now();
    services->stop();
    const auto took = std::chrono::steady_clock::now() - started;
    std::printf("stop during a reconnect to a hung service: %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 2500ms);
    EXPECT_TRUE(worker().hasExited());
}

TEST_F(WorkerTest, OwnerClearsTheGlobalWhenItEnds) {
    startServices();
    EXPECT_EQ(g_danteApi.load(), &services->api());
    services.reset();
    EXPECT_EQ(g_danteApi.load(), nullptr);
}

TEST_F(WorkerTest, OutlivesTheConMonServiceStoppingAndRestarting) {
    SimulatedDevice& device = addDevice(L"sim-one");
    std::vector<Status> seen;
    std::mutex seenMutex;
    startServices();
    subscribe(device);
    // As the device manager does: back on the service, the devices are subscribed again; the
    // callback runs on the worker before any request goes out.
    worker().serviceStatusCallback.set([&](Status status) {
        if (status == Status::Connected) services->link().subscribeDevice(device.identity());
        std::lock_guard lock(seenMutex);
        seen.push_back(status);
    });

    service.shutDown();
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Lost; }));
    EXPECT_FALSE(worker().isConnected());
    EXPECT_TRUE(worker().isRunning());
    queue(device, 1);  // waits for the service
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(replies.calls(1), 0U);

    ASSERT_TRUE(service.restart());
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Connected; }));
    EXPECT_TRUE(eventually([&] { return replies.code(1) == 0; }));
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen, (std::vector<Status>{Status::Lost, Status::Connected}));
}

// What the worker said of the service, counted by status.
class StatusCounts {
public:
    std::function<void(Status)> callback() {
        return [this](Status status) {
            std::lock_guard lock(mutex_);
            ++counts_[status];
        };
    }
    int operator[](Status status) const {
        std::lock_guard lock(mutex_);
        const auto found = counts_.find(status);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<Status, int> counts_;
};

// The service restarted while the worker was held (nothing was sent in between, so nothing
// was refused): the service answers the next KEEPALIVE that it does not know the client, and
// the worker connects again at once.
TEST_F(WorkerTest, AServiceThatRestartedUnnoticedIsConnectedAgain) {
    SimulatedDevice& device = addDevice(L"sim-one");
    StatusCounts said;
    startServices([&](DanteWorker& worker) { worker.serviceStatusCallback.set(said.callback()); });
    subscribe(device);
    ASSERT_TRUE(eventually([&] { return worker().pause(); }));
    service.shutDown();
    ASSERT_TRUE(service.restart());
    worker().resume();

    ASSERT_TRUE(eventually([&] { return said[Status::Connected] == 2; }));
    EXPECT_EQ(said[Status::Lost], 1);
    EXPECT_EQ(service.clientCount(), 1u);
    subscribe(device);
    EXPECT_EQ(service.subscriptionCount(), 2u);
}

// A hold of the worker three times the service's time-out (the login dialog holds it while
// open): no KEEPALIVE went and nothing was read, which is no silence of the service's. The
// release queued meanwhile reaches the service and no second client is made.
TEST_F(WorkerTest, AHoldLongerThanTheServiceTimeoutIsNoLoss) {
    SimulatedDevice& released = addDevice(L"sim-one");
    SimulatedDevice& kept = addDevice(L"sim-two");
    StatusCounts said;
    startServices([&](DanteWorker& worker) { worker.serviceStatusCallback.set(said.callback()); });
    subscribe(released);
    subscribe(kept);
    const std::size_t unsubscriptions = service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);
    ASSERT_TRUE(eventually([&] { return worker().pause(); }));
    services->link().unsubscribeDevice(released.identity());
    std::this_thread::sleep_for(1500ms);
    worker().resume();

    ASSERT_TRUE(service.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, unsubscriptions + 2, 10s));
    // The watch has run a few times since the hold.
    const std::size_t keepalives = service.count(CONMON_IPC_OPCODE_KEEPALIVE);
    ASSERT_TRUE(service.waitForCount(CONMON_IPC_OPCODE_KEEPALIVE, keepalives + 3, 10s));
    EXPECT_EQ(said[Status::Lost], 0);
    EXPECT_EQ(service.clientCount(), 1u);
    EXPECT_EQ(service.subscriptionCount(), 2u);  // the kept device's
}

// A device's reply that came while a pause held the worker for longer than the reply time-out,
// behind other messages that the worker reads first: the hold is no silence of the device's, so
// the reply is taken without the request being sent again.
TEST_F(WorkerTest, AReplyThatCameDuringAHoldIsTakenWithoutBeingSentForAgain) {
    linkReplyTimeout = 1000ms;
    SimulatedDevice& desk = addDevice(L"sim-desk");
    SimulatedDevice& chatty = addDevice(L"sim-chatty");
    startServices();
    subscribe(desk);
    subscribe(chatty);
    service.scriptFault(CONMON_IPC_OPCODE_RX_MESSAGE, {ConMonStandIn::Fault::Kind::Late});
    queue(desk, 1);
    ASSERT_TRUE(eventually([&] { return service.heldCount() == 1; }));
    ASSERT_EQ(replies.calls(1), 0u);  // the held datagram is the desk's reply
    ASSERT_TRUE(eventually([&] { return worker().pause(); }));
    for (int i = 0; i < 20; ++i)
        service.sendFromDevice("sim-chatty", {});
    service.releaseHeld();
    std::this_thread::sleep_for(2500ms);
    worker().resume();

    ASSERT_TRUE(eventually([&] { return replies.calls(1) == 1; }));
    EXPECT_EQ(replies.code(1), 0);
    EXPECT_EQ(desk.receivedCount(GetVersionId), 1u);
}

// A subscription that awaits its result when the connection goes (the service restarted and
// forgot the client): the wait ends with the connection, and as nothing of the subscription is
// left, the outcome says so and nothing is unsubscribed.
TEST_F(WorkerTest, ASubscriptionWhoseConnectionWentEndsWithNothingToEnd) {
    SimulatedDevice& known = addDevice(L"sim-one");
    startServices();
    DeviceIdentity unknown = known.identity();
    unknown.deviceName = L"sim-gone";  // "unresolved" at the service: no result comes
    const std::size_t subscribes = service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    ConMonAPI::SubscribeOutcome outcome = ConMonAPI::SubscribeOutcome::Subscribed;
    std::thread subscriber([&] { services->link().subscribeDevice(unknown, &outcome); });
    ASSERT_TRUE(service.waitForCount(CONMON_IPC_OPCODE_SUBSCRIBE, subscribes + 1, 10s));
    service.shutDown();
    ASSERT_TRUE(service.restart());
    subscriber.join();  // at most the link's subscribe time-out
    EXPECT_EQ(outcome, ConMonAPI::SubscribeOutcome::NotStarted);
    EXPECT_EQ(service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE), 0u);
}

// Answers that never come (nine unsubscriptions the service leaves unanswered) give their
// request slots back within the link's request time-out; that many in a row end in a new
// connection, the old client told to go with its subscriptions, and a later subscription
// is made.
TEST_F(WorkerTest, UnansweredRequestsFreeTheirSlotsAndEndInANewConnection) {
    std::vector<SimulatedDevice*> racks;
    for (int i = 0; i < 6; ++i)
        racks.push_back(&addDevice((L"rack-" + std::to_wstring(i)).c_str()));
    SimulatedDevice& later = addDevice(L"later");
    StatusCounts said;
    startServices([&](DanteWorker& worker) { worker.serviceStatusCallback.set(said.callback()); });
    for (const SimulatedDevice* rack : racks)
        subscribe(*rack);
    for (int i = 0; i < 9; ++i)
        service.scriptFault(CONMON_IPC_OPCODE_UNSUBSCRIBE, {ConMonStandIn::Fault::Kind::Silent});
    for (int i = 0; i < 5; ++i)
        services->link().unsubscribeDevice(racks[i]->identity());

    ASSERT_TRUE(eventually([&] { return said[Status::Connected] == 2; }));
    EXPECT_EQ(said[Status::Lost], 1);
    EXPECT_EQ(service.clientCount(), 1u);
    EXPECT_EQ(service.subscriptionCount(), 0u);  // the old client's went with it
    subscribe(later);
    EXPECT_EQ(service.subscriptionCount(), 2u);
}

TEST_F(WorkerTest, StartsWithoutTheConMonServiceAndConnectsWhenItComes) {
    SimulatedDevice& device = addDevice(L"sim-one");
    service.shutDown();
    startServices();
    worker().serviceStatusCallback.set([&](Status status) {
        if (status == Status::Connected) services->link().subscribeDevice(device.identity());
    });
    EXPECT_TRUE(worker().isRunning());
    EXPECT_EQ(worker().serviceStatus(), Status::Absent);
    queue(device, 1);
    ASSERT_TRUE(service.restart());
    ASSERT_TRUE(eventually([&] { return worker().serviceStatus() == Status::Connected; }));
    EXPECT_TRUE(eventually([&] { return replies.code(1) == 0; }));
}

}  // namespace

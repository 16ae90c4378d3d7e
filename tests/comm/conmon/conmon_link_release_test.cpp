// Many devices released at once (a venue view closed, a rack gone from the network, the close
// deadline) through the ConMon link, with its worker thread held or running: every
// unsubscription reaches the stand-in ConMon service, none is reported as a full table, a
// device's request still goes out while the service answers them slowly, and the queue of a
// device released again and again stays bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/response_code.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_ipc.h"
#include "tests/ui/helperdialogs/worker_stack.h"

namespace {

using namespace std::chrono_literals;
using Outcome = ConMonAPI::SubscribeOutcome;

constexpr auto kGenerous = 20s;

bool eventually(const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + kGenerous;
    while (!done()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ConMonLinkReleaseTest : public testing::Test {
protected:
    static ConMonAPI::Settings settings() {
        ConMonAPI::Settings settings = WorkerStack::quickSettings();
        // A subscription asked after a burst waits its turn behind it; only a hang runs out.
        settings.subscribeTimeout = 10s;
        return settings;
    }

    void SetUp() override { ASSERT_TRUE(stack.started()); }

    std::vector<SimulatedDevice*> subscribedDevices(int count) {
        std::vector<SimulatedDevice*> devices;
        for (int i = 0; i < count; ++i) {
            devices.push_back(&stack.addDevice(L"rack-" + std::to_wstring(i), L"614"));
            EXPECT_TRUE(stack.link->subscribeDevice(devices.back()->identity())) << i;
        }
        return devices;
    }

    // A device subscribed after what was asked before (a double click on a row): its answer
    // comes after the service has read everything the link sent before it.
    void subscribeAnotherDevice() {
        SimulatedDevice& next = stack.addDevice(L"next-" + std::to_wstring(++others), L"614");
        Outcome outcome = Outcome::NotStarted;
        EXPECT_TRUE(stack.link->subscribeDevice(next.identity(), &outcome));
        EXPECT_EQ(outcome, Outcome::Subscribed);
    }

    std::size_t unsubscriptions() const {
        return stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);
    }

    WorkerStack stack{settings()};
    int others = 0;
};

struct ReleaseCase {
    int devices;
    bool held;  // the worker held while they are released, then resumed
};

void PrintTo(const ReleaseCase& c, std::ostream* out) {
    *out << c.devices << " devices, worker " << (c.held ? "held" : "running");
}

class ReleaseBurstTest : public ConMonLinkReleaseTest,
                         public testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseBurstTest, EveryUnsubscriptionReachesTheServiceAndALaterSubscriptionIsMade) {
    const std::vector<SimulatedDevice*> devices = subscribedDevices(GetParam().devices);
    const std::size_t before = unsubscriptions();

    if (GetParam().held) {
        ASSERT_TRUE(stack.hold());
    }
    for (const SimulatedDevice* device : devices)
        stack.link->unsubscribeDevice(device->identity());
    stack.held = false;
    subscribeAnotherDevice();

    EXPECT_EQ(unsubscriptions() - before, 2 * devices.size());
    EXPECT_EQ(stack.service.subscriptionCount(), 2u);  // the other device's two channels
    for (const SimulatedDevice* device : devices)
        EXPECT_FALSE(stack.link->isDeviceSubscribed(device->identity()));
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseBurstTest,
                         testing::Values(ReleaseCase{8, true}, ReleaseCase{8, false},
                                         ReleaseCase{24, true}, ReleaseCase{24, false}));

// The service answers the unsubscriptions late: those without a request slot wait and go as
// answers come, and the request of a device window meanwhile is not held back by them.
TEST_F(ConMonLinkReleaseTest, SlowAnswersDelayTheRestAndNoDeviceRequest) {
    const std::vector<SimulatedDevice*> devices = subscribedDevices(9);
    SimulatedDevice* desk = devices.back();
    const std::size_t before = unsubscriptions();
    const std::size_t released = 2 * (devices.size() - 1);
    for (std::size_t i = 0; i < released; ++i) {
        stack.service.scriptFault(CONMON_IPC_OPCODE_UNSUBSCRIBE,
                                  {ConMonStandIn::Fault::Kind::Late});
    }
    for (std::size_t i = 0; i + 1 < devices.size(); ++i)
        stack.link->unsubscribeDevice(devices[i]->identity());
    // The library's request slots are taken by unanswered unsubscriptions (at most its 10).
    ASSERT_TRUE(stack.service.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, before + 9, kGenerous));
    EXPECT_LE(stack.service.heldCount(), 10u);

    std::mutex mutex;
    std::vector<int> codes;
    DeviceRequest request;
    request.kind = GetVersionId;
    request.identity = desk->identity();
    request.callback = [&](const std::wstring&, int, const HBMsgPacket& packet) {
        std::lock_guard lock(mutex);
        codes.push_back(packet.length() > 2 ? packet.at(2) : -1);
    };
    ASSERT_TRUE(stack.api.queueRequest(std::move(request)));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return !codes.empty();
    }));
    EXPECT_EQ(codes.front(), ResponseOk);

    EXPECT_TRUE(eventually([&] {
        stack.service.releaseHeld();
        return unsubscriptions() - before == released;
    }));
    subscribeAnotherDevice();
    EXPECT_EQ(unsubscriptions() - before, released);
    for (std::size_t i = 0; i + 1 < devices.size(); ++i) {
        EXPECT_FALSE(
            stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "rack-" + std::to_string(i)));
    }
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "rack-8"));
}

// A device released over and over while the worker is held: what is queued for it stays one
// unsubscription per channel, and that is what the service gets.
TEST_F(ConMonLinkReleaseTest, RepeatedReleasesOfADeviceWhileHeldAreQueuedOnce) {
    const std::vector<SimulatedDevice*> devices = subscribedDevices(1);
    const std::size_t before = unsubscriptions();
    ASSERT_TRUE(stack.hold());
    for (int i = 0; i < 50000; ++i)
        stack.link->unsubscribeDevice(devices[0]->identity());
    stack.held = false;
    subscribeAnotherDevice();
    EXPECT_EQ(unsubscriptions() - before, 2u);
    EXPECT_FALSE(stack.link->isDeviceSubscribed(devices[0]->identity()));
}

}  // namespace

// The program's stop while a configuration load's subscription still waits for the ConMon
// service: the loading link's end does not wait out the subscription's time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_platform.h"
#include "peers/conmon/conmon_stand_in.h"
#include "ui/helperdialogs/config_load_link.h"
#include "worker/dante_services.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool eventually(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 10s;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A device the service does not know: its subscription stays unresolved, so no result comes
// before the link's subscription time-out (4 s).
TEST(LoadLinkStopTest, TheLinksEndAfterTheStopDoesNotWaitForAnUnansweredSubscription) {
    ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
    ConMonStandIn service;
    ASSERT_TRUE(service.isOpen());
    service.start();
    DanteServices::Settings settings;
    settings.link.serverPort = service.port();
    settings.worker.configurationManager.connectTimeout = 50ms;  // none here
    settings.worker.watchInterfaces = false;
    auto services = std::make_unique<DanteServices>(settings);
    ASSERT_TRUE(services->start());
    ASSERT_TRUE(services->worker().isConnected());

    auto link = std::make_unique<ConMonLoadLink>(services->link(), services->api());
    DeviceIdentity unknown;
    unknown.deviceName = L"gone-614";
    unknown.manufacturer = L"Harbrook";
    std::atomic<bool> ended{false};
    std::atomic<bool> subscribed{true};
    const std::size_t subscribes = service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    link->startSubscription(unknown, [&](ConfigLoadLink::Subscription result) {
        subscribed = result != ConfigLoadLink::Subscription::Failed;
        ended = true;
        return true;
    });
    ASSERT_TRUE(
        eventually([&] { return service.count(CONMON_IPC_OPCODE_SUBSCRIBE) > subscribes; }));

    const auto stopping = Clock::now();
    services->stop();
    link.reset();
    const auto took = Clock::now() - stopping;
    std::printf("stop and the loading link's end: %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(subscribed);
    services.reset();
    service.stop();
}

}  // namespace

// The end of the process after the main window: whatever the ConMon service does, the program
// ends at once once the main dialog has ended, also while another thread (as the device
// manager's, or a configuration load's) waits for a subscription the service leaves unanswered
// and the worker waits for a CONNECT to a service that hung.

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "app_test_support.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class AppShutdownTest : public ::testing::Test {
protected:
    void SetUp() override { keepQuerierOnLoopback(); }
    void TearDown() override { mdnsQuerierReset(); }

    DataFolder folder;
    HBDeviceManager manager;
    IniFile ini{L"Velmora.ini"};
};

TEST_F(AppShutdownTest, TheProcessEndsAtOnceAfterTheMainWindowWhileTheServiceHangs) {
    ConMonStandIn service;
    service.start();
    CHarbrookControllerApp::Settings made;
    made.services = testServices(service.port());
    // The program's waits, made longer than the bound below: a stop that waited them out shows.
    made.services.link.connectTimeout = 5s;
    made.services.link.subscribeTimeout = 8s;
    made.services.link.serviceKeepAlive = 100ms;
    made.services.link.serviceTimeout = 500ms;
    made.services.worker.reconnectInterval = 100ms;
    made.instanceName = QStringLiteral("Velmora.AppShutdownTest.%1").arg(::getpid());
    made.deviceManager = &manager;
    made.httpApi = false;

    std::thread subscriber;
    std::atomic<bool> subscriberEnded{false};
    Clock::time_point closed{};
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        ConMonAPI& link = dialog.services().dante->link();
        DanteWorker& worker = dialog.services().dante->worker();
        const auto status = [&](DanteWorker::ServiceStatus wanted) {
            return waitUntil([&] { return worker.serviceStatus() == wanted; });
        };
        const auto more = [&](std::uint16_t opcode) {
            const std::size_t before = service.count(opcode);
            return [&service, opcode, before] { return service.count(opcode) > before; };
        };
        const auto scene = [&] {
            if (!status(DanteWorker::ServiceStatus::Connected)) return false;
            const auto subscribed = more(CONMON_IPC_OPCODE_SUBSCRIBE);
            subscriber = std::thread([&] {
                DeviceIdentity unknown;
                unknown.deviceName = L"gone-614";
                unknown.manufacturer = L"Harbrook";
                link.subscribeDevice(unknown);
                subscriberEnded = true;
            });
            if (!waitUntil(subscribed)) return false;
            service.setSilent(true);
            if (!status(DanteWorker::ServiceStatus::Lost)) return false;
            return waitUntil(more(CONMON_IPC_OPCODE_CONNECT)) && !subscriberEnded;
        };
        EXPECT_TRUE(scene());
        closed = Clock::now();
        dialog.OnCancel();
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    if (subscriber.joinable()) subscriber.join();
    // From the close request: the close protocol's tick, the main dialog's end and the stop.
    const auto took = Clock::now() - closed;
    std::printf("close request to the end of the program: %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 2500ms);
    service.stop();
}

}  // namespace

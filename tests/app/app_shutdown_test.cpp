// The end of the process after the main window: whatever the ConMon service does, the program
// ends at once once the main dialog has ended, also while another thread (as the device
// manager's, or a configuration load's) waits for a subscription the service leaves unanswered
// and the worker waits for a CONNECT to a service that hung. No thread outlives the services it
// calls: the device manager's thread, busy with a device the user opened, ends before them
// (ThreadSanitizer, scripts/test.sh tsan, sees the order).

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "app_test_support.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "models/model_factory.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "ui/framework/message_box.h"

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
            // The subscription's wait ended with the connection; the worker now waits for the
            // CONNECT of its reconnect, which the hung service leaves unanswered.
            return waitUntil(more(CONMON_IPC_OPCODE_CONNECT)) &&
                   waitUntil([&] { return subscriberEnded.load(); });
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

// What the device manager's thread is doing with the device the user opened when the user
// exits.
enum class Busy {
    Subscribing,      // a listed device the service does not know: its subscription waits
    MakingTheDevice,  // a device the service serves: its device object is still being made
};

TEST_F(AppShutdownTest, TheDeviceManagersThreadEndsBeforeTheServicesItCalls) {
    const MessageBoxHook previousHook =
        setMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    for (const Busy busy : {Busy::Subscribing, Busy::MakingTheDevice}) {
        SCOPED_TRACE(busy == Busy::Subscribing ? "subscribing" : "making the device");
        ConMonStandIn service;
        service.start();
        SimulatedDevice::Config served;
        served.name = L"desk-614";
        SimulatedDevice desk(service, served);
        DeviceIdentity opened = desk.identity();
        if (busy == Busy::Subscribing) {
            opened.deviceName = L"gone-614";
            opened.defaultName = L"gone-614";
        }

        // The manager is the caller's. Making a device object takes until the program ends:
        // until the manager is asked to stop, or the ConMon link leaves the service (the
        // services' stop). The step goes on then; woken by the services' stop, it outlived them.
        std::atomic<bool> making{false};
        std::atomic<bool> woken{false};
        std::atomic<bool> outlivedTheServices{false};
        HBDeviceManager* self = nullptr;
        HBDeviceManager::Settings managerSettings;
        if (busy == Busy::MakingTheDevice) {
            managerSettings.makeDevice = [&](const DeviceIdentity& identity) {
                making = true;
                waitFor(
                    [&] {
                        return !self->isRunning() ||
                               service.count(CONMON_IPC_OPCODE_DISCONNECT) > 0;
                    },
                    30s);
                outlivedTheServices = self->isRunning();
                woken = true;
                std::unique_ptr<HarbrookDevice> device = createDeviceModel(identity);
                g_currentDevice = nullptr;  // as the manager's own maker leaves it
                return device;
            };
        }
        HBDeviceManager manager(std::move(managerSettings));
        self = &manager;

        CHarbrookControllerApp::Settings made;
        made.services = testServices(service.port());
        made.services.link.subscribeTimeout = 30s;  // only the program's end ends the wait
        made.instanceName = QStringLiteral("Velmora.AppShutdownTest.%1").arg(::getpid());
        made.deviceManager = &manager;
        made.httpApi = false;
        made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
            DanteWorker& worker = dialog.services().dante->worker();
            ASSERT_TRUE(waitUntil(
                [&] { return worker.serviceStatus() == DanteWorker::ServiceStatus::Connected; }));
            const std::size_t subscribes = service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
            dialog.deviceInfoPage().openDevice(opened);  // the double click on its row
            ASSERT_TRUE(waitUntil([&] {
                return busy == Busy::Subscribing
                           ? service.count(CONMON_IPC_OPCODE_SUBSCRIBE) > subscribes
                           : making.load();
            }));
            dialog.OnCancel();  // File > Exit
        };
        CHarbrookControllerApp app(std::move(made), ini);
        EXPECT_EQ(app.run(), 0);
        // Its thread ended within run(), before the services went, and the open it was serving
        // ended with it.
        if (busy == Busy::MakingTheDevice) {
            EXPECT_TRUE(waitFor([&] { return woken.load(); }, 30s));
        }
        EXPECT_FALSE(outlivedTheServices);
        EXPECT_TRUE(manager.isStartable());
        EXPECT_EQ(manager.deviceCount(), 0u);
    }
    setMessageBoxHook(previousHook);
}

}  // namespace

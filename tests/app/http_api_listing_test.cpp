// The program against the stand-in ConMon service with HTTP-API device stand-ins advertised one
// after another: the worker steps the discovery, tells the device list page of each device, and
// the page's refresh pauses the worker. Each device must be listed soon after its advert, and
// the window thread must stay free while the two threads meet.

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "app_test_support.h"
#include "models/catalog.h"
#include "peers/httpapi/http_api_stack.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Longer than any listing takes on a loaded machine, shorter than the worker's pause time-out
// (10 s): a device listed only after a pause gave up fails.
constexpr auto kListedBound = std::chrono::seconds(6);
// The window thread once blocked in a pause that waited for the worker for the whole time-out.
constexpr auto kBlockedBound = std::chrono::seconds(5);

constexpr int kDevices = 3;

int httpApiRows(DeviceInfoPage& page) {
    const std::vector<DeviceIdentity>& rows = page.shownList();
    return static_cast<int>(std::ranges::count_if(
        rows, [](const DeviceIdentity& row) { return isHttpApiModel(row.modelNumber); }));
}

// What the driver saw, on the window thread.
struct Observed {
    std::vector<Milliseconds> latencies;  // advert to row, per device listed
    Milliseconds longestGap{0};           // the longest the window thread did not tick
    bool timedOut = false;
    int advertised = 0;
    Clock::time_point advertTime;
    Clock::time_point lastTick;
};

// The program with the HTTP-API discovery against the stand-in ConMon service, and the mDNS
// responder the stand-in devices advertise through.
class HttpApiListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        keepQuerierOnLoopback();
        conmon.start();
        ASSERT_TRUE(responder->ok());
        ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder)),
                  kDNSServiceErr_NoError);
    }
    void TearDown() override { mdnsQuerierReset(); }

    CHarbrookControllerApp::Settings programSettings(const char* instance) {
        CHarbrookControllerApp::Settings settings;
        settings.services = testServices(conmon.port());
        settings.instanceName = QStringLiteral("Velmora.%1.%2").arg(instance).arg(::getpid());
        settings.deviceManager = &manager;
        settings.httpApi = true;
        return settings;
    }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    HBDeviceManager manager;
    ConMonStandIn conmon;
    std::unique_ptr<MdnsResponder> responder = makeLoopbackResponder();
};

}  // namespace

TEST_F(HttpApiListingTest, DevicesAdvertisedOneAfterAnotherAreEachListedWhileTheWindowStaysFree) {
    std::vector<std::unique_ptr<HttpApiDevice>> devices;
    for (int i = 0; i < kDevices; ++i) {
        devices.push_back(std::make_unique<HttpApiDevice>());
        HttpApiDevice& device = *devices.back();
        ASSERT_TRUE(device.ok());
        // It names its own address its interface: the first probe answers.
        device.setValue(
            kInterfacesKey,
            R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
                std::to_string(device.port()) + R"("}])");
    }

    CHarbrookControllerApp::Settings settings = programSettings("HttpApiListingTest");
    Observed run;
    settings.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        // Ticks every 10 ms: each tick checks the list, the gaps between ticks are the time
        // the window thread was busy.
        auto* timer = new QTimer(&dialog);
        QObject::connect(timer, &QTimer::timeout, timer, [this, &run, &dialog, &devices, timer] {
            const Clock::time_point now = Clock::now();
            if (run.advertised > 0)
                run.longestGap = std::max(run.longestGap, Milliseconds(now - run.lastTick));
            run.lastTick = now;
            const bool ready =
                mdnsQuerierPort() != 0 && dialog.services().dante->worker().serviceStatus() ==
                                              DanteWorker::ServiceStatus::Connected;
            if (run.advertised == 0 && !ready) return;
            if (run.advertised > 0 && httpApiRows(dialog.deviceInfoPage()) < run.advertised) {
                if (now - run.advertTime <= kListedBound) return;
                run.timedOut = true;
            } else if (run.advertised > 0) {
                run.latencies.push_back(now - run.advertTime);
            }
            if (run.timedOut || run.advertised == kDevices) {
                timer->stop();
                dialog.OnCancel();
                return;
            }
            if (run.advertised == 0) connectResponder(*responder);
            const std::string name = "Booth-" + std::to_string(run.advertised + 1);
            devices[static_cast<std::size_t>(run.advertised)]->advertise(
                *responder,
                HttpApiStack::advert(name, "booth-" + std::to_string(run.advertised + 1)));
            run.advertTime = Clock::now();
            ++run.advertised;
        });
        timer->start(10);
    };
    CHarbrookControllerApp app(std::move(settings), ini);
    EXPECT_EQ(app.run(), 0);

    std::string measured;
    for (const Milliseconds latency : run.latencies)
        measured += " " + std::to_string(static_cast<int>(latency.count())) + " ms";
    std::printf("listed after:%s; the window thread's longest gap: %d ms\n", measured.c_str(),
                static_cast<int>(run.longestGap.count()));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.latencies.size(), static_cast<std::size_t>(kDevices));
    EXPECT_LT(run.longestGap, kBlockedBound);
}

// The program's worker held 10 s by a pause from the window thread while a device's probe is
// under way, the device answering at once: its first row shows it reachable. Before, the
// probe's time-outs ran on through the hold and the device was listed unreachable for good.
TEST_F(HttpApiListingTest, ADeviceThatAnsweredWhileTheWorkerWasHeldIsListedReachable) {
    constexpr auto kHold = std::chrono::seconds(10);  // more than a probe's 8-s bound
    HttpApiDevice device;
    ASSERT_TRUE(device.ok());
    device.setValue(kInterfacesKey, "[]");
    device.holdReplies();

    CHarbrookControllerApp::Settings settings = programSettings("HttpApiHoldTest");
    Clock::time_point advertisedAt{};
    Clock::time_point heldAt{};
    Clock::time_point resumedAt{};
    std::optional<bool> firstRowReachable;
    settings.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        auto* timer = new QTimer(&dialog);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            constexpr Clock::time_point kNot{};
            DanteWorker& worker = dialog.services().dante->worker();
            const Clock::time_point now = Clock::now();
            const std::vector<DeviceIdentity>& rows = dialog.deviceInfoPage().shownList();
            const auto row = std::ranges::find_if(
                rows, [](const DeviceIdentity& r) { return isHttpApiModel(r.modelNumber); });
            if (row != rows.end() && !firstRowReachable) firstRowReachable = row->reachable;
            if (heldAt != kNot && resumedAt == kNot && now - heldAt >= kHold) {
                worker.resume();
                resumedAt = now;
            }
            const bool held = heldAt != kNot && resumedAt == kNot;
            if (!held &&
                (firstRowReachable || (advertisedAt != kNot && now - advertisedAt > 60s))) {
                timer->stop();
                dialog.OnCancel();
                return;
            }
            if (advertisedAt == kNot) {
                if (mdnsQuerierPort() == 0 ||
                    worker.serviceStatus() != DanteWorker::ServiceStatus::Connected)
                    return;
                connectResponder(*responder);
                device.advertise(*responder, HttpApiStack::advert("Booth-1", "booth-1"));
                advertisedAt = now;
            } else if (heldAt == kNot && device.requestCount() > 0 && worker.pause()) {
                // The probe's request came: the worker is held, and the device answers.
                heldAt = now;
                device.letGo();
            }
        });
        timer->start(10);
    };
    CHarbrookControllerApp app(std::move(settings), ini);
    EXPECT_EQ(app.run(), 0);
    ASSERT_TRUE(firstRowReachable.has_value());
    EXPECT_TRUE(*firstRowReachable);
}

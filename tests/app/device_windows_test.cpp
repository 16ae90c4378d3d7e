// Device windows from the device list: a demo 611 opens its window through the device manager
// and closes with the main window's close protocol; a model without a window class is
// said so; a simulated 611 on the stand-in ConMon service opens its window with the device's
// own values, and resumes after the stand-in service stopped and came back; the window of a
// device that stopped answering closes without holding the window thread; the window of an
// HTTP-API device that moved shows its new address.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "comm/vendor_message_ids.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/httpapi/http_api_stack.h"
#include "platform/text_encoding.h"
#include "res/dialogs/device_window_bars.h"
#include "res/dialogs/main_dialog_template.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/message_box.h"

namespace {

class DeviceWindowsTest : public MainWindowFixture {
protected:
    // Double-clicks the shown row of a device.
    void doubleClick(const wchar_t* name) {
        ListView list = dialog->deviceInfoPage().list();
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.text(row, 1) != name) continue;
            QTreeWidget* widget = list.widget();
            const QPoint at = widget->visualRect(widget->model()->index(row, 1)).center();
            QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        ADD_FAILURE() << "no row";
    }

    // Lists the simulated "stage-611" of the services' stand-in and opens its window from its
    // row; the window, or null.
    HBBaseDlg* openStage611(DanteServices& services) {
        const BrowseDeviceInfo row{"stage-611", "stage-611", 4, "Harbrook", "611"};
        open(
            appServices(&services, &manager, [row] { return std::vector<BrowseDeviceInfo>{row}; }));
        dialog->deviceInfoPage().refreshDeviceList();
        doubleClick(L"stage-611");
        return openedWindow(manager, L"stage-611");
    }
};

TEST_F(DeviceWindowsTest, ADemoDeviceOpensItsWindowAndTheCloseProtocolReleasesIt) {
    open(appServices(nullptr, &manager));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    doubleClick(L"HB-M611-DEMO");
    ASSERT_TRUE(boxes.empty()) << std::string(boxes[0].begin(), boxes[0].end());
    // A demo device needs no subscription: its window is there at once.
    HBBaseDlg* window = dynamic_cast<HBBaseDlg*>(findWindow(manager.findDialog(L"HB-M611-DEMO")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitUntil([&] { return window->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(manager.deviceCount(), 1u);
    saveScreenshot(*window, "device_window_demo_611");

    dialog->OnCancel();  // asks the window to close; the dialog waits for the manager
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_FALSE(manager.findDialog(L"HB-M611-DEMO"));
}

TEST_F(DeviceWindowsTest, AModelWithoutItsWindowIsSaidSo) {
    open(appServices(nullptr, &manager));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    // A model without a catalogue row has no window class.
    dialog->deviceInfoPage().openDevice(
        {L"Harbrook", L"HB-M9999", L"HB-M9999", L"9999", L"", true, true});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"no control window for model 9999"), std::wstring::npos);
    EXPECT_EQ(manager.deviceCount(), 0u);
}

TEST_F(DeviceWindowsTest, ASimulatedDeviceOpensItsWindowThroughTheStandInService) {
    SimulatedNetwork network(L"stage-611");
    DanteServices services(testServices(network.service.port()));
    ASSERT_TRUE(services.start());
    const BrowseDeviceInfo row{"stage-611", "stage-611", 4, "Harbrook", "611"};
    open(appServices(&services, &manager, [row] { return std::vector<BrowseDeviceInfo>{row}; }));
    dialog->deviceInfoPage().refreshDeviceList();
    ASSERT_EQ(dialog->deviceInfoPage().list().rowCount(), 1);

    doubleClick(L"stage-611");
    HBBaseDlg* window = openedWindow(manager, L"stage-611");
    ASSERT_TRUE(boxes.empty()) << std::string(boxes[0].begin(), boxes[0].end());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(network.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "stage-611"));
    // The device answers the window's requests: its version reaches the device object.
    EXPECT_TRUE(waitUntil(
        [&] { return window->device != nullptr && window->device->protocolSupported.load(); },
        std::chrono::seconds(10)));
    QTest::qWait(500);
    saveScreenshot(*window, "device_window_simulated_611");

    dialog->OnCancel();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// The factory window's trace and the progress dialog's unsolicited messages go through the
// link's callback slots: the windows must get the link the page is attached to.
TEST_F(DeviceWindowsTest, DeviceWindowsAreHandedTheLinkOfTheServices) {
    SimulatedNetwork network(L"stage-611");
    DanteServices services(testServices(network.service.port()));
    ASSERT_TRUE(services.start());
    open(appServices(&services, &manager));
    EXPECT_EQ(deviceWindowServices().conMonLink, &services.link());
}

TEST_F(DeviceWindowsTest, AWindowClosesWhenItsDeviceIsLost) {
    SimulatedNetwork network(L"stage-611");
    DanteServices services(testServices(network.service.port()));
    ASSERT_TRUE(services.start());
    std::vector<std::wstring> reconfirmed;
    AppServices app = appServices(&services, &manager, [] {
        return std::vector<BrowseDeviceInfo>{{"stage-611", "stage-611", 4, "Harbrook", "611"}};
    });
    app.reconfirmDevices = [&](const std::vector<std::wstring>& names, bool) {
        reconfirmed.insert(reconfirmed.end(), names.begin(), names.end());
        return true;
    };
    open(app);
    dialog->deviceInfoPage().refreshDeviceList();
    doubleClick(L"stage-611");
    HBBaseDlg* window = openedWindow(manager, L"stage-611");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return window->device != nullptr && window->device->protocolSupported.load(); },
        std::chrono::seconds(10)));

    network.device.reset();  // the device leaves the network: its subscriptions are lost
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 0; }, std::chrono::seconds(20)));
    EXPECT_FALSE(manager.findDialog(L"stage-611"));
    EXPECT_EQ(reconfirmed, std::vector<std::wstring>{L"stage-611"});
    EXPECT_TRUE(dialog->isVisible());
}

// The ConMon service stops and starts again: after a while (the program notices the loss and
// says so), or at once, between two KEEPALIVEs, so that nothing sent is refused and the service
// says to the next one that it no longer knows the program. Either way the program connects
// again and the open window's device is subscribed and read again.
class ConMonRestartTest : public DeviceWindowsTest, public testing::WithParamInterface<bool> {};

TEST_P(ConMonRestartTest, AnOpenWindowResumesWhenTheConMonServiceIsBack) {
    const bool quick = GetParam();
    SimulatedNetwork network(L"stage-611");
    DanteServices::Settings settings = testServices(network.service.port());
    settings.worker.reconnectInterval = std::chrono::milliseconds(200);
    settings.link.serviceKeepAlive = std::chrono::milliseconds(200);
    DanteServices services(settings);
    ASSERT_TRUE(services.start());
    HBBaseDlg* window = openStage611(services);
    ASSERT_NE(window, nullptr);
    HarbrookDevice& device = *window->device;
    const auto linked = [&] { return device.localList->getInt(kLocalWindowLink) == 1; };
    ASSERT_TRUE(waitUntil(linked, std::chrono::seconds(10)));
    const std::size_t reads = network.device->receivedCount(GetAllDeviceSettingsId);

    network.service.shutDown();  // the service forgets its clients and their subscriptions
    if (!quick) {
        using Status = DanteWorker::ServiceStatus;
        ASSERT_TRUE(waitUntil([&] { return services.worker().serviceStatus() == Status::Lost; },
                              std::chrono::seconds(15)));
        EXPECT_NE(dialog->serviceStatusText().find(L"has stopped"), std::wstring::npos);
    }
    ASSERT_TRUE(network.service.restart());
    EXPECT_TRUE(waitUntil(
        [&] {
            return network.service.clientCount() == 1 &&
                   network.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "stage-611") &&
                   network.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "stage-611");
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(device.localList->getInt(kLocalSubscription), kSubscribed);
    // The window read the device afresh and is linked.
    EXPECT_TRUE(waitUntil(
        [&] { return network.device->receivedCount(GetAllDeviceSettingsId) > reads && linked(); },
        std::chrono::seconds(10)));
    EXPECT_EQ(manager.findDialog(L"stage-611"), window->handle());
    EXPECT_TRUE(waitUntil([&] { return dialog->serviceStatusText().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Restarts, ConMonRestartTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AtOnce" : "AfterALoss";
                         });

// A device that stopped answering: its window's close turns its notifications off, which only
// the reply's time-out (three sends) ends. The window goes at once and the window thread runs
// on meanwhile; the device is released after the time-out, not before.
TEST_F(DeviceWindowsTest, ClosingTheWindowOfASilentDeviceNeverHoldsTheWindowThread) {
    using Milliseconds = std::chrono::milliseconds;
    constexpr Milliseconds kReplyTimeout{3000};
    SimulatedNetwork network(L"stage-611");
    DanteServices::Settings settings = testServices(network.service.port());
    settings.link.replyTimeout = kReplyTimeout;
    DanteServices services(settings);
    ASSERT_TRUE(services.start());
    HBBaseDlg* window = openStage611(services);
    ASSERT_NE(window, nullptr);
    const WindowHandle handle = window->handle();
    HarbrookDevice& device = *window->device;
    ASSERT_TRUE(waitUntil([&] { return device.notificationsEnabled.load() == 1; },
                          std::chrono::seconds(20)));
    network.device->scriptFault(SimulatedDevice::Fault::noReply(1000));

    EventLoopGaps gaps;
    QElapsedTimer closing;
    closing.start();
    window->requestClose(CloseStateRequested);
    ASSERT_TRUE(waitUntil([&] { return findWindow(handle) == nullptr; }));
    // The window is gone; its device stays until the reply's time-out.
    EXPECT_EQ(manager.deviceCount(), 1u);
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 0; }, std::chrono::seconds(30)));
    const qint64 released = closing.elapsed();
    const Milliseconds longestGap = gaps.longest();
    std::printf("released after %lld ms; the window thread's longest gap: %lld ms\n",
                static_cast<long long>(released), static_cast<long long>(longestGap.count()));
    EXPECT_GE(released, 2 * kReplyTimeout.count());
    // The time-out takes three times 3 s; a window thread held for it would show that gap.
    EXPECT_LT(longestGap, kReplyTimeout);
}

// An HTTP-API device that comes back on another address and port while its window is open (no
// goodbye, announced there): the discovery lists it anew, and the window's status bar shows
// where its requests go now, without a command of the user's.
TEST_F(DeviceWindowsTest, AnHttpApiWindowShowsTheAddressItsDeviceCameBackOn) {
    DnssdAPI::Settings quickPasses;
    quickPasses.passInterval = std::chrono::milliseconds(20);
    HttpApiStack http(DanteDnssd::Settings{}, quickPasses);
    ASSERT_TRUE(http.started());
    ConMonStandIn conmon;
    conmon.start();
    DanteServices services(testServices(conmon.port()));
    ASSERT_TRUE(services.start());
    services.api().setHttpApiQueue(&http.service);
    manager.setHttpApiService(&http.service);
    // On loopback addresses of its own, each naming its own address its primary interface.
    const auto device = [&](const std::string& address) {
        auto made = std::make_unique<HttpApiDevice>(address);
        made->setValue(kInterfacesKey, R"([{"ifname":"Primary","control_port":true,)"
                                       R"("link":true,"web_server_url":")" +
                                           address + ":" + std::to_string(made->port()) + R"("}])");
        made->advertise(*http.responder,
                        HttpApiStack::advert(kDeviceInstance, kDeviceHost, address));
        return made;
    };
    AppServices app =
        appServices(&services, &manager, [] { return std::vector<BrowseDeviceInfo>{}; });
    app.httpDiscovery = &http.discovery;
    app.httpService = &http.service;
    open(app);
    std::unique_ptr<HttpApiDevice> stage = device("127.0.0.1");
    const std::wstring name = fromUtf8(kDeviceInstance);
    DeviceInfoPage& page = dialog->deviceInfoPage();
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(page.fullList(), [&](const DeviceIdentity& row) {
            return row.deviceName == name && row.reachable;
        });
    }));
    doubleClick(name.c_str());
    auto* window = dynamic_cast<DeviceBaseDlg*>(openedWindow(manager, name));
    ASSERT_NE(window, nullptr);
    const auto shows = [&](const HttpApiDevice& at) {
        return window->bars().paneText(kPanePrimaryAddress) ==
               L"PRI+CTRL IP Addr: " + fromUtf8(at.address()) + L":" + std::to_wstring(at.port());
    };
    ASSERT_TRUE(waitUntil([&] { return shows(*stage); }));

    const std::unique_ptr<HttpApiDevice> moved = device("127.0.0.73");
    stage.reset();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<DanteDnssdDevice> record = http.discovery.findDevice(kDeviceHost);
            return record && record->ip == moved->address() && record->port == moved->port();
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return shows(*moved); }))
        << toUtf8(window->bars().paneText(kPanePrimaryAddress));

    dialog->OnCancel();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(20)));
    // The page lets go of the discovery and the service before they go.
    dialog->destroyWindow();
    dialog = nullptr;
    manager.setHttpApiService(nullptr);
    services.api().setHttpApiQueue(nullptr);
}

}  // namespace

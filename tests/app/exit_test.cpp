// File > Exit with metered device windows and a venue view of the same devices open, on the
// simulated devices behind the stand-in ConMon service, metering as they do on the simulated
// network: the program ends every time, in whatever order the windows close. One order is
// forced: a device window closed while the view still shows its device (it only hides), then
// Exit, the view closing first and the other window closing while the device manager waits for
// the hidden one.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "files/venue_view_file.h"
#include "files/venue_views.h"
#include "models/catalog.h"
#include "models/demo_devices.h"
#include "peers/harbrook/simulated_set.h"
#include "res/dialogs/device_window_bars.h"
#include "res/dialogs/main_dialog_template.h"
#include "settings/ansi_text.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/ui_thread.h"
#include "ui/venue/venue_view_dlg.h"

namespace {

using namespace std::chrono_literals;

constexpr wchar_t kViewName[] = L"Booth";

// How the windows close after the user's Exit.
enum class CloseOrder {
    Timers,              // each window on its own timer step
    HiddenWindowForced,  // see the file comment
};

struct Round {
    bool viewOpenedFirst;
    CloseOrder order;
};

// clang-format off
constexpr Round kRounds[] = {
    {false, CloseOrder::Timers},
    {true, CloseOrder::Timers},
    {false, CloseOrder::HiddenWindowForced},
    {true, CloseOrder::HiddenWindowForced},
};
// clang-format on

// The devices of the simulated network that venue views take, metering every 125 ms on a
// thread of their own as velmora_demo_network does; the view "Booth" in "VenueViews.xml" holds
// them all.
class MeteredNetwork {
public:
    MeteredNetwork() {
        service_.start();
        VenueViewRegistry views;
        for (const SimulatedSetDevice& set : kSimulatedSet) {
            if ((set.capabilities & kCapabilityVenueViewMeter) == 0) continue;
            SimulatedDevice::Config config;
            config.name = set.name;
            config.model = set.model;
            config.facts.capabilities = set.capabilities;
            devices_.push_back(std::make_unique<SimulatedDevice>(service_, config));
            rows_.push_back({devices_.back()->name(), devices_.back()->name(), 4, "Harbrook",
                             toAnsi(set.model)});
            VenueViewDevice entry;
            entry.identity = devices_.back()->identity();
            entry.channels = {{true, 0, L"Channel 1"}};
            views.addDevice(kViewName, entry);
        }
        saved_ = VenueViewFile(views).save();
        meters_ = std::thread([this] {
            for (int step = 0; metering_.load(); ++step) {
                for (const auto& device : devices_)
                    device->sendMeterStep(step);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(SimulatedDevice::kMeterStepMs));
            }
        });
    }
    ~MeteredNetwork() {
        metering_ = false;
        meters_.join();
    }
    MeteredNetwork(const MeteredNetwork&) = delete;
    MeteredNetwork& operator=(const MeteredNetwork&) = delete;

    bool saved() const { return saved_; }
    std::uint16_t port() const { return service_.port(); }
    const std::vector<BrowseDeviceInfo>& rows() const { return rows_; }
    // The devices whose windows meter, each with its meter switch off.
    std::vector<DeviceIdentity> meteringDevices() {
        std::vector<DeviceIdentity> metering;
        for (const auto& device : devices_) {
            const HBSettingsList* system = device->model().systemList.get();
            if (system == nullptr || !system->hasSetting(DeviceBaseDlg::kMeterSwitchId)) continue;
            device->model().systemList->setInt(DeviceBaseDlg::kMeterSwitchId, 0);
            metering.push_back(device->identity());
        }
        return metering;
    }

private:
    ConMonStandIn service_;
    std::vector<std::unique_ptr<SimulatedDevice>> devices_;
    std::vector<BrowseDeviceInfo> rows_;
    bool saved_ = false;
    std::atomic<bool> metering_{true};
    std::thread meters_;
};

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook = setMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
        ASSERT_TRUE(network.saved());
        ASSERT_TRUE(services.start());
    }
    void TearDown() override {
        // After a failure: what the program did not release goes before the windows.
        for (const std::wstring& name : manager.deviceNames()) {
            if (auto* window = dynamic_cast<Dialog*>(findWindow(manager.findDialog(name))))
                window->destroyWindow();
            while (manager.findDevice(name) != nullptr)
                manager.releaseDevice(name);
        }
        if (dialog != nullptr) dialog->destroyWindow();
        QApplication::processEvents();
        setMessageBoxHook(previousHook);
    }

    DeviceBaseDlg* windowOf(const std::wstring& name) {
        const WindowHandle handle = manager.findDialog(name);
        return handle ? dynamic_cast<DeviceBaseDlg*>(findWindow(handle)) : nullptr;
    }

    // Opens the device's window from its row and switches its meter on.
    void openMetered(const DeviceIdentity& identity) {
        dialog->deviceInfoPage().openDevice(identity);
        auto* window = dynamic_cast<DeviceBaseDlg*>(openedWindow(manager, identity.deviceName));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] {
                return window->device->localList->getInt(kLocalWindowLink) == 1 &&
                       window->meterState.load() == MeterStateOff;
            },
            20s));
        window->OnCommand(kCmdAudioMeter, ControlNotify::Clicked);
        ASSERT_TRUE(waitUntil([&] { return window->meterState.load() == MeterStateActive; }, 10s));
    }

    VenueViewDlg* view() {
        return dynamic_cast<VenueViewDlg*>(
            findWindow(dialog->deviceInfoPage().venueViewWindow(kViewName)));
    }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    MeteredNetwork network;
    DanteServices services{testServices(network.port())};
    HBDeviceManager manager;
    std::unique_ptr<VenueViewRegistry> views;
    CHarbrookControllerDlg* dialog = nullptr;
    MessageBoxHook previousHook;
};

TEST_F(ExitTest, ExitEndsTheProgramEveryTimeWithMeteredWindowsAndAVenueViewOpen) {
    qint64 slowest = 0;
    for (int round = 0; round < 20; ++round) {
        const Round& how = kRounds[round % std::size(kRounds)];
        SCOPED_TRACE(round);
        const std::vector<DeviceIdentity> metered = network.meteringDevices();
        ASSERT_EQ(metered.size(), 2u);
        views = std::make_unique<VenueViewRegistry>();  // each main window loads it anew
        AppServices app = appServices(&services, &manager, [this] { return network.rows(); });
        app.venueViews = views.get();
        dialog = new CHarbrookControllerDlg(app, ini);
        ASSERT_TRUE(dialog->create());
        dialog->show();
        dialog->deviceInfoPage().refreshDeviceList();

        if (how.viewOpenedFirst) {
            ASSERT_TRUE(dialog->bars().trigger(kFirstVenueViewCommand));
        }
        for (const DeviceIdentity& identity : metered)
            openMetered(identity);
        if (!how.viewOpenedFirst) {
            ASSERT_TRUE(dialog->bars().trigger(kFirstVenueViewCommand));
        }
        ASSERT_NE(view(), nullptr);
        // The view's devices are subscribed and the manager is done with them.
        ASSERT_TRUE(waitUntil([&] { return !manager.isRunning(); }, 20s));

        QElapsedTimer exit;
        if (how.order == CloseOrder::Timers) {
            exit.start();
            ASSERT_TRUE(dialog->bars().trigger(kCmdAppExit));
        } else {
            // The user closes one window while the view shows its device: it only hides.
            DeviceBaseDlg* hidden = windowOf(metered[1].deviceName);
            hidden->OnCancel();
            ASSERT_TRUE(manager.findDialog(metered[1].deviceName));
            DeviceBaseDlg* shown = windowOf(metered[0].deviceName);
            exit.start();
            ASSERT_TRUE(dialog->bars().trigger(kCmdAppExit));
            // The view's close step comes first: the hidden window's device is used by nobody
            // now, and the device manager waits for that window to close...
            view()->OnCancel();
            QElapsedTimer waited;
            waited.start();
            while (manager.state() != HBDeviceManager::MS_WaitReleased &&
                   waited.elapsed() < 10000) {
                serveSentMessages();
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_EQ(manager.state(), HBDeviceManager::MS_WaitReleased);
            // ... when the other window's close step releases its device.
            shown->OnCancel();
        }
        // An exit takes about a second (the devices' release, then the main dialog's
        // one-second tick); the bound leaves room for a loaded machine, and a lost close
        // never ends at all.
        EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 10s))
            << "still open " << exit.elapsed() << " ms after Exit, " << manager.deviceCount()
            << " devices held";
        slowest = std::max(slowest, exit.elapsed());
        ASSERT_EQ(manager.deviceCount(), 0u);
        dialog->destroyWindow();
        dialog = nullptr;
        QApplication::processEvents();
    }
    RecordProperty("slowest_exit_ms", static_cast<int>(slowest));
}

// A close request that found a device nobody uses and no pass of the device manager coming
// (what a lost release would leave): a second request, by Exit, Escape or the close box, asks
// the manager for a pass and the program ends.
class RepeatedCloseTest : public MainWindowFixture {};

TEST_F(RepeatedCloseTest, ASecondCloseRequestReleasesWhatTheFirstLeftBehind) {
    const DeviceIdentity demo =
        *std::find_if(g_demoDevices.begin(), g_demoDevices.end(),
                      [](const DeviceIdentity& d) { return isVenueViewModel(d.modelNumber); });
    const std::function<void(CHarbrookControllerDlg&)> requests[] = {
        [](CHarbrookControllerDlg& d) { d.bars().trigger(kCmdAppExit); },
        [](CHarbrookControllerDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CHarbrookControllerDlg& d) { d.close(); },
    };
    for (const auto& again : requests) {
        if (dialog != nullptr) dialog->destroyWindow();
        open(appServices(nullptr, &manager));
        ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
        HarbrookDevice* device = manager.acquireDevice(demo);
        ASSERT_NE(device, nullptr);
        dropViewReference(device);  // given back without a pass of the manager
        ASSERT_TRUE(dialog->bars().trigger(kCmdAppExit));
        again(*dialog);
        EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 10s));
        EXPECT_EQ(manager.deviceCount(), 0u);
    }
}

}  // namespace

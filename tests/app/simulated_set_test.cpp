// The simulated network of `scripts/run.sh --simulated` as a user meets it, on the stand-in
// ConMon service: every device's window connects (its link comes up), in the windows of the
// metering models meter packets arrive once the user switches the meter on, and the devices
// that venue views take deliver their level blocks.

#include "peers/harbrook/simulated_set.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "res/dialogs/device_window_bars.h"
#include "settings/ansi_text.h"
#include "ui/devicebase/device_base_dlg.h"

namespace {

class SimulatedSetTest : public MainWindowFixture {};

// The devices are taken one after another: each window is opened, checked, captured and closed
// before the next one opens. An ASSERT that fails ends the whole test, while an EXPECT that fails
// lets the remaining devices still be tried.
TEST_F(SimulatedSetTest, EveryWindowConnectsAndTheMeteringOnesMeter) {
    ConMonStandIn service;
    service.start();
    // Filled in the order of kSimulatedSet, so devices[i] is the peer behind kSimulatedSet[i] in
    // the loop below.
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::vector<BrowseDeviceInfo> rows;
    for (const SimulatedSetDevice& set : kSimulatedSet) {
        SimulatedDevice::Config config;
        config.name = set.name;
        config.model = set.model;
        config.facts.capabilities = set.capabilities;
        devices.push_back(std::make_unique<SimulatedDevice>(service, config));
        rows.push_back(
            {devices.back()->name(), devices.back()->name(), 4, "Harbrook", toAnsi(set.model)});
    }
    DanteServices services(testServices(service.port()));
    ASSERT_TRUE(services.start());
    open(appServices(&services, &manager, [rows] { return rows; }));
    DeviceInfoPage& page = dialog->deviceInfoPage();
    page.refreshDeviceList();
    ASSERT_EQ(page.list().rowCount(), static_cast<int>(std::size(kSimulatedSet)));

    for (std::size_t i = 0; i < devices.size(); ++i) {
        const SimulatedSetDevice& set = kSimulatedSet[i];
        SCOPED_TRACE(toAnsi(set.name));
        page.openDevice({L"Harbrook", set.name, set.name, set.model, L"", false, true});
        auto* window = dynamic_cast<DeviceBaseDlg*>(openedWindow(manager, set.name));
        // Checked before the window pointer so that a failed open reports the text of its box.
        // front() is evaluated only when the assertion fails, which means there is a box to read.
        ASSERT_TRUE(boxes.empty()) << toAnsi(boxes.front());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] { return window->device != nullptr && window->device->localList->getInt(0) == 1; },
            std::chrono::seconds(20)));
        if ((set.capabilities & kCapabilityVuMeter) != 0) {
            // The click has to wait until the window's meter state has reached MeterStateOff.
            ASSERT_TRUE(waitUntil([&] { return window->meterState.load() >= MeterStateOff; },
                                  std::chrono::seconds(10)));
            window->OnCommand(kCmdAudioMeter, ControlNotify::Clicked);
            int step = 0;
            // Each poll sends a further step, so the wait does not hang on a single packet sent
            // before the window takes meters.
            EXPECT_TRUE(waitUntil(
                [&] {
                    devices[i]->sendMeterStep(step++);
                    return window->meterState.load() == MeterStateActive;
                },
                std::chrono::seconds(10)));
            for (int more = 0; more < 6; ++more)
                devices[i]->sendMeterStep(step++);
            // Runs the event loop, so the extra steps can be handled before the screenshot.
            QTest::qWait(300);
        }
        // Not an else branch: a device with both capabilities goes through both checks, and the
        // steps start again from 0 here.
        if ((set.capabilities & kCapabilityVenueViewMeter) != 0) {
            // Every eighth step carries the level block that venue views play.
            int step = 0;
            EXPECT_TRUE(waitUntil(
                [&] {
                    devices[i]->sendMeterStep(step++);
                    // The channel count is tested first, so channels[0] is read only once a status
                    // has arrived.
                    const ChannelStatusInfo levels = window->device->getLatestChannelStatus();
                    return levels.channelCount > 0 && levels.channels[0].peak > -60;
                },
                std::chrono::seconds(10)));
        }
        saveScreenshot(*window,
                       QStringLiteral("simulated_set_%1").arg(QString::fromWCharArray(set.model)));
        window->OnCancel();
        EXPECT_TRUE(
            waitUntil([&] { return !manager.findDialog(set.name); }, std::chrono::seconds(20)));
    }
    // Closed and waited for while `services` and the simulated devices, locals of this test, still
    // exist, since the dialog was given a pointer to `services`.
    dialog->OnCancel();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(20)));
}

}  // namespace

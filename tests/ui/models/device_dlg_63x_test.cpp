// DeviceDlg63x, the window of the announcer's consoles 638, 632 and 635, against simulated
// consoles: the first exchange fills its controls, the user's choices reach the device, and
// firmware below 2.2 gets the window without the gain range and the refresh that reads only
// the microphone channel. Screenshots go to the build folder.

#include "ui/models/device_dlg_63x.h"

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_63x_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/models/announcer_console.h"

namespace devicewindowtest {
namespace {

constexpr int kMicGain = 1;    // mic-pre setting: gain, 19 to 64 dB in steps of 3
constexpr int kHighRange = 1;  // option index of "High"

using DeviceDlg63xTest = FlatWindowTest<DeviceDlg63x>;

TEST_F(DeviceDlg63xTest, EveryModelShowsTheDevicesValues) {
    for (const wchar_t* model : {L"638", L"632", L"635"}) {
        SCOPED_TRACE(modelText(model));
        SimulatedDevice& device = addDevice(model, {2, 2, 0});
        device.model().headphoneList->setOptionIndex(kGainRangeSettingId, kHighRange);
        device.model().micPreLists[0]->setInt(kMicGain, 43);
        DeviceDlg63x& window = openConnected();
        ASSERT_TRUE(processEventsUntil([&] { return window.itemText(k63xGainText) == L"43 dB"; }));
        EXPECT_TRUE(button(window, k63xGainRange[kHighRange])->isChecked());
        EXPECT_FALSE(window.item(k63xFilter)->isVisible());
        saveScreenshot(window, QStringLiteral("device_63x_") + QString::fromWCharArray(model));
        env.closeAll();
    }
}

TEST_F(DeviceDlg63xTest, UserChoicesReachTheDevice) {
    DeviceDlg63x& window = openConnected(L"638", {2, 2, 0});
    click(window, k63xGainRange[kHighRange]);
    ASSERT_TRUE(processEventsUntil([&] {
        return simulated->model().headphoneList->getOptionIndex(kGainRangeSettingId) == kHighRange;
    }));
    const int gain = simulated->model().micPreLists[0]->getInt(kMicGain);
    click(window, k63xGainUp);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().micPreLists[0]->getInt(kMicGain) == gain + 3; }));
}

// The same window for firmware with and without the gain range.
TEST_F(DeviceDlg63xTest, FirmwareBelow22HasNoGainRangeAndReadsOnlyTheMicChannel) {
    struct Case {
        FirmwareVersion firmware;
        bool gainRange;
    };
    int fullWidth = 0;
    for (const Case& c : {Case{{2, 2, 0}, true}, Case{{2, 1, 0}, false}}) {
        SCOPED_TRACE(std::to_string(c.firmware.major) + "." + std::to_string(c.firmware.minor));
        DeviceDlg63x& window = openConnected(L"635", c.firmware);
        EXPECT_EQ(window.gainRangeShown, c.gainRange);
        EXPECT_EQ(window.item(k63xHeadphoneGroup)->isVisible(), c.gainRange);
        EXPECT_EQ(window.item(k63xGainRangeLabel)->isVisible(), c.gainRange);
        EXPECT_EQ(window.item(k63xGainRange[0])->isVisible(), c.gainRange);
        EXPECT_EQ(simulated->receivedCount(GetAllDeviceSettingsId) > 0, c.gainRange);
        EXPECT_EQ(simulated->receivedCount(GetChannelInfoId) > 0, !c.gainRange);
        QWidget* strip = window.item(k63xMicGroup);
        if (c.gainRange) {
            fullWidth = window.width();
        } else {
            EXPECT_LT(window.width(), fullWidth);
            EXPECT_GE(window.width(), strip->mapTo(&window, QPoint(strip->width(), 0)).x());
            // A refresh asks again for the channel and the events.
            const std::size_t reads = simulated->receivedCount(GetChannelInfoId);
            window.refreshDevice();
            EXPECT_TRUE(processEventsUntil(
                [&] { return simulated->receivedCount(GetChannelInfoId) > reads; }));
            EXPECT_EQ(simulated->receivedCount(GetAllDeviceSettingsId), 0u);
            saveScreenshot(window, QStringLiteral("device_63x_old_firmware"));
        }
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

// DeviceDlg81x, the window of the on-air beltpack 814, against simulated beltpacks: the first
// exchange fills the controls while the meter stays hidden and the gain buttons sit in the
// middle of the strip, "Controls (A/B)" greys the fixed sidetone level after the user's choice
// and after the device's own change, and the firmware decides the talkback options and the
// capability read. Screenshots go to the build folder.

#include "ui/models/device_dlg_81x.h"

#include "comm/vendor_message_ids.h"
#include "models/device_option.h"
#include "res/dialogs/device_81x_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/devicewindow/meter_state.h"

namespace devicewindowtest {
namespace {

constexpr int kRouting = 22;     // headphone setting behind "Routing"
constexpr int kControlsAB = 23;  // headphone setting behind "Controls (A/B)"
constexpr int kTalkback = 17;    // button setting behind "Operation"

using DeviceDlg81xTest = FlatWindowTest<DeviceDlg81x>;

TEST_F(DeviceDlg81xTest, ShowsTheDevicesValuesWithTheMeterHidden) {
    SimulatedDevice& device = addDevice(L"814");
    device.model().headphoneList->setOptionIndex(kRouting, 2);
    device.model().buttonList->setOptionIndex(kTalkback, 3);
    DeviceDlg81x& window = openConnected();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k81xHeadphone[0])->currentIndex() == 2; }));
    EXPECT_EQ(combo(window, k81xButtons[0])->currentIndex(), 3);
    EXPECT_EQ(window.meterState.load(), MeterStateNotCapable);
    EXPECT_EQ(window.strip.meter.state(), ControlState::Hidden);
    EXPECT_TRUE(window.item(k81xMeterUnit)->isHidden());
    const int middle = window.item(k81xMicGroup)->geometry().center().x();
    for (const int id : {k81xGainRadios[0], k81xGainRadios[4], k81xGainLabel}) {
        EXPECT_NEAR(window.item(id)->geometry().center().x(), middle, 1) << id;
    }
    saveScreenshot(window, QStringLiteral("device_814"));
}

TEST_F(DeviceDlg81xTest, ControlsABGreysTheFixedSidetoneLevel) {
    DeviceDlg81x& window = openConnected(L"814");
    QWidget* level = window.item(k81xHeadphone[3]);
    ASSERT_TRUE(level->isEnabled());
    // The device's own change first: right after a user's change the link holds it back.
    simulated->model().headphoneList->setOptionIndex(kControlsAB, 2);
    simulated->sendSettingChange(SettingsListType::Headphone, {}, kControlsAB);
    ASSERT_TRUE(processEventsUntil([&] { return !level->isEnabled(); }));

    choose(window, k81xHeadphone[1], 0);
    EXPECT_TRUE(level->isEnabled());
    EXPECT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getOptionIndex(kControlsAB) == 0; }));
    choose(window, k81xHeadphone[1], 2);
    EXPECT_FALSE(level->isEnabled());
}

TEST_F(DeviceDlg81xTest, FirmwareDecidesTalkbackOptionsAndCapabilityRead) {
    struct Case {
        FirmwareVersion firmware;
        int talkbackOptions;  // options of "Operation"
        bool readsCapabilities;
    };
    const Case cases[] = {
        {{1, 9, 0}, 2, false},
        {{2, 1, 0}, 5, false},
        {{2, 4, 0}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firmware.major) + "." + std::to_string(c.firmware.minor));
        addDevice(L"814", c.firmware);
        DeviceDlg81x& window = openConnected();
        EXPECT_TRUE(processEventsUntil(
            [&] { return combo(window, k81xButtons[0])->count() == c.talkbackOptions; }));
        constexpr std::uint32_t kReadBits = OptionDeviceInfoCommand | OptionAskCapabilities;
        EXPECT_EQ((window.device->options.load() & kReadBits) == kReadBits, c.readsCapabilities);
        const std::size_t reads = simulated->receivedCount(GetDeviceInfoId);
        EXPECT_EQ(window.onVersionInfo(), c.readsCapabilities);
        if (c.readsCapabilities) {
            EXPECT_TRUE(processEventsUntil(
                [&] { return simulated->receivedCount(GetDeviceInfoId) > reads; }));
        }
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

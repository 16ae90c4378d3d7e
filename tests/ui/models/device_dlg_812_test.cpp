// DeviceDlg812, the window of the mic and intercom beltpack 812, against simulated beltpacks:
// both strips and the groups show the device's values and send the user's changes, the
// limiter lamp follows the "Limiter" check box at once, and metering follows the meter switch
// of the system list. Screenshots go to the build folder.

#include "ui/models/device_dlg_812.h"

#include "res/dialogs/device_812_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/devicewindow/meter_state.h"

namespace devicewindowtest {
namespace {

constexpr int kMainRoute = 30;     // headphone setting behind "Main Mic Input Routes to"
constexpr int kMicLimiter = 6;     // mic-pre setting of channel 0
constexpr int kHeadsetGain = 13;   // mic-pre setting of channel 1
constexpr int kHeadsetPower = 14;  // mic-pre setting of channel 1
constexpr int kMeterSwitch = 18;   // system setting
constexpr std::uint32_t kVuMeterCapability = 0x10;

class DeviceDlg812Test : public FlatWindowTest<DeviceDlg812> {
protected:
    // An 812 that can meter, with its meter switch and limiter as given.
    DeviceDlg812& openMetering(int meterSwitch, int limiter) {
        SimulatedFacts facts;
        facts.capabilities = kVuMeterCapability;
        SimulatedDevice& device = addDeviceWithFacts(L"812", facts);
        device.model().systemList->setInt(kMeterSwitch, meterSwitch);
        device.model().micPreLists[0]->setInt(kMicLimiter, limiter);
        DeviceDlg812& window = openConnected();
        EXPECT_TRUE(processEventsUntil(
            [&] { return window.meterCheckBox().optionIndex == meterSwitch && settled(window); }));
        return window;
    }

    static bool settled(DeviceDlg812& window) {
        const int state = window.meterState.load();
        return state == MeterStateOn || state == MeterStateOff;
    }
};

TEST_F(DeviceDlg812Test, BothStripsAndTheGroupsShowAndSendTheDevicesValues) {
    SimulatedDevice& device = addDevice(L"812");
    device.model().headphoneList->setOptionIndex(kMainRoute, 1);
    device.model().micPreLists[1]->setOptionIndex(kHeadsetGain, 3);
    DeviceDlg812& window = openConnected();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k812Headphone[0])->currentIndex() == 1; }));
    EXPECT_TRUE(button(window, k812GainRadios[3])->isChecked());
    // Only the main microphone is metered.
    EXPECT_EQ(window.strips().size(), 1u);
    saveScreenshot(window, QStringLiteral("device_812"));

    // The headset's switch and gain reach channel 1, not the main microphone.
    click(window, k812ElectretPower);
    click(window, k812GainRadios[0]);
    HBSettingsList& headset = *device.model().micPreLists[1];
    EXPECT_TRUE(processEventsUntil([&] {
        return headset.getInt(kHeadsetPower) != 0 && headset.getOptionIndex(kHeadsetGain) == 0;
    }));
    choose(window, k812Buttons[0], 0);
    EXPECT_TRUE(
        processEventsUntil([&] { return device.model().buttonList->getOptionIndex(16) == 0; }));
}

TEST_F(DeviceDlg812Test, LimiterLampFollowsTheLimiterAtOnceWhileMetering) {
    DeviceDlg812& window = openMetering(1, 0);
    const VUMeterCtrl& meter = window.strip.meter;
    EXPECT_EQ(meter.lampState(), ControlState::Disabled);
    click(window, k812Limiter);
    EXPECT_EQ(meter.lampState(), ControlState::Enabled);
    EXPECT_TRUE(processEventsUntil(
        [&] { return simulated->model().micPreLists[0]->getInt(kMicLimiter) == 1; }));
    click(window, k812Limiter);
    EXPECT_EQ(meter.lampState(), ControlState::Disabled);
}

TEST_F(DeviceDlg812Test, MeterFollowsTheDevicesMeterSwitch) {
    struct Case {
        int from, to;
        int state;          // the window's meter state after the change
        bool meterShown;    // the meter bar enabled
        ControlState lamp;  // the lamp with the limiter on
    };
    const Case cases[] = {
        {0, 1, MeterStateOn, true, ControlState::Enabled},
        {1, 0, MeterStateOff, false, ControlState::Disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        DeviceDlg812& window = openMetering(c.from, 1);
        simulated->model().systemList->setInt(kMeterSwitch, c.to);
        simulated->sendSettingChange(SettingsListType::System, {}, kMeterSwitch);
        ASSERT_TRUE(processEventsUntil([&] { return window.meterState.load() == c.state; }));
        EXPECT_EQ(window.strip.meter.state() == ControlState::Enabled, c.meterShown);
        EXPECT_EQ(window.strip.meter.lampState(), c.lamp);
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

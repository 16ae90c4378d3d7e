// The device window's meters against a simulated 657 (a model with the audio-meter option):
// the switch on the Device menu and tool 180, packets shown newest-first, the fall-back to
// level blocks when packets stop (the 4-s watchdog), level blocks played in state 3, and a
// model without the option, which never meters.

#include <gtest/gtest.h>

#include <thread>

#include "res/dialogs/device_window_bars.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/devicebase/meter_window.h"
#include "tests/ui/framework/screenshot.h"

namespace devicewindowtest {
namespace {

// Brings a window's link up against a simulated device, then checks the window's meter state and
// the first strip's bar. SetUp builds a device that can meter before any window exists, and
// openConnected opens a window on it. From there the tests trigger commands, send packets from the
// simulated device or call the window's own entry points. The last two tests add a device of their
// own instead. What depends on the device's side is waited for with processEventsUntil, while what
// the window does itself is checked at once.
class DeviceMeteringTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.stack.started());
        SimulatedDevice::Config config;
        config.name = L"sim-657";
        config.model = L"657";
        config.facts.capabilities = kVuMeterCapabilities;
        env.stack.devices.push_back(std::make_unique<SimulatedDevice>(env.stack.service, config));
        // Borrowed pointer: env.stack.devices owns the device for as long as the fixture lives.
        simulated = env.stack.devices.back().get();
    }

    MeterWindow& openConnected() {
        MeterWindow& window = env.open<MeterWindow>(env.deviceFor(*simulated));
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. A link that never comes up is recorded as a failure, and the test still goes on.
        EXPECT_TRUE(
            processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
        // Runs what is still queued when the link state turns, so the tests start from a settled
        // window.
        processPendingEvents();
        return window;
    }

    // Reads the simulated device's own settings, not the window's copy, so a changed value proves
    // that the request arrived.
    int meterSwitchOnDevice() { return simulated->model().systemList->getInt(18); }

    DeviceWindowStack env;
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceMeteringTest, ToggleSendsTheSwitchAndFollowsItOnMenuAndTool) {
    MeterWindow& window = openConnected();
    EXPECT_EQ(window.meterState.load(), MeterStateOff);
    EXPECT_EQ(window.bars().buttonImage(kToolAudioMeter), kImageMeterOff);

    ASSERT_TRUE(window.bars().trigger(kCmdAudioMeter));
    EXPECT_EQ(window.meterState.load(), MeterStateOn);
    EXPECT_TRUE(window.bars().isCommandChecked(kCmdAudioMeter));
    EXPECT_EQ(window.bars().buttonImage(kToolAudioMeter), kImageMeterOn);
    ASSERT_TRUE(processEventsUntil([&] { return meterSwitchOnDevice() == 1; }));

    // The tool has to drive the same switch as the menu command: the menu's check mark must clear
    // although the click came from the toolbar.
    ASSERT_TRUE(window.bars().trigger(kToolAudioMeter));
    EXPECT_EQ(window.meterState.load(), MeterStateOff);
    EXPECT_FALSE(window.bars().isCommandChecked(kCmdAudioMeter));
    ASSERT_TRUE(processEventsUntil([&] { return meterSwitchOnDevice() == 0; }));
    EXPECT_FALSE(window.strip.meter.bar()->isEnabled());
}

TEST_F(DeviceMeteringTest, PacketsMoveTheMeterAndStopFallingBackWithinTheWatchdog) {
    MeterWindow& window = openConnected();
    window.toggleAudioMeter();
    ASSERT_TRUE(processEventsUntil([&] { return meterSwitchOnDevice() == 1; }));
    VUMeterProgressCtrl* bar = window.strip.meter.bar();
    ASSERT_EQ(bar->levelStep(), kMeterEmptyStep);

    // Several packets at once are shown as one: the newest.
    simulated->sendMeters({{0, static_cast<std::uint8_t>(-40), static_cast<std::uint8_t>(-30), 0}});
    // Levels travel as unsigned bytes: -6 is sent as 250 and has to be read back as signed to give
    // the step of -6.
    simulated->sendMeters({{0, static_cast<std::uint8_t>(-6), static_cast<std::uint8_t>(-3), 0}});
    ASSERT_TRUE(processEventsUntil([&] { return bar->levelStep() == meterLevelStep(-6); }));
    EXPECT_EQ(window.meterState.load(), MeterStateActive);
    // The older -40 packet must be gone as well, not left queued to be shown later.
    EXPECT_EQ(window.device->getMeterBacklog(), 0u);
    saveScreenshot(window, "device_window_metering");

    // No packet for a whole 4-s period: back to state 3 (the switch is still on).
    ASSERT_TRUE(
        processEventsUntil([&] { return window.meterState.load() == MeterStateOn; }, 10000));
    EXPECT_EQ(window.meterOn(), 1);
}

TEST_F(DeviceMeteringTest, LevelBlocksArePlayedOnlyInState3) {
    MeterWindow& window = openConnected();
    ChannelStatusInfo status;
    status.channelCount = 1;
    for (std::int8_t& level : status.channels[0].levels) {
        level = -12;
    }
    // Differs from the levels on purpose: the final check passes only if the bar takes -12 from
    // the levels and not -6 from the peak.
    status.channels[0].peak = -6;
    window.device->postChannelStatus(status);
    HBMsgPacket levels;
    // The message is finished without any levels in it. It only announces them, and the values
    // come from the status posted to the device above.
    levels.beginRequest(SendVenueViewMeterId);
    levels.finish();
    const auto deliverFromWorker = [&] {
        // Calls the window from another thread, as the receive route does. The join means the call
        // has returned before this thread serves events, so onVendorMessage must not wait for the
        // user-interface thread.
        std::thread([&] { window.onVendorMessage(window.device, levels); }).join();
        processPendingEvents();
    };
    VUMeterProgressCtrl* bar = window.strip.meter.bar();
    deliverFromWorker();  // state 2: ignored
    EXPECT_EQ(bar->levelStep(), kMeterEmptyStep);

    window.toggleAudioMeter();
    // The status was posted only once, so the delivery ignored earlier must have left it in place
    // for this one.
    deliverFromWorker();
    EXPECT_EQ(bar->levelStep(), meterLevelStep(-12));
}

TEST_F(DeviceMeteringTest, PacketReachesOnlyTheStripsOfItsChannels) {
    MeterWindow& window = openConnected();
    MeterInfo packet;
    // The level is filled in while the count is still 0, so only the count can keep the bar empty.
    packet.level[0] = -20;
    window.showMeterPacket(packet);  // channel count 0
    EXPECT_EQ(window.strip.meter.bar()->levelStep(), kMeterEmptyStep);
    packet.count = 1;
    // Metering was never switched on here: showMeterPacket draws what it is given without asking
    // for the meter state.
    window.showMeterPacket(packet);
    EXPECT_EQ(window.strip.meter.bar()->levelStep(), meterLevelStep(-20));
}

TEST_F(DeviceMeteringTest, DeviceWithoutTheVuMeterCapabilityIsNotCapable) {
    // The same model as in SetUp but without the capability, so the model alone doesn't make a
    // device capable.
    SimulatedDevice& plain = env.stack.addDevice(L"sim-657-plain", L"657");
    MeterWindow& window = env.open<MeterWindow>(env.deviceFor(plain));
    ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
    processPendingEvents();
    EXPECT_EQ(window.meterState.load(), MeterStateNotCapable);
    EXPECT_EQ(window.meterStateText(), L"Not Capable");
}

TEST_F(DeviceMeteringTest, ModelWithoutTheMeterOptionOffersNoMeter) {
    SimulatedDevice& plain = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = env.open<DeviceBaseDlg>(env.deviceFor(plain), kExampleDeviceWindow);
    ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
    processPendingEvents();
    EXPECT_EQ(window.bars().action(kCmdAudioMeter), nullptr);
    EXPECT_EQ(window.visibleToolButtons(), 3);  // refresh, identify, link
    // None, not NotCapable: that state is for a model that has the option on a device that lacks
    // the capability.
    EXPECT_EQ(window.meterState.load(), MeterStateNone);
}

}  // namespace
}  // namespace devicewindowtest

// DeviceDlgChanStrip against simulated 8558, KX-9 and 8422 interfaces: the strips of the
// device's channels show its values and the rest stay hidden with the window ending at the
// last strip shown; a user's phantom-power click and gain step reach the device; the device's
// own gain change reaches its strip; a legacy device is refreshed channel by channel.

#include "ui/models/device_dlg_chan_strip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "comm/vendor_message_ids.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kGain = 1;   // mic-pre setting of the gain
constexpr int kPower = 2;  // mic-pre setting of the phantom power

QString gainText(DeviceDlgChanStrip& window, int k) {
    return qobject_cast<QLineEdit*>(window.item(k8StripGainText[k]))->text();
}

class DeviceDlgChanStripTest : public ModelWindowTest<DeviceDlgChanStrip> {};

TEST_F(DeviceDlgChanStripTest, ShowsTheDevicesChannelsAndHidesTheRest) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8558", L"8558");
    simulated.model().micPreLists[2]->setInt(kGain, 43);
    DeviceDlgChanStrip& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return gainText(window, 2) == QStringLiteral("43 dB"); }));
    EXPECT_EQ(window.attachedStrips(), 4);
    for (int k = 0; k < k8StripCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(window.item(k8StripSlider + k)->isVisible(), k < 4);
        EXPECT_EQ(window.item(k8StripPower + k)->isVisible(), k < 4);
    }
    // The window ends at the fourth strip's box, the hidden fifth one cut off.
    const int width = window.clientWidget()->width();
    EXPECT_LE(window.item(k8StripGroup + 3)->geometry().right(), width);
    EXPECT_LT(width, window.item(k8StripGroup + 4)->geometry().center().x());
    EXPECT_FALSE(window.item(k8StripGroup + 4)->isVisible());
    saveScreenshot(window, "device_8558");
}

// The 8422 speaks the legacy channel messages: its changes travel as channel information.
TEST_F(DeviceDlgChanStripTest, UserChangesReachALegacyDevice) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8422", L"8422");
    DeviceDlgChanStrip& window = openConnected(simulated);
    processPendingEvents();
    auto* power = qobject_cast<QAbstractButton*>(window.item(k8StripPower + 1));
    ASSERT_NE(power, nullptr);
    power->setChecked(true);
    window.OnCommand(k8StripPower + 1, ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated.model().micPreLists[1]->getOptionIndex(kPower) == 1; }));

    const int gainBefore = simulated.model().micPreLists[0]->getOptionIndex(kGain);
    window.OnCommand(k8StripGainUp + 0, ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated.model().micPreLists[0]->getOptionIndex(kGain) == gainBefore + 1; }));
    saveScreenshot(window, "device_8422");
}

TEST_F(DeviceDlgChanStripTest, TheDevicesGainChangeReachesItsStrip) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8558", L"8558");
    DeviceDlgChanStrip& window = openConnected(simulated);
    processPendingEvents();
    simulated.model().micPreLists[3]->setOptionIndex(kGain, 5);
    const QString expected =
        QString::fromStdWString(simulated.model().micPreLists[3]->getText(kGain));
    simulated.sendSettingChange(SettingsListType::MicPre, {-1, -1, 3}, kGain);
    ASSERT_TRUE(processEventsUntil([&] { return gainText(window, 3) == expected; }));
    EXPECT_EQ(gainText(window, 2), QStringLiteral("0 dB"));
}

TEST_F(DeviceDlgChanStripTest, ALegacyDeviceIsRefreshedChannelByChannel) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-kx9", L"KX-9");
    DeviceDlgChanStrip& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return simulated.receivedCount(GetChannelInfoId) >= 4; }));
    processPendingEvents();
    EXPECT_EQ(simulated.receivedCount(GetChannelInfoId), 4u);
    EXPECT_EQ(simulated.receivedCount(GetAllDeviceSettingsId), 0u);
    EXPECT_EQ(window.attachedStrips(), 4);
}

}  // namespace
}  // namespace devicewindowtest

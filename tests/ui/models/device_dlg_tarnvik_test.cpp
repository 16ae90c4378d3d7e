// DeviceDlgTarnvik against a simulated "Solna": the first exchange shows the gain, phantom
// power and tally sources; the phantom-power click and a tally choice reach the device; the
// device's gain change reaches the strip.

#include "ui/models/device_dlg_tarnvik.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "res/dialogs/device_tarnvik_dialog.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kGain = 1;           // mic-pre setting of the gain
constexpr int kPower = 2;          // mic-pre setting of the phantom power
constexpr int kTallySource2 = 22;  // system setting behind "Output 2 Source"

QString gainText(DeviceDlgTarnvik& window) {
    return qobject_cast<QLineEdit*>(window.item(kTarnvikGainText))->text();
}

class DeviceDlgTarnvikTest : public ModelWindowTest<DeviceDlgTarnvik> {};

TEST_F(DeviceDlgTarnvikTest, ShowsFollowsAndSendsTheDevicesValues) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-solna", L"Solna");
    HarbrookDevice& model = simulated.model();
    model.micPreLists[0]->setInt(kGain, 44);
    model.systemList->setOptionIndex(kTallySource2, 2);
    DeviceDlgTarnvik& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return gainText(window) == QStringLiteral("44 dB"); }));
    EXPECT_EQ(qobject_cast<QComboBox*>(window.item(kTarnvikTally[1]))->currentIndex(), 2);
    saveScreenshot(window, "device_solna");

    // The device's own change comes first: after a user's change the link keeps the device's
    // own setting messages out for its quiet window.
    model.micPreLists[0]->setInt(kGain, 30);
    simulated.sendSettingChange(SettingsListType::MicPre, {-1, -1, 0}, kGain);
    ASSERT_TRUE(processEventsUntil([&] { return gainText(window) == QStringLiteral("30 dB"); }));

    auto* power = qobject_cast<QAbstractButton*>(window.item(kTarnvikPhantom));
    power->setChecked(true);
    window.OnCommand(kTarnvikPhantom, ControlNotify::Clicked);
    ASSERT_TRUE(
        processEventsUntil([&] { return model.micPreLists[0]->getOptionIndex(kPower) == 1; }));

    qobject_cast<QComboBox*>(window.item(kTarnvikTally[1]))->setCurrentIndex(1);
    window.OnCommand(kTarnvikTally[1], ControlNotify::SelectionChanged);
    ASSERT_TRUE(
        processEventsUntil([&] { return model.systemList->getOptionIndex(kTallySource2) == 1; }));
}

}  // namespace
}  // namespace devicewindowtest

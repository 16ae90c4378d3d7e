// The status-lamp windows against simulated 871D, 872DR and 872DC: lamps show the device's
// status and blink (bitmaps 1 and 0 in turn on each half-second step) while a status asks for
// it, stopping at the next status event that does not; the 872 windows grey a channel's "Auto
// Null" and store it off while the party line is not active; a switch click reaches the device.

#include "ui/models/device_dlg_87x.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "res/dialogs/device_87x_dialogs.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kAutoNullA = 45;  // system setting of channel A's auto null
constexpr int kLocalPowerA = 43;

QAbstractButton* button(DeviceBaseDlg& window, int id) {
    return qobject_cast<QAbstractButton*>(window.item(id));
}

void setStatus(SimulatedDevice& simulated, int id, int value) {
    simulated.model().statusList->setInt(id, value);
    simulated.sendSettingChange(SettingsListType::Status, {}, id);
}

class DeviceDlg871DTest : public ModelWindowTest<DeviceDlg871D> {};

TEST_F(DeviceDlg871DTest, AnOutputLampBlinksWhileItsStatusIs3) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-871d", L"871D");
    simulated.model().statusList->setInt(23, 1);
    DeviceDlg871D& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return window.lamps[1].optionIndex == 1; }));
    EXPECT_EQ(window.halfSecondHook(), 0);
    saveScreenshot(window, "device_871d");

    setStatus(simulated, 22, 3);
    ASSERT_TRUE(processEventsUntil([&] { return window.halfSecondHook() == 1; }));
    EXPECT_EQ(window.lamps[0].toggleMode, 1);
    EXPECT_EQ(window.lamps[1].toggleMode, 0);
    // Each half-second step shows the other of the lamp's first two bitmaps.
    const int before = window.lamps[0].toggleState;
    window.onHalfSecond();
    EXPECT_NE(window.lamps[0].toggleState, before);
    window.onHalfSecond();
    EXPECT_EQ(window.lamps[0].toggleState, before);

    setStatus(simulated, 22, 1);
    ASSERT_TRUE(processEventsUntil([&] { return window.halfSecondHook() == 0; }));
    EXPECT_EQ(window.lamps[0].toggleMode, 0);
}

class DeviceDlg872DRTest : public ModelWindowTest<DeviceDlg872DR> {};

TEST_F(DeviceDlg872DRTest, CallLightBlinksAndGreysTheAutoNull) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-872dr", L"872DR");
    simulated.model().statusList->setInt(8, 1);  // party line active
    simulated.model().systemList->setInt(kAutoNullA, 1);
    DeviceDlg872DR& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return button(window, k872DRSwitches[1])->isChecked(); }));
    EXPECT_TRUE(window.item(k872DRSwitches[1])->isEnabled());
    EXPECT_EQ(button(window, k872DRSwitches[1])->text(), QStringLiteral("On"));

    setStatus(simulated, 10, 1);
    ASSERT_TRUE(processEventsUntil([&] { return !window.item(k872DRSwitches[1])->isEnabled(); }));
    EXPECT_EQ(window.lamps[1].toggleMode, 1);
    EXPECT_EQ(window.halfSecondHook(), 1);
    EXPECT_EQ(window.device->systemList->getInt(kAutoNullA), 0);  // stored, not sent
    EXPECT_EQ(button(window, k872DRSwitches[1])->text(), QStringLiteral("Off"));
    saveScreenshot(window, "device_872dr");

    // The local power switch reaches the device.
    const int power = simulated.model().systemList->getInt(kLocalPowerA);
    button(window, k872DRSwitches[0])->setChecked(power == 0);
    window.OnCommand(k872DRSwitches[0], ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated.model().systemList->getInt(kLocalPowerA) == (power == 0); }));
}

class DeviceDlg872DCTest : public ModelWindowTest<DeviceDlg872DC> {};

TEST_F(DeviceDlg872DCTest, AutoNullFollowsItsPartyLine) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-872dc", L"872DC");
    simulated.model().statusList->setInt(8, 1);
    simulated.model().statusList->setInt(9, 1);
    simulated.model().systemList->setInt(kAutoNullA, 1);
    DeviceDlg872DC& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return button(window, k872DCSwitches[2])->isChecked(); }));
    EXPECT_TRUE(window.item(k872DCSwitches[2])->isEnabled());

    // Channel A's party line goes inactive: its auto null is stored off and greyed; B stays.
    setStatus(simulated, 8, 0);
    ASSERT_TRUE(processEventsUntil([&] { return !window.item(k872DCSwitches[2])->isEnabled(); }));
    EXPECT_EQ(window.device->systemList->getInt(kAutoNullA), 0);
    EXPECT_EQ(button(window, k872DCSwitches[2])->text(), QStringLiteral("Off"));
    EXPECT_TRUE(window.item(k872DCSwitches[3])->isEnabled());
    // A party line at 3 blinks its lamp.
    setStatus(simulated, 9, 3);
    ASSERT_TRUE(processEventsUntil([&] { return window.lamps[1].toggleMode == 1; }));
    EXPECT_EQ(window.halfSecondHook(), 1);
    EXPECT_FALSE(window.item(k872DCSwitches[3])->isEnabled());
    saveScreenshot(window, "device_872dc");
}

}  // namespace
}  // namespace devicewindowtest

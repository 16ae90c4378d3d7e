// DeviceDlg837 and DeviceDlg838 against simulated units: the first exchange shows the device's
// values; the indicator rule (control source 0 enables the button, another source greys it and
// stores it off, source 5 also greys the configuration) and the GPI rule (a push button works
// only in button mode 2); lamps follow status events; a user's change reaches the device; an
// output-bus event for a channel no bus has refreshes nothing.

#include "ui/models/device_dlg_83x.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "res/dialogs/device_83x_dialogs.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

QAbstractButton* button(DeviceBaseDlg& window, int id) {
    return qobject_cast<QAbstractButton*>(window.item(id));
}
QComboBox* combo(DeviceBaseDlg& window, int id) {
    return qobject_cast<QComboBox*>(window.item(id));
}

constexpr int kControlSource = 2;     // device-specific setting behind "Control Source"
constexpr int kIndicatorButton = 25;  // system setting of the 837's on/off button
constexpr int kIndicatorStatus = 4;   // status setting of the 837's lamp

class DeviceDlg837Test : public ModelWindowTest<DeviceDlg837> {};

TEST_F(DeviceDlg837Test, ControlSourceRulesTheButtonAndTheConfiguration) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-837", L"837");
    HarbrookDevice& model = simulated.model();
    model.systemList->setInt(kIndicatorButton, 1);
    DeviceDlg837& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return button(window, k837Button[0])->isChecked(); }));
    EXPECT_TRUE(window.item(k837Button[0])->isEnabled());
    EXPECT_EQ(button(window, k837Button[0])->text(), QStringLiteral("On"));

    // The device's lamp follows its status.
    model.statusList->setInt(kIndicatorStatus, 1);
    simulated.sendSettingChange(SettingsListType::Status, {}, kIndicatorStatus);
    ASSERT_TRUE(processEventsUntil([&] { return window.lamp.optionIndex == 1; }));

    // The device's control source 5: the button is stored off and greyed, the configuration
    // and colours greyed.
    model.deviceSpecificList->setInt(kControlSource, 5);
    simulated.sendSettingChange(SettingsListType::DeviceSpecific, {}, kControlSource);
    ASSERT_TRUE(processEventsUntil([&] { return !window.item(k837Button[0])->isEnabled(); }));
    EXPECT_EQ(window.device->systemList->getInt(kIndicatorButton), 0);
    EXPECT_EQ(button(window, k837Button[0])->text(), QStringLiteral("Off"));
    EXPECT_FALSE(window.item(k837Combos[1])->isEnabled());
    EXPECT_FALSE(window.item(k837Colors[0])->isEnabled());
    saveScreenshot(window, "device_837");

    // The user's choice of source 0 (option 0) reaches the device and enables everything.
    combo(window, k837Combos[0])->setCurrentIndex(0);
    window.OnCommand(k837Combos[0], ControlNotify::SelectionChanged);
    EXPECT_TRUE(window.item(k837Button[0])->isEnabled());
    EXPECT_TRUE(window.item(k837Combos[1])->isEnabled());
    EXPECT_TRUE(window.item(k837Colors[1])->isEnabled());
    ASSERT_TRUE(
        processEventsUntil([&] { return model.deviceSpecificList->getInt(kControlSource) == 0; }));
}

class DeviceDlg838Test : public ModelWindowTest<DeviceDlg838> {};

TEST_F(DeviceDlg838Test, ButtonModeRulesThePushButtons) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-838", L"838");
    HarbrookDevice& model = simulated.model();
    model.buttonList->setInt(0, 1);  // GPI 1 not manual
    model.buttonList->setInt(1, 2);  // GPI 2 manual
    model.systemList->setInt(25, 1);
    DeviceDlg838& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return !window.item(k838Buttons[0])->isEnabled(); }));
    EXPECT_EQ(button(window, k838Buttons[0])->text(), QStringLiteral("Off"));
    EXPECT_EQ(window.device->systemList->getInt(25), 0);
    EXPECT_TRUE(window.item(k838Buttons[1])->isEnabled());

    // A status event lights a lamp; an output-bus event for a channel no bus has changes
    // nothing.
    model.statusList->setInt(26, 4);  // option index 2: the yellow lamp
    simulated.sendSettingChange(SettingsListType::Status, {}, 26);
    ASSERT_TRUE(processEventsUntil([&] { return window.lamps[0].optionIndex == 2; }));
    const int bus = window.buses[0].optionIndex;
    window.onCategoryChanged(SettingsListType::OutputBus, {-1, -1, 7});
    EXPECT_EQ(window.buses[0].optionIndex, bus);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k838Modes[1])->currentIndex() == 2; }));
    saveScreenshot(window, "device_838");

    // GPI 2's push button reaches the device.
    button(window, k838Buttons[1])->setChecked(true);
    window.OnCommand(k838Buttons[1], ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil([&] { return model.systemList->getInt(26) == 1; }));
}

}  // namespace
}  // namespace devicewindowtest

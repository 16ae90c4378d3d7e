// The first flat device window, DeviceDlg611, against a simulated 611 through the stand-in
// ConMon service: the first exchange fills its controls, a user's choice reaches the device,
// the device's own change reaches the window within a timer step, and the sidetone rule.
// Screenshots go to the build folder for review.

#include "ui/models/device_dlg_611.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>

#include "res/dialogs/device_611_dialog.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"

namespace devicewindowtest {
namespace {

constexpr int kControlsAB = 23;       // headphone setting behind "Controls (A/B)"
constexpr int kOperatingMode = 0;     // system setting behind "Operating Mode"
constexpr int kBacklightAction = 33;  // system setting behind "Button Backlight Mode"

QComboBox* combo(DeviceDlg611& window, int id) {
    return qobject_cast<QComboBox*>(window.item(id));
}

class DeviceDlg611Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.stack.started());
        simulated = &env.stack.addDevice(L"sim-611", L"611");
    }

    DeviceDlg611& openConnected() {
        DeviceDlg611& window = env.open<DeviceDlg611>(env.deviceFor(*simulated));
        EXPECT_TRUE(
            processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
        return window;
    }

    DeviceWindowStack env;
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg611Test, FirstExchangeFillsTheControlsFromTheDevice) {
    simulated->model().headphoneList->setInt(kControlsAB, 2);
    simulated->model().systemList->setInt(kOperatingMode, 1);
    simulated->model().micPreLists[0]->setInt(1, 54);  // gain 54 dB
    DeviceDlg611& window = openConnected();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k611System[0])->currentIndex() == 1; }));
    EXPECT_EQ(combo(window, k611Headphone[1])->currentIndex(), 2);
    // The strip labels its radio buttons with the gain values, lowest first.
    auto* radio = qobject_cast<QAbstractButton*>(window.item(k611GainRadios[3]));
    EXPECT_EQ(radio->text(), QStringLiteral("54 dB"));
    EXPECT_TRUE(radio->isChecked());
    // "Controls (A/B)" at index 2 fixes the sidetone level.
    EXPECT_FALSE(window.item(k611Headphone[3])->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("sim-611"));
    saveScreenshot(window, "device_611");
}

TEST_F(DeviceDlg611Test, UserChoiceReachesTheDeviceAndTheSidetoneRuleFollowsIt) {
    DeviceDlg611& window = openConnected();
    QComboBox* controls = combo(window, k611Headphone[1]);
    controls->setCurrentIndex(2);
    window.OnCommand(k611Headphone[1], ControlNotify::SelectionChanged);
    EXPECT_FALSE(window.item(k611Headphone[3])->isEnabled());
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getInt(kControlsAB) == 2; }));
    controls->setCurrentIndex(0);
    window.OnCommand(k611Headphone[1], ControlNotify::SelectionChanged);
    EXPECT_TRUE(window.item(k611Headphone[3])->isEnabled());

    QComboBox* backlight = combo(window, k611System[2]);
    backlight->setCurrentIndex(1);
    window.OnCommand(k611System[2], ControlNotify::SelectionChanged);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().systemList->getInt(kBacklightAction) == 2; }));
}

TEST_F(DeviceDlg611Test, DeviceSideChangeReachesTheWindowWithinATimerStep) {
    DeviceDlg611& window = openConnected();
    processPendingEvents();
    ASSERT_EQ(combo(window, k611Headphone[1])->currentIndex(), 0);
    simulated->model().headphoneList->setInt(kControlsAB, 2);
    simulated->sendSettingChange(SettingsListType::Headphone, {}, kControlsAB);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k611Headphone[1])->currentIndex() == 2; }));
    EXPECT_FALSE(window.item(k611Headphone[3])->isEnabled());
}

TEST_F(DeviceDlg611Test, WindowWithoutADeviceStaysEmpty) {
    auto* window = new DeviceDlg611();
    ASSERT_TRUE(window->create());
    EXPECT_EQ(window->bars().menuBar(), nullptr);
    EXPECT_FALSE(window->hasTimer(window->timerId()));
    window->destroyWindow();
    processPendingEvents();
}

}  // namespace
}  // namespace devicewindowtest

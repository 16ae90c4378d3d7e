// DeviceDlgQRT against a simulated QRT-01: the first exchange shows the device's gain, sidetone
// level and gain range; a user's choice and a gain-range click reach the device; the device's
// own change reaches its combo box.

#include "ui/models/device_dlg_qrt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "res/dialogs/device_qrt_dialog.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kHeadsetGain = 13;    // mic-pre setting of the headset gain
constexpr int kSidetoneLevel = 21;  // headphone setting behind "Sidetone Level"
constexpr int kLedIntensity = 4;    // system setting behind "LED Intensity"
constexpr int kTalkback = 17;       // button setting behind "Sidebar"

QComboBox* combo(DeviceDlgQRT& window, int id) {
    return qobject_cast<QComboBox*>(window.item(id));
}
QAbstractButton* button(DeviceDlgQRT& window, int id) {
    return qobject_cast<QAbstractButton*>(window.item(id));
}

class DeviceDlgQrtTest : public ModelWindowTest<DeviceDlgQRT> {
protected:
    void SetUp() override {
        ModelWindowTest::SetUp();
        simulated = &env.stack.addDevice(L"sim-qrt", L"QRT-01");
    }
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlgQrtTest, ShowsTheDevicesValues) {
    HarbrookDevice& model = simulated->model();
    model.micPreLists[0]->setInt(kHeadsetGain, 42);
    model.headphoneList->setOptionIndex(kSidetoneLevel, 3);
    model.headphoneList->setOptionIndex(DeviceDlgQRT::kGainRangeId, 1);
    DeviceDlgQRT& window = openConnected(*simulated);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, kQrtSidetoneLevel)->currentIndex() == 3; }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(window.item(kQrtGainText))->text(), QStringLiteral("42 dB"));
    EXPECT_TRUE(button(window, kQrtGainRange[1])->isChecked());
    EXPECT_FALSE(button(window, kQrtGainRange[0])->isChecked());
    EXPECT_TRUE(window.item(kQrtAutoSubscribe)->isVisible());
    saveScreenshot(window, "device_qrt");
}

TEST_F(DeviceDlgQrtTest, UserChangesReachTheDeviceAndTheDevicesChangeTheWindow) {
    DeviceDlgQRT& window = openConnected(*simulated);
    processPendingEvents();
    HarbrookDevice& model = simulated->model();
    // The device's own change comes first: after a user's change the link keeps the device's
    // own setting messages out for its quiet window.
    model.buttonList->setOptionIndex(kTalkback, 0);
    simulated->sendSettingChange(SettingsListType::Buttons, {}, kTalkback);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, kQrtSidebar)->currentIndex() == 0; }));

    const int intensity = 1 - model.systemList->getOptionIndex(kLedIntensity);
    combo(window, kQrtLedIntensity)->setCurrentIndex(intensity);
    window.OnCommand(kQrtLedIntensity, ControlNotify::SelectionChanged);
    ASSERT_TRUE(processEventsUntil(
        [&] { return model.systemList->getOptionIndex(kLedIntensity) == intensity; }));

    const int range = 1 - model.headphoneList->getOptionIndex(DeviceDlgQRT::kGainRangeId);
    button(window, kQrtGainRange[range])->setChecked(true);
    window.OnCommand(kQrtGainRange[range], ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil(
        [&] { return model.headphoneList->getOptionIndex(DeviceDlgQRT::kGainRangeId) == range; }));
}

}  // namespace
}  // namespace devicewindowtest

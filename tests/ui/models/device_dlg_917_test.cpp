// DeviceDlg917 against a simulated 917: the first exchange shows the device's three choices, a
// user's choice reaches the device and the device's own change reaches its combo box; the
// three combos sit in the frame "Input Configuration".

#include "ui/models/device_dlg_917.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "res/dialogs/device_917_dialog.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kInputButton = 0;  // device-specific setting behind "Button Routing (Stereo Pairs)"
constexpr int kPairBMode = 2;    // behind "Stereo Pair B Mode"

QComboBox* combo(DeviceDlg917& window, int row) {
    return qobject_cast<QComboBox*>(window.item(k917Combos[row]));
}

class DeviceDlg917Test : public ModelWindowTest<DeviceDlg917> {};

TEST_F(DeviceDlg917Test, ShowsFollowsAndSendsTheDevicesChoices) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-917", L"917");
    HBSettingsList& list = *simulated.model().deviceSpecificList;
    list.setOptionIndex(kInputButton, 2);
    DeviceDlg917& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return combo(window, 0)->currentIndex() == 2; }));
    saveScreenshot(window, "device_917");
    // The three combos and their labels sit in the frame "Input Configuration"; "Output
    // Configuration" frames none of them.
    const QRect input = window.item(k917InputGroup)->geometry();
    const QRect output = window.item(k917OutputGroup)->geometry();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        for (const int id : {k917Combos[row], k917Labels[row]}) {
            const QRect rect = window.item(id)->geometry();
            EXPECT_TRUE(input.contains(rect)) << id;
            EXPECT_FALSE(output.intersects(rect)) << id;
        }
    }

    // The device's own change comes first: after a user's change the link keeps the device's
    // own setting messages out for its quiet window.
    list.setOptionIndex(kInputButton, 0);
    simulated.sendSettingChange(SettingsListType::DeviceSpecific, {}, kInputButton);
    ASSERT_TRUE(processEventsUntil([&] { return combo(window, 0)->currentIndex() == 0; }));

    combo(window, 2)->setCurrentIndex(1);
    window.OnCommand(k917Combos[2], ControlNotify::SelectionChanged);
    ASSERT_TRUE(processEventsUntil([&] { return list.getOptionIndex(kPairBMode) == 1; }));
}

}  // namespace
}  // namespace devicewindowtest

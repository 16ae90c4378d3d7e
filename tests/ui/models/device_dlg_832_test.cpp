// The GPO-interface sheet window DeviceDlg832 against a simulated 832 through the stand-in
// ConMon service: its pages, the on/off interlock by button mode, a user's choice reaching the
// device and the status lamps. Screenshots of both pages go to the build folder.

#include "ui/models/device_dlg_832.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "models/catalog.h"
#include "res/dialogs/device_832_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"
#include "ui/models/on_off_outputs.h"

namespace devicewindowtest {
namespace {

TEST(DeviceDlg832Test, ButtonModeGovernsTheOnOffButtonAndLampsFollowTheStatus) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"832")).make, nullptr);
    DeviceWindowStack env{sheetLinkSettings()};
    ASSERT_TRUE(env.stack.started());
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-832", L"832");
    HarbrookDevice& device = env.deviceFor(simulated);
    auto& window = env.open<DeviceDlg832>(device);
    ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(device) == LinkConnected; }));
    processPendingEvents();
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("GPO Settings"));

    DevicePage832Gen& general = *window.general;
    HBSettingsList& buttonsList = *device.getSettingsList(SettingsListType::Buttons, {});
    int manual = -1;
    for (int k = 0; k < buttonsList.getOptionCount(0); ++k) {
        if (buttonsList.getOptionValue(0, k) == DevicePage832Gen::kManualMode) manual = k;
    }
    ASSERT_GE(manual, 0);
    auto* mode = qobject_cast<QComboBox*>(general.item(k832Modes[0]));
    auto* button = qobject_cast<QAbstractButton*>(general.item(k832Buttons[0]));
    mode->setCurrentIndex(manual);
    general.OnCommand(k832Modes[0], ControlNotify::SelectionChanged);
    EXPECT_TRUE(button->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] {
        return simulated.model().getSettingsList(SettingsListType::Buttons, {})->getInt(0) ==
               DevicePage832Gen::kManualMode;
    }));
    mode->setCurrentIndex(manual == 0 ? 1 : 0);
    general.OnCommand(k832Modes[0], ControlNotify::SelectionChanged);
    EXPECT_FALSE(button->isEnabled());
    // The next refresh of the button list switches the GPO off locally.
    device.systemList->setInt(kOnOffSettings[0], 1);
    general.onSettingChanged(SettingsListType::Buttons, {});
    general.updateData(false);
    EXPECT_EQ(device.systemList->getInt(kOnOffSettings[0]), 0);
    EXPECT_EQ(button->text(), QStringLiteral("Off"));

    // The third status option shows the third lamp, the yellow one.
    HBSettingsList* status = device.getSettingsList(SettingsListType::Status, {});
    ASSERT_NE(status, nullptr);
    status->setInt(status->getIdAt(0), status->getOptionValue(status->getIdAt(0), 2));
    general.onSettingChanged(SettingsListType::Status, {});
    EXPECT_EQ(general.lamps[0].optionIndex, 2);

    saveScreenshot(window, QStringLiteral("device_832_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_832_gpo"));
}

}  // namespace
}  // namespace devicewindowtest

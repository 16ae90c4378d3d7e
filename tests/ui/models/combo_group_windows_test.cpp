// The windows that are combo-box groups with a microphone strip (717, 777A, 771A, 774A, 8519,
// 8515) or a minimum-level radio group (757A, 753A) against simulated devices: each opens,
// shows the device's values, and a user's choice reaches the device; the "Aux Power" check box
// of 8519 and 8515; the 774A's capability read from firmware 1.4 on. Screenshots go to the
// build folder.

#include <functional>

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_717_dialog.h"
#include "res/dialogs/device_757a_dialog.h"
#include "res/dialogs/device_75xa_dialog.h"
#include "res/dialogs/device_774a_dialog.h"
#include "res/dialogs/device_77xa_dialog.h"
#include "res/dialogs/device_8488_dialog.h"
#include "res/dialogs/device_8515_dialog.h"
#include "res/dialogs/device_8519_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/framework/tool_tip.h"
#include "ui/models/announcer_console.h"
#include "ui/models/device_dlg_717.h"
#include "ui/models/device_dlg_8488.h"
#include "ui/models/device_dlg_beltpacks.h"
#include "ui/models/flat_window.h"

namespace devicewindowtest {
namespace {

class ComboGroupWindowsTest : public FlatWindowTest<ComboGroupWindow> {
protected:
    using Open = std::function<ComboGroupWindow&(ComboGroupWindowsTest&)>;
    template <class W>
    static Open opener() {
        return [](ComboGroupWindowsTest& test) -> ComboGroupWindow& {
            return test.openConnectedAs<W>();
        };
    }
};

struct WindowCase {
    const wchar_t* model;
    std::function<ComboGroupWindow&(ComboGroupWindowsTest&)> open;
    int headphone;  // the control of headphone row 0
    int button;     // the control of button row 0
};

// The option index of row 0 of a list.
int rowZeroIndex(HarbrookDevice& device, SettingsListType type) {
    HBSettingsList* list = device.getSettingsList(type, {});
    return list->getOptionIndex(list->getIdAt(0));
}

TEST_F(ComboGroupWindowsTest, EveryModelShowsTheDevicesValuesAndSendsAChoice) {
    const WindowCase cases[] = {
        {L"717", opener<DeviceDlg717>(), k717Headphone[0], k717Buttons[0]},
        {L"777A", opener<DeviceDlg77XA>(), k77XAHeadphone[0], k77XAButtons[0]},
        {L"771A", opener<DeviceDlg77XA>(), k77XAHeadphone[0], k77XAButtons[0]},
        {L"774A", opener<DeviceDlg774A>(), k774AHeadphone[0], k774AButtons[0]},
        {L"8519", opener<DeviceDlg8519>(), k8519Headphone[0], k8519Buttons[0]},
        {L"8515", opener<DeviceDlg8515>(), k8515Headphone[0], k8515Buttons[0]},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(modelText(c.model));
        SimulatedDevice& device = addDevice(c.model);
        HBSettingsList* headphone = device.model().getSettingsList(SettingsListType::Headphone, {});
        ASSERT_NE(headphone, nullptr);
        headphone->setOptionIndex(headphone->getIdAt(0), 1);
        ComboGroupWindow& window = c.open(*this);
        ASSERT_TRUE(
            processEventsUntil([&] { return combo(window, c.headphone)->currentIndex() == 1; }));

        QComboBox* buttonCombo = combo(window, c.button);
        ASSERT_GT(buttonCombo->count(), 1);
        const int choice = (buttonCombo->currentIndex() + 1) % buttonCombo->count();
        choose(window, c.button, choice);
        EXPECT_TRUE(processEventsUntil(
            [&] { return rowZeroIndex(device.model(), SettingsListType::Buttons) == choice; }));
        saveScreenshot(window, QStringLiteral("device_") + QString::fromWCharArray(c.model));
        env.closeAll();
    }
}

TEST_F(ComboGroupWindowsTest, BeltpacksWithoutAStripShowAndSendTheMinimumLevel) {
    struct Case {
        const wchar_t* model;
        Open open;
        int headphone;      // the control of headphone row 0
        const int* levels;  // "Full Mute", "-40 dB"
    };
    const Case cases[] = {
        {L"757A", opener<DeviceDlg757A>(), k757AHeadphone[0], k757AMinimumLevel},
        {L"753A", opener<DeviceDlg75XA>(), k75XAHeadphone[0], k75XAMinimumLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modelText(c.model));
        SimulatedDevice& device = addDevice(c.model);
        HBSettingsList* headphone = device.model().getSettingsList(SettingsListType::Headphone, {});
        headphone->setOptionIndex(headphone->getIdAt(0), 1);
        headphone->setOptionIndex(kMinimumLevelSettingId, 1);
        ComboGroupWindow& window = c.open(*this);
        ASSERT_TRUE(
            processEventsUntil([&] { return combo(window, c.headphone)->currentIndex() == 1; }));
        EXPECT_TRUE(button(window, c.levels[1])->isChecked());
        click(window, c.levels[0]);
        EXPECT_TRUE(processEventsUntil(
            [&] { return headphone->getOptionIndex(kMinimumLevelSettingId) == 0; }));
        saveScreenshot(window, QStringLiteral("device_") + QString::fromWCharArray(c.model));
        env.closeAll();
    }
}

TEST_F(ComboGroupWindowsTest, AuxPowerShowsAndSwitchesSystemRowOne) {
    struct Case {
        const wchar_t* model;
        int auxPower;
    };
    for (const Case& c : {Case{L"8519", k8519AuxPower}, Case{L"8515", k8515AuxPower}}) {
        SCOPED_TRACE(modelText(c.model));
        SimulatedDevice& device = addDevice(c.model);
        HBSettingsList* system = device.model().getSettingsList(SettingsListType::System, {});
        ASSERT_GT(system->getCount(), 1);
        const int auxPower = system->getIdAt(1);
        system->setOptionIndex(auxPower, 1);
        ComboGroupWindow& window =
            c.model == std::wstring_view(L"8519")
                ? static_cast<ComboGroupWindow&>(openConnectedAs<DeviceDlg8519>())
                : openConnectedAs<DeviceDlg8515>();
        ASSERT_TRUE(processEventsUntil([&] { return button(window, c.auxPower)->isChecked(); }));
        click(window, c.auxPower);
        EXPECT_TRUE(processEventsUntil([&] { return system->getOptionIndex(auxPower) == 0; }));
        env.closeAll();
    }
}

// The 8488's input routes: row 0 of the input-channel list of each channel.
TEST_F(ComboGroupWindowsTest, HeadsetInterface8488ShowsAndSendsItsInputRoutes) {
    SimulatedDevice& device = addDevice(L"8488");
    const auto routeList = [&](int channel) {
        return device.model().getSettingsList(SettingsListType::InputChannel, {-1, -1, channel});
    };
    routeList(2)->setOptionIndex(routeList(2)->getIdAt(0), 3);
    DeviceDlg8488& window = openConnectedAs<DeviceDlg8488>();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k8488Routes[2])->currentIndex() == 3; }));
    EXPECT_EQ(window.helpToolTip->tipText(window.item(k8488HelpMark)), kMuteLevelHelpText);
    saveScreenshot(window, QStringLiteral("device_8488"));

    // A change made on the device reaches its combo (before any change of the user's: that
    // one opens the quiet period, in which the device's own setting messages are dropped).
    routeList(2)->setOptionIndex(routeList(2)->getIdAt(0), 2);
    device.sendSettingChange(SettingsListType::InputChannel, {-1, -1, 2}, routeList(2)->getIdAt(0));
    EXPECT_TRUE(
        processEventsUntil([&] { return combo(window, k8488Routes[2])->currentIndex() == 2; }));

    choose(window, k8488Routes[1], 0);
    EXPECT_TRUE(processEventsUntil(
        [&] { return routeList(1)->getOptionIndex(routeList(1)->getIdAt(0)) == 0; }));
}

// From firmware 1.4 on the 774A reports its capabilities before its settings are read.
TEST_F(ComboGroupWindowsTest, Beltpack774AReadsItsCapabilitiesFromFirmware14) {
    struct Case {
        FirmwareVersion firmware;
        bool readsCapabilities;
    };
    for (const Case& c : {Case{{1, 3, 0}, false}, Case{{1, 4, 0}, true}, Case{{2, 0, 0}, true}}) {
        SCOPED_TRACE(std::to_string(c.firmware.major) + "." + std::to_string(c.firmware.minor));
        addDevice(L"774A", c.firmware);
        DeviceDlg774A& window = openConnectedAs<DeviceDlg774A>();
        const std::size_t reads = simulated->receivedCount(GetDeviceInfoId);
        EXPECT_EQ(window.onVersionInfo(), c.readsCapabilities);
        // Without a read nothing is queued: a short wait is enough to see none arrive.
        const bool read =
            processEventsUntil([&] { return simulated->receivedCount(GetDeviceInfoId) > reads; },
                               c.readsCapabilities ? 20000 : 300);
        EXPECT_EQ(read, c.readsCapabilities);
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

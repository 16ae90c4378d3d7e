// The windows that are combo-box groups with a microphone strip (717, 777A, 771A, 774A, 8519,
// 8515) or a minimum-level radio group (757A, 753A) against simulated devices: each opens,
// shows the device's values, and a user's choice reaches the device; the "Aux Power" check box
// of 8519 and 8515; the 774A's capability read from firmware 1.4 on; the input-channel grids
// of the headset interfaces 8488 and 8482. Screenshots go to the build folder.

#include <functional>

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_717_dialog.h"
#include "res/dialogs/device_757a_dialog.h"
#include "res/dialogs/device_75xa_dialog.h"
#include "res/dialogs/device_774a_dialog.h"
#include "res/dialogs/device_77xa_dialog.h"
#include "res/dialogs/device_8482_dialog.h"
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

// The 8482's grid: rows 0 to 3 of the input-channel list of each channel; the analog line
// inputs' fourth cell has no window and is still bound.
TEST_F(ComboGroupWindowsTest, HeadsetInterface8482ShowsItsGridAndSendsACell) {
    SimulatedDevice& device = addDevice(L"8482");
    const auto inputList = [&](int channel) {
        return device.model().getSettingsList(SettingsListType::InputChannel, {-1, -1, channel});
    };
    HBSettingsList* line1 = inputList(2);
    line1->setOptionIndex(line1->getIdAt(0), 3);  // headphone route
    line1->setOptionIndex(line1->getIdAt(2), 2);  // input level
    line1->setOptionIndex(line1->getIdAt(3), 5);  // line output level, no window
    DeviceDlg8482& window = openConnectedAs<DeviceDlg8482>();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k8482Grid[8])->currentIndex() == 3; }));
    EXPECT_EQ(combo(window, k8482Grid[10])->currentIndex(), 2);
    EXPECT_EQ(window.grid(0)[11].optionIndex, 5);
    for (const int mark : k8482HelpMarks) {
        EXPECT_EQ(window.helpToolTip->tipText(window.item(mark)), kMuteLevelHelpText);
    }
    saveScreenshot(window, QStringLiteral("device_8482"));

    choose(window, k8482Grid[3], 7);  // Dante input 1's line output level
    HBSettingsList* dante1 = inputList(0);
    EXPECT_TRUE(
        processEventsUntil([&] { return dante1->getOptionIndex(dante1->getIdAt(3)) == 7; }));
}

// A change of an input channel refreshes the four cells of its grid row, the windowless one
// too, and nothing else; a channel beyond the grid refreshes nothing.
TEST_F(ComboGroupWindowsTest, HeadsetInterface8482RefreshesTheGridRowOfTheChannel) {
    addDevice(L"8482");
    DeviceDlg8482& window = openConnectedAs<DeviceDlg8482>();
    const std::span<DialogComboBox> cells = window.grid(0);
    std::vector<int> before;
    for (const DialogComboBox& cell : cells) {
        before.push_back(cell.optionIndex);
    }
    // Every setting of channel 2 takes its next option, as a report of the device would.
    HBSettingsList* line1 =
        window.device->getSettingsList(SettingsListType::InputChannel, {-1, -1, 2});
    for (int row = 0; row < k8482GridColumns; ++row) {
        const int id = line1->getIdAt(row);
        line1->setOptionIndex(id, (line1->getOptionIndex(id) + 1) % line1->getOptionCount(id));
    }
    const auto changedCells = [&] {
        std::vector<std::size_t> changed;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (cells[k].optionIndex != before[k]) changed.push_back(k);
        }
        return changed;
    };
    window.onCategoryChanged(SettingsListType::InputChannel, {-1, -1, k8482GridRows});
    EXPECT_TRUE(changedCells().empty());
    window.onCategoryChanged(SettingsListType::InputChannel, {-1, -1, 2});
    EXPECT_EQ(changedCells(), (std::vector<std::size_t>{8, 9, 10, 11}));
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

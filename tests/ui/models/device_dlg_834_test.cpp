// DeviceDlg834 against simulated 834 units: the firmware rules as a table (the call sources'
// and line outputs' option values, the audio minimum on times hidden below 2.3); "Disable Mode
// 2" while mode 2 is active sends the switch, shows mode 1 at once without sending it and greys
// "Mode 2"; a combo choice reaches the device; the colour buttons show the unit's colours.

#include "ui/models/device_dlg_834.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "res/dialogs/device_834_dialog.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

// Setting ids in the unit's device-specific list. The active mode is stored as 1 or 2, not as a
// zero-based index.
constexpr int kActiveMode = 0;
constexpr int kDisableMode2 = 12;  // "mode_enable": value 1 (unchecked) and 0 (checked)
constexpr int kCallSource1 = 2;
constexpr int kLineOut2 = 22;
constexpr int kVisualAction1 = 7;
constexpr int kColors[] = {4, 15};  // colours of mode 1 and mode 2, 0x00BBGGRR

// Keeps the list's own order, so comparing two results checks the order of the options as well as
// their values. A setting without options gives an empty vector.
std::vector<int> optionValues(const HBSettingsList& list, int id) {
    std::vector<int> values;
    for (int k = 0; k < list.getOptionCount(id); ++k) {
        values.push_back(list.getOptionValue(id, k));
    }
    return values;
}

class DeviceDlg834Test : public ModelWindowTest<DeviceDlg834> {};

TEST_F(DeviceDlg834Test, FirmwareNarrowsTheOptions) {
    // An empty callSources means the unit's own options must stay as they are, which the check
    // below replaces with the values read from the simulated unit.
    const struct {
        const wchar_t* name;
        FirmwareVersion firmware;
        std::vector<int> callSources;
        bool lineOutsNarrowed;
        bool audioMinimumShown;
    } cases[] = {{L"sim-834-11", {1, 1, 0}, {1, 2}, true, false},
                 {L"sim-834-125", {1, 2, 5}, {1, 2, 3}, false, false},
                 {L"sim-834-23", {2, 3, 0}, {}, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware.key());
        // Each pass adds another unit to the same stack, so each case has its own name.
        SimulatedDevice& simulated = env.stack.addDevice(c.name, L"834", c.firmware);
        // Read from the simulated unit's model, not from the window's device, so the expected
        // values stay independent of the narrowing under test.
        const std::vector<int> defaultLineOuts =
            optionValues(*simulated.model().deviceSpecificList, kLineOut2);
        const std::vector<int> defaultCallSources =
            optionValues(*simulated.model().deviceSpecificList, kCallSource1);
        DeviceDlg834& window = openConnected(simulated);
        processPendingEvents();
        const HBSettingsList& list = *window.device->deviceSpecificList;
        EXPECT_EQ(optionValues(list, kCallSource1),
                  c.callSources.empty() ? defaultCallSources : c.callSources);
        const std::vector<int> oldLineOuts = {0, 3, 1, 2};
        EXPECT_EQ(optionValues(list, kLineOut2),
                  c.lineOutsNarrowed ? oldLineOuts : defaultLineOuts);
        // The list alone would not prove that the user sees the narrowed choice, so the combo must
        // hold as many entries: two for firmware 1.1, three for 1.2.5.
        EXPECT_EQ(qobject_cast<QComboBox*>(window.item(k834Combos[0]))->count(),
                  static_cast<int>(optionValues(list, kCallSource1).size()));
        EXPECT_EQ(window.item(k834Combos[9])->isVisible(), c.audioMinimumShown);
        EXPECT_EQ(window.item(k834Combos[19])->isVisible(), c.audioMinimumShown);
        if (c.audioMinimumShown) saveScreenshot(window, "device_834");
        window.OnCancel();
        processPendingEvents();
    }
}

TEST_F(DeviceDlg834Test, DisablingMode2MakesMode1Active) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-834", L"834", {2, 3, 0});
    HBSettingsList& model = *simulated.model().deviceSpecificList;
    // Set before the window opens, so that mode 2 arrives with the first exchange.
    model.setInt(kActiveMode, 2);
    DeviceDlg834& window = openConnected(simulated);
    ASSERT_EQ(model.getInt(kDisableMode2), 1);
    auto* mode2 = qobject_cast<QAbstractButton*>(window.item(k834ActiveMode[1]));
    // Waiting for the checked button shows that the unit's values have arrived. Without it the
    // steps below could run on controls not yet filled.
    ASSERT_TRUE(processEventsUntil([&] { return mode2->isChecked(); }));
    EXPECT_TRUE(mode2->isEnabled());

    auto* disable = qobject_cast<QAbstractButton*>(window.item(k834DisableMode2));
    // In Qt, setChecked does not emit clicked, so the command is passed to the window by hand.
    disable->setChecked(true);
    window.OnCommand(k834DisableMode2, ControlNotify::Clicked);
    // Checked without processing events in between: the window must switch to mode 1 itself, not
    // wait for the unit's answer.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(window.item(k834ActiveMode[0]))->isChecked());
    EXPECT_FALSE(mode2->isEnabled());
    EXPECT_EQ(window.device->deviceSpecificList->getInt(kActiveMode), 1);
    ASSERT_TRUE(processEventsUntil([&] { return model.getInt(kDisableMode2) == 0; }));
    // Gives an active mode sent by mistake the chance to arrive before the next check. The
    // window's list now holds 1 while the unit still holds 2.
    processPendingEvents();
    EXPECT_EQ(model.getInt(kActiveMode), 2);  // the window does not send the active mode

    auto* action = qobject_cast<QComboBox*>(window.item(k834Combos[3]));
    // Picks an entry other than the current one, 0 to 1 or anything else to 0, so the choice is a
    // real change.
    const int index = action->currentIndex() == 0 ? 1 : 0;
    action->setCurrentIndex(index);
    window.OnCommand(k834Combos[3], ControlNotify::SelectionChanged);
    ASSERT_TRUE(processEventsUntil([&] { return model.getOptionIndex(kVisualAction1) == index; }));
}

TEST_F(DeviceDlg834Test, ColourButtonsShowTheUnitsColours) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-834-colours", L"834", {2, 3, 0});
    HBSettingsList& model = *simulated.model().deviceSpecificList;
    // In 0x00BBGGRR order the first is pure red, the second blue 255 with green 128 and no red.
    // Swapped bytes or swapped modes would therefore fail.
    const int shown[] = {0x0000FF, 0xFF8000};
    for (std::size_t m = 0; m < 2; ++m) {
        model.setInt(kColors[m], shown[m]);
    }
    DeviceDlg834& window = openConnected(simulated);
    for (std::size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        // EXPECT rather than ASSERT, so that mode 2 is still checked when mode 1 fails.
        EXPECT_TRUE(processEventsUntil(
            [&] { return window.colors[m].shownColor() == static_cast<std::uint32_t>(shown[m]); }));
    }
}

}  // namespace
}  // namespace devicewindowtest

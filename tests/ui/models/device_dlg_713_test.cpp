// The intercom-station sheet window DeviceDlg71x (713) against simulated 713s through the
// stand-in ConMon service: its pages, the microphone-source interlock of the General page, the
// Button Mode rule of the grid and the firmware rules of both pages. Screenshots of both pages
// go to the build folder for review.

#include "ui/models/device_dlg_713.h"

#include <gtest/gtest.h>

#include "models/catalog.h"
#include "res/dialogs/device_713_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/framework/message_box.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// Fixture that also stands in for the user at message boxes. The hook stores the text and answers
// at once, so a refused choice can be checked in `boxes` without a modal box halting the test.
class DeviceDlg713Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.stack.started());
        // Installing a hook returns the one before it, which TearDown() puts back. The lambda
        // captures `this`, so it must not stay installed once the fixture is gone.
        previousHook = setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override { setMessageBoxHook(previousHook); }

    // The caller gives the name because the firmware test opens several devices on one stack and
    // needs a different one for each.
    DeviceDlg71x& openConnected(FirmwareVersion firmware, const std::wstring& name) {
        return openSheetWindow<DeviceDlg71x>(env, simulated, name, L"713", firmware);
    }

    // The list on the device's side. What is read here has really arrived at the device, unlike
    // the window's copy `own` in the tests.
    HBSettingsList& simulatedMicPre() { return *simulated->model().micPreLists[0]; }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
    MessageBoxHook previousHook;
    // Texts in the order of appearance, collected over the whole test and not cleared between
    // steps.
    std::vector<std::wstring> boxes;
};

// Checks the page order and one change reported by the device, then that the first combo box of
// each channel is shown.
TEST_F(DeviceDlg713Test, OpensItsPagesInOrderWithTheDevicesValues) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"713")).make, nullptr);
    DeviceDlg71x& window = openConnected({3, 0, 0}, L"sim-713");
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Channel Specific"));
    HarbrookDevice& model = simulated->model();
    // Position 1 of the headphone list matches k713Headphone[1], and option index 1 is the one the
    // combo box must end on.
    const int dimId = model.headphoneList->getIdAt(1);
    model.headphoneList->setInt(dimId, model.headphoneList->getOptionValue(dimId, 1));
    simulated->sendSettingChange(SettingsListType::Headphone, {}, dimId);
    EXPECT_TRUE(processEventsUntil(
        [&] { return combo(*window.general, k713Headphone[1])->currentIndex() == 1; }));
    for (int c = 0; c < k713Channels; ++c) {
        // The channel page is not the active one yet, so isVisible() would be false. isVisibleTo()
        // asks whether the control would show if its page did.
        EXPECT_TRUE(window.channels->item(k713ChannelCombos[c][0])->isVisibleTo(window.channels));
    }
    saveScreenshot(window, QStringLiteral("device_713_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_713_channels"));
}

// Walks the interlock in three steps: the source is refused while not permitted, accepted once
// permitted, and given up when the permission is withdrawn.
TEST_F(DeviceDlg713Test, AuxInputIsRefusedAsSourceWhileNotAllowedAndLeftWhenSwitchedOff) {
    DeviceDlg71x& window = openConnected({3, 0, 0}, L"sim-713");
    HBSettingsList& own = *window.device->micPreLists[0];
    // These settings are addressed by fixed ids, not by position. The test first makes sure that
    // the permission setting exists and that the Aux option stands at the expected index with the
    // expected value.
    ASSERT_TRUE(own.hasSetting(DevicePage71xSys::kAuxAllowedSetting));
    ASSERT_EQ(own.getOptionValue(0, DevicePage71xSys::kAuxSourceIndex),
              DevicePage71xSys::kAuxSourceValue);
    // Not allowed (as the device reported when the window read it): the box, the old source,
    // nothing sent. (A device report of the same value could arrive after the user's changes
    // below and take the permission back.)
    ASSERT_EQ(simulatedMicPre().getInt(DevicePage71xSys::kAuxAllowedSetting), 0);
    // The window's copy must say the same as the device, since it is the window that refuses the
    // choice.
    ASSERT_EQ(own.getInt(DevicePage71xSys::kAuxAllowedSetting), 0);
    const int before = simulatedMicPre().getInt(0);
    QComboBox* source = combo(*window.general, k713MicPre[0]);
    source->setCurrentIndex(DevicePage71xSys::kAuxSourceIndex);
    window.general->OnCommand(k713MicPre[0], ControlNotify::SelectionChanged);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Enable Dante Aux In as Mic In Source\nbefore selecting this source.");
    // After the refusal the combo box must show the stored source again, not the entry the user
    // picked.
    EXPECT_EQ(source->currentIndex(), own.getOptionIndex(0));
    EXPECT_NE(own.getInt(0), DevicePage71xSys::kAuxSourceValue);
    // There is no event to wait for when nothing should be sent. Running the queued work gives a
    // change sent by mistake the chance to show up.
    processPendingEvents();
    EXPECT_EQ(simulatedMicPre().getInt(0), before);

    // Allowed and chosen, then switched off by the user: the source moves to the first one.
    const int allowedIndex = own.getOptionIndex(DevicePage71xSys::kAuxAllowedSetting) == 0 ? 1 : 0;
    // allowedIndex is the option not selected now: 1 if the current index is 0, otherwise 0. With
    // two options, 1 - allowedIndex later leads back.
    QComboBox* allowed = combo(*window.general, k713MicPre[5]);
    allowed->setCurrentIndex(allowedIndex);
    window.general->OnCommand(k713MicPre[5], ControlNotify::SelectionChanged);
    source->setCurrentIndex(DevicePage71xSys::kAuxSourceIndex);
    window.general->OnCommand(k713MicPre[0], ControlNotify::SelectionChanged);
    // Still the one box from the first step, so this time the choice was accepted without a
    // message.
    EXPECT_EQ(boxes.size(), 1u);
    // The device must hold the Aux source before the permission is withdrawn. Otherwise the last
    // wait could succeed on the earlier source if that is already the first option.
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulatedMicPre().getInt(0) == DevicePage71xSys::kAuxSourceValue; }));
    allowed->setCurrentIndex(1 - allowedIndex);
    window.general->OnCommand(k713MicPre[5], ControlNotify::SelectionChanged);
    // Withdrawing the permission must also send a new source, the value of option 0, though the
    // user did not touch the source control.
    const int first = own.getOptionValue(0, 0);
    EXPECT_TRUE(processEventsUntil([&] { return simulatedMicPre().getInt(0) == first; }));
}

// Same rule as on the announcer's consoles, tried on channel index 2 with channel index 3 as the
// untouched neighbour.
TEST_F(DeviceDlg713Test, ButtonFunctionFixedGreysThatChannelsButtonMode) {
    DeviceDlg71x& window = openConnected({3, 0, 0}, L"sim-713");
    const HBSettingsList& own = *window.device->inputChannelLists[2];
    const int id = own.getIdAt(DevicePage71xChan::kButtonFunction);
    // Stays -1 if no option has the fixed value, and the assertion after the loop then ends the
    // test before the index is used.
    int fixed = -1;
    for (int k = 0; k < own.getOptionCount(id); ++k) {
        if (own.getOptionValue(id, k) == DevicePage71xChan::kButtonFunctionFixed) fixed = k;
    }
    ASSERT_GE(fixed, 0);
    const int function = k713ChannelCombos[2][DevicePage71xChan::kButtonFunction];
    combo(*window.channels, function)->setCurrentIndex(fixed);
    window.channels->OnCommand(function, ControlNotify::SelectionChanged);
    // Column 0 of the grid is Button Mode. It has to be greyed as soon as OnCommand() returns.
    EXPECT_FALSE(window.channels->item(k713ChannelCombos[2][0])->isEnabled());
    EXPECT_TRUE(window.channels->item(k713ChannelCombos[3][0])->isEnabled());
    // Another option than the fixed one, index 1 or 0, must enable the control again.
    combo(*window.channels, function)->setCurrentIndex(fixed == 0 ? 1 : 0);
    window.channels->OnCommand(function, ControlNotify::SelectionChanged);
    EXPECT_TRUE(window.channels->item(k713ChannelCombos[2][0])->isEnabled());
}

// Shows three ways of handling a missing function: the Aux controls are hidden, Listen Mode is
// greyed, and Button Function gets a different number of options.
TEST_F(DeviceDlg713Test, OlderFirmwareHidesNarrowsAndGreys) {
    struct Case {
        FirmwareVersion firmware;
        const wchar_t* name;
        bool auxControls, listenMode, reducedButtonFunction;
    };
    // Minor numbers count as whole numbers, not decimals: 2.10 comes after 2.2 and has Listen
    // Mode, while 2.2.9 does not.
    const Case cases[] = {
        {{1, 9, 0}, L"sim-713-a", false, false, true},
        {{2, 2, 9}, L"sim-713-b", true, false, true},
        {{2, 10, 0}, L"sim-713-c", true, true, true},
        // The version reply carries major and minor only: 2.10 builds count as 2.10.0 there.
        {{2, 11, 0}, L"sim-713-d", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.firmware.major) << "." << int(c.firmware.minor)
                                        << "." << c.firmware.build);
        DeviceDlg71x& window = openConnected(c.firmware, c.name);
        const DevicePage71xSys& general = *window.general;
        EXPECT_EQ(general.micPre[5].state() != ControlState::Hidden, c.auxControls);
        EXPECT_EQ(general.micPre[4].state() != ControlState::Hidden, c.auxControls);
        EXPECT_EQ(general.system[3].state() != ControlState::Hidden, c.auxControls);
        // The source interlock must be off where its permission control is hidden, as the user
        // would have no way to grant the permission.
        EXPECT_EQ(general.auxSourceCheck, c.auxControls);
        EXPECT_EQ(window.channels->item(k713ChannelCombos[7][DevicePage71xChan::kListenMode])
                      ->isEnabled(),
                  c.listenMode);
        const HBSettingsList& own = *window.device->inputChannelLists[0];
        const HBSettingsList& full = *simulated->model().inputChannelLists[0];
        const int id = own.getIdAt(DevicePage71xChan::kButtonFunction);
        // Here true means that the counts differ, the reverse of the comparison an unreduced list
        // would pass.
        EXPECT_EQ(own.getOptionCount(id) != full.getOptionCount(id), c.reducedButtonFunction);
        env.closeAll();
    }
    // Covers the four passes together: opening a window on older firmware must not raise a message
    // box.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace devicewindowtest

// The announcer's-console sheet window DeviceDlg65x (657, 658, 655) against simulated devices
// through the stand-in ConMon service: it opens with "General" and "Talkback Channels" on the
// templates of the model's input count and shows the device's values, a user's choice reaches
// the device, the Button Mode rule of the talkback grid, and the firmware rules of the General
// page. Screenshots of both pages go to the build folder for review.

#include "ui/models/device_dlg_65x.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "models/catalog.h"
#include "res/dialogs/device_65x_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/framework/template_registry.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// Fixture that keeps both ends of the connection in reach. A test changes or reads the device side
// through `simulated`, and the window's own copy of the same settings through `window.device`.
// When the two differ, as they do on purpose with old firmware, indexes for the window's combo
// boxes have to come from the window's copy.
class DeviceDlg65xTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
    // started service.
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    // Each device gets a name of its own (`suffix`): names are unique on the network.
    DeviceDlg65x& openConnected(const wchar_t* model, FirmwareVersion firmware = {3, 9, 0},
                                const std::wstring& suffix = {}) {
        // The name is "sim-", the model and the suffix. "655" with suffix "29" becomes
        // "sim-65529".
        return openSheetWindow<DeviceDlg65x>(env, simulated, std::wstring(L"sim-") + model + suffix,
                                             model, firmware);
    }

    DeviceWindowStack env{sheetLinkSettings()};
    // Null until openConnected() has run. In the loops below it moves on to the device of the
    // current pass, so references taken from it belong to that pass.
    SimulatedDevice* simulated = nullptr;
};

// For the three models this checks page order, templates and channel count, then changes one
// setting per page on the device and waits for the combo boxes to follow.
TEST_F(DeviceDlg65xTest, EachModelOpensItsPagesInOrderWithTheDevicesValues) {
    struct Case {
        const wchar_t* model;
        const char* name;
        int generalTemplate, channelTemplate, channels;
    };
    // The channel count also picks the last channel further down: 657 uses index 1, 658 index 3
    // and 655 index 5.
    const Case cases[] = {
        {L"657", "657", 166, 164, 2},
        {L"658", "658", 168, 167, 4},
        {L"655", "655", 160, 161, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // openConnected() names the window class itself, so the catalogue entry has to be checked
        // separately here.
        ASSERT_NE(deviceWindowClass(findCatalogIndex(c.model)).make, nullptr);
        DeviceDlg65x& window = openConnected(c.model);
        ASSERT_EQ(window.sheet().pageCount(), 2);
        EXPECT_EQ(window.sheet().activeIndex(), 0);
        EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
        EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Talkback Channels"));
        EXPECT_EQ(window.general->templateId(), c.generalTemplate);
        EXPECT_EQ(window.channels->templateId(), c.channelTemplate);
        EXPECT_EQ(window.channels->channelCount(), c.channels);
        // Channels the model lacks are neither bound nor shown.
        for (int channel = 0; channel < k65xChannels; ++channel) {
            // Comparing two bools tests both directions. For the 658 with 4 channels, cells 0 to 3
            // must not be hidden and those from 4 on must be.
            EXPECT_EQ(window.channels->cell(channel, 0).state() == ControlState::Hidden,
                      channel >= c.channels);
        }
        // "Activate Main Output" is the template's button 2111, which the momentary button
        // replaces in place: one such button on the page, hidden after initialisation.
        const DialogTemplate* general = findDialogTemplate(c.generalTemplate);
        // Fatal because the next statement dereferences the template.
        ASSERT_NE(general, nullptr);
        // Shows that the template does bring its own button. Without this, the count of one below
        // would not prove that a replacement took place.
        EXPECT_TRUE(std::any_of(
            general->controls.begin(), general->controls.end(),
            [](const ControlTemplate& control) { return control.id == k65xActivateMain; }));
        ASSERT_NE(window.general->activateMain.controlWindow(), nullptr);
        EXPECT_EQ(window.general->item(k65xActivateMain),
                  window.general->activateMain.controlWindow());
        // findChildren() searches the whole widget tree and also returns hidden widgets, so a
        // template button left behind under the new one would raise the count to 2.
        const QList<QPushButton*> buttons = window.general->findChildren<QPushButton*>();
        EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                                [](const QPushButton* button) {
                                    return button->text() == QStringLiteral("Activate Main Output");
                                }),
                  1);
        EXPECT_FALSE(window.general->activateMain.controlWindow()->isVisible());

        // A device-side change reaches the General page and the last channel's column.
        HarbrookDevice& model = simulated->model();
        // Settings are found by position and addressed by id. Position 0 of the list belongs to
        // the combo box k65xSystem[0], which is checked below.
        const int systemId = model.systemList->getIdAt(0);
        model.systemList->setInt(systemId, model.systemList->getOptionValue(systemId, 1));
        // setInt() has changed the value in the simulated model; this separate call reports the
        // change to the window.
        simulated->sendSettingChange(SettingsListType::System, {}, systemId);
        HBSettingsList& last = *model.inputChannelLists[static_cast<std::size_t>(c.channels - 1)];
        const int listenId = last.getIdAt(1);
        last.setInt(listenId, last.getOptionValue(listenId, 1));
        // The third number of the address is the zero-based channel, so the 655 reports {-1, -1,
        // 5} for its sixth channel.
        simulated->sendSettingChange(SettingsListType::InputChannel, {-1, -1, c.channels - 1},
                                     listenId);
        // A non-fatal check, so that after a timeout the screenshots are still taken and
        // closeAll() still runs for this model.
        EXPECT_TRUE(processEventsUntil(
            [&] { return combo(*window.general, k65xSystem[0])->currentIndex() == 1; }));
        // Column 1 of the grid pairs with setting position 1, from which listenId was taken above.
        EXPECT_TRUE(processEventsUntil([&] {
            return combo(*window.channels, k65xChannelCombos[c.channels - 1][1])->currentIndex() ==
                   1;
        }));

        saveScreenshot(window, QStringLiteral("device_%1_general").arg(c.name));
        window.sheet().setActivePage(1);
        processPendingEvents();
        saveScreenshot(window, QStringLiteral("device_%1_channels").arg(c.name));
        // The next pass reuses the same stack, so this model's window is closed first.
        env.closeAll();
    }
}

// Plays the user on both pages: an option on General must arrive at the device, and a Button
// Function choice must also switch Button Mode of the same channel off and on again.
TEST_F(DeviceDlg65xTest, UserChoicesReachTheDeviceAndButtonFunctionGreysButtonMode) {
    DeviceDlg65x& window = openConnected(L"658");
    HarbrookDevice& model = simulated->model();

    // Position 2 in the system list matches k65xSystem[2]. The expected value is read before the
    // choice is made, from option index 1, the index selected below.
    const int ledId = model.systemList->getIdAt(2);
    const int ledValue = model.systemList->getOptionValue(ledId, 1);
    combo(*window.general, k65xSystem[2])->setCurrentIndex(1);
    // Setting the index from code does not emit Qt's activated signal, so the test delivers the
    // selection notification itself. Without this call the choice would not be handled as the
    // user's.
    window.general->OnCommand(k65xSystem[2], ControlNotify::SelectionChanged);
    EXPECT_TRUE(processEventsUntil([&] { return model.systemList->getInt(ledId) == ledValue; }));

    // The window's copy for channel index 1. The option index is looked up here because it is used
    // in the window's combo box.
    const HBSettingsList& own = *window.device->inputChannelLists[1];
    const int functionId = own.getIdAt(DevicePage65xChan::kButtonFunction);
    const int fixed = optionIndexOf(own, functionId, DevicePage65xChan::kButtonFunctionFixed);
    // A negative index means the option is not offered, and selecting it would clear the combo box
    // instead.
    ASSERT_GE(fixed, 0);
    const int buttonMode = k65xChannelCombos[1][DevicePage65xChan::kButtonMode];
    const int buttonFunction = k65xChannelCombos[1][DevicePage65xChan::kButtonFunction];
    window.sheet().setActivePage(1);
    combo(*window.channels, buttonFunction)->setCurrentIndex(fixed);
    window.channels->OnCommand(buttonFunction, ControlNotify::SelectionChanged);
    // Checked without waiting: the greying has to be done when OnCommand() returns, not when the
    // device answers.
    EXPECT_FALSE(window.channels->item(buttonMode)->isEnabled());
    // Channel 0 must stay enabled, which shows that the rule works per channel and not on the
    // whole column.
    EXPECT_TRUE(
        window.channels->item(k65xChannelCombos[0][DevicePage65xChan::kButtonMode])->isEnabled());
    EXPECT_TRUE(processEventsUntil([&] {
        return model.inputChannelLists[1]->getInt(functionId) ==
               DevicePage65xChan::kButtonFunctionFixed;
    }));
    // Picks some other option: index 1 if the fixed one is at 0, otherwise index 0. Leaving the
    // fixed function must release Button Mode at once.
    combo(*window.channels, buttonFunction)->setCurrentIndex(fixed == 0 ? 1 : 0);
    window.channels->OnCommand(buttonFunction, ControlNotify::SelectionChanged);
    EXPECT_TRUE(window.channels->item(buttonMode)->isEnabled());
}

// Opens the same model with three firmware versions and compares the window's option lists with
// the full lists of the simulated device.
TEST_F(DeviceDlg65xTest, OlderFirmwareNarrowsOptionsAndDropsTheLimiter) {
    struct Case {
        FirmwareVersion firmware;
        bool limiter, fullLedOptions, fullAuxOptions;
    };
    // The rows lie on both sides of two limits: the limiter and the full LED options are there at
    // 3.8 but not at 2.9, the full Aux options at 3.9 but not at 3.8.
    const Case cases[] = {
        {{2, 9, 0}, false, false, false},
        {{3, 8, 0}, true, true, false},
        {{3, 9, 0}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.firmware.major) << "." << int(c.firmware.minor));
        // The suffix is major times 10 plus minor, here 29, 38 and 39. It stays unique while minor
        // is below 10; 2.10 would give 30, the same as 3.0.
        DeviceDlg65x& window = openConnected(
            L"655", c.firmware, std::to_wstring(c.firmware.major * 10 + c.firmware.minor));
        const HBSettingsList& own = *window.device->systemList;
        const HBSettingsList& full = *simulated->model().systemList;
        const int ledId = own.getIdAt(2);
        const int auxId = own.getIdAt(1);
        // The flag states whether the counts agree, so a narrowed list is expected to differ from
        // the device's and a full one to match it.
        EXPECT_EQ(own.getOptionCount(ledId) == full.getOptionCount(ledId), c.fullLedOptions);
        EXPECT_EQ(own.getOptionCount(auxId) == full.getOptionCount(auxId), c.fullAuxOptions);
        // The combo box must offer what the window's list holds. If it were filled from the full
        // list, its indexes would no longer fit the narrowed one.
        EXPECT_EQ(combo(*window.general, k65xSystem[2])->count(), own.getOptionCount(ledId));
        EXPECT_EQ(combo(*window.general, k65xSystem[1])->count(), own.getOptionCount(auxId));
        EXPECT_EQ(window.general->item(k65xLimiter)->isEnabled(), c.limiter);
        // Bit 0 of the flags has to agree with the limiter control, and so does the meter's lamp
        // on the next line.
        EXPECT_EQ((window.device->displayFlags.load() & 1) != 0, c.limiter);
        EXPECT_EQ(window.general->strip.meter.lampState() != ControlState::Hidden, c.limiter);
        env.closeAll();
    }
}

TEST_F(DeviceDlg65xTest, CapabilityLinesNameTheMeterState) {
    DeviceDlg65x& window = openConnected(L"657");
    const std::vector<std::wstring> lines = window.general->capabilityLines();
    // Fatal because lines[0] on an empty vector would be undefined behaviour.
    ASSERT_FALSE(lines.empty());
    // The expected text is built from the window's own meter state, so this fixes the wording and
    // position of the line, not a particular state.
    EXPECT_EQ(lines[0], L"Audio Meter: " + window.meterStateText());
    EXPECT_EQ(lines.size(), 1u);  // the device reports no FPGA build
}

}  // namespace
}  // namespace devicewindowtest

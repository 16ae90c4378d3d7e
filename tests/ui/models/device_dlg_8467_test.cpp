// The intercom-station sheet window DeviceDlg8467 against simulated 8467s through the stand-in
// ConMon service: its pages, the scrolling grid of twelve channels on "Channel Specific" (placed
// on its frame, every channel reachable, a channel's change refreshing that column only), the
// Button Mode rule and the firmware rule of "General". Screenshots of both pages, the grid
// scrolled to its start and its end, go to the build folder for review.

#include "ui/models/device_dlg_8467.h"

#include <gtest/gtest.h>

#include "models/catalog.h"
#include "res/dialogs/device_8467_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/template_registry.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// Exercises the window through its pages and, for the channels, through the child dialog
// window.channels->grid that holds their combos. openConnected sets `simulated`, so the tests call
// it before they touch the device's model. Values then travel from simulated->model() to the
// window by sendSettingChange, or from a combo to the model by a direct OnCommand call, with
// processEventsUntil covering the delay. Channels count from zero in the code, so index 9 is
// channel 10.
class DeviceDlg8467Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceDlg8467& openConnected(FirmwareVersion firmware, const std::wstring& name) {
        return openSheetWindow<DeviceDlg8467>(env, simulated, name, L"8467", firmware);
    }

    DeviceWindowStack env;
    SimulatedDevice* simulated = nullptr;
};

// Looks the combo up in the grid, not in the page around it. Both indexes start at zero: (window,
// 10, 1) is the second column of channel 11.
QComboBox* gridCombo(DeviceDlg8467& window, int channel, int column) {
    return qobject_cast<QComboBox*>(
        window.channels->grid->item(k8467ChannelCombos[channel][column]));
}

TEST_F(DeviceDlg8467Test, OpensItsPagesAndAUserChoiceReachesTheDevice) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"8467")).make, nullptr);
    DeviceDlg8467& window = openConnected({1, 3, 0}, L"sim-8467");
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().activeIndex(), 0);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Channel Specific"));
    EXPECT_EQ(window.general->templateId(), kDevice8467GeneralTemplate);
    EXPECT_EQ(window.channels->templateId(), kDevice8467ChannelTemplate);
    // Has to stop the test on null, because the next check dereferences the grid.
    ASSERT_NE(window.channels->grid, nullptr);
    EXPECT_EQ(window.channels->grid->templateId(), kDevice8467GridTemplate);

    HarbrookDevice& model = simulated->model();
    const int sourceId = model.micPreLists[0]->getIdAt(0);
    model.micPreLists[0]->setInt(sourceId, model.micPreLists[0]->getOptionValue(sourceId, 1));
    simulated->sendSettingChange(SettingsListType::MicPre, {-1, -1, 0}, sourceId);
    EXPECT_TRUE(processEventsUntil(
        [&] { return combo(*window.general, k8467MicPre[0])->currentIndex() == 1; }));

    // A reference into the simulated device's own list, so the wait below sees the value as soon
    // as the window's choice arrives.
    const HBSettingsList& specific = *model.deviceSpecificList;
    const int soloId = specific.getIdAt(8);
    combo(*window.general, k8467DeviceSpecific[8])->setCurrentIndex(1);
    window.general->OnCommand(k8467DeviceSpecific[8], ControlNotify::SelectionChanged);
    const int chosen = specific.getOptionValue(soloId, 1);
    EXPECT_TRUE(processEventsUntil([&] { return specific.getInt(soloId) == chosen; }));
    saveScreenshot(window, QStringLiteral("device_8467_general"));
}

TEST_F(DeviceDlg8467Test, GridCoversItsFrameAndScrollsToEveryChannel) {
    DeviceDlg8467& window = openConnected({1, 3, 0}, L"sim-8467");
    // The page is brought to the front and pending events are run before any geometry is read or a
    // screenshot taken.
    window.sheet().setActivePage(1);
    processPendingEvents();
    DevicePage8467ChanCtrl& grid = *window.channels->grid;
    EXPECT_EQ(grid.geometry(), window.channels->item(k8467GridFrame)->geometry());
    // The range is the grid's width as its template gives it.
    const DialogTemplate& layout = *findDialogTemplate(kDevice8467GridTemplate);
    // Template sizes are in dialog units, which scale with the font, so the expected pixel width
    // is worked out from the font of the grid's own client widget.
    EXPECT_EQ(grid.scrollRange(), mapDialogRect(dialogBaseUnits(grid.clientWidget()->font()), 0, 0,
                                                layout.width, layout.height)
                                      .width());
    // Guards the scrolling checks below: if the whole grid fitted on the page, there would be
    // nothing to scroll.
    EXPECT_GT(grid.scrollRange(), grid.pageWidth());
    saveScreenshot(window, QStringLiteral("device_8467_channels"));

    // The last channel lies beyond the page until the grid is scrolled to its end.
    const auto visibleInGrid = [&](int channel) {
        // Maps the cell into the grid's coordinates and requires it to lie wholly inside, so a
        // partly cut cell counts as not visible. Qt's isVisible() would not do, as it stays true
        // for a widget scrolled out of view.
        const QWidget* cell = gridCombo(window, channel, 0);
        const QRect inGrid(cell->mapTo(&grid, QPoint(0, 0)), cell->size());
        return grid.rect().contains(inGrid);
    };
    EXPECT_TRUE(visibleInGrid(0));
    EXPECT_FALSE(visibleInGrid(k8467Channels - 1));
    // The furthest position is range minus page: with a range of 1000 and a page of 400 the loop
    // ends at 600. The limit of 40 steps keeps a grid that does not move from hanging the test.
    for (int step = 0; step < 40 && grid.scrollPosition() < grid.scrollRange() - grid.pageWidth();
         ++step) {
        grid.onHorizontalScroll(ScrollCode::PageDown, 0);
    }
    // Exact equality also catches a last step that overshoots the end.
    EXPECT_EQ(grid.scrollPosition(), grid.scrollRange() - grid.pageWidth());
    EXPECT_EQ(grid.scrollBar().value(), grid.scrollPosition());
    EXPECT_TRUE(visibleInGrid(k8467Channels - 1));
    EXPECT_FALSE(visibleInGrid(0));
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_8467_channels_scrolled"));
}

TEST_F(DeviceDlg8467Test, AChannelsChangeRefreshesThatColumnOnly) {
    DeviceDlg8467& window = openConnected({1, 3, 0}, L"sim-8467");
    HBSettingsList& own11 = *window.device->inputChannelLists[10];
    const int routing = own11.getIdAt(1);
    ASSERT_EQ(gridCombo(window, 10, 1)->currentIndex(), own11.getOptionIndex(routing));
    // Changed in the window's device without an event: the channel 12 event must not show it.
    own11.setInt(routing,
                 own11.getOptionValue(routing, own11.getOptionIndex(routing) == 0 ? 1 : 0));
    // Still the index from before the silent edit. A refresh of all columns would move this combo
    // to the edited value and fail the last check.
    const int shown11 = gridCombo(window, 10, 1)->currentIndex();

    HBSettingsList& remote12 = *simulated->model().inputChannelLists[11];
    const int routing12 = remote12.getIdAt(1);
    // Picks an option other than the current one, so that the wait below needs the event to be
    // met.
    const int index12 = remote12.getOptionIndex(routing12) == 0 ? 1 : 0;
    remote12.setInt(routing12, remote12.getOptionValue(routing12, index12));
    simulated->sendSettingChange(SettingsListType::InputChannel, {-1, -1, 11}, routing12);
    // Column 12 must have been refreshed before column 11 is compared; otherwise the comparison
    // would pass simply because nothing had happened yet.
    ASSERT_TRUE(
        processEventsUntil([&] { return gridCombo(window, 11, 1)->currentIndex() == index12; }));
    EXPECT_EQ(gridCombo(window, 10, 1)->currentIndex(), shown11);
}

TEST_F(DeviceDlg8467Test, ButtonFunctionFixedGreysThatChannelsButtonModeOnly) {
    DeviceDlg8467& window = openConnected({1, 3, 0}, L"sim-8467");
    DevicePage8467ChanCtrl& grid = *window.channels->grid;
    const HBSettingsList& own = *window.device->inputChannelLists[9];
    const int id = own.getIdAt(DevicePage8467ChanCtrl::kButtonFunction);
    // Lists store values while combos select by index, so the fixed value is turned into its index
    // first. The check after it stops the test if the channel does not offer that value.
    const int fixed = optionIndexOf(own, id, DevicePage8467ChanCtrl::kButtonFunctionFixed);
    ASSERT_GE(fixed, 0);
    const int function = k8467ChannelCombos[9][DevicePage8467ChanCtrl::kButtonFunction];
    const auto choose = [&](int index) {
        gridCombo(window, 9, DevicePage8467ChanCtrl::kButtonFunction)->setCurrentIndex(index);
        grid.OnCommand(function, ControlNotify::SelectionChanged);
    };
    choose(fixed);
    // No events are run after the choice, so the greying must come from the OnCommand call itself
    // and not from an answer of the device. Going through all channels shows that the other
    // columns stay enabled.
    for (int c = 0; c < k8467Channels; ++c) {
        EXPECT_EQ(gridCombo(window, c, DevicePage8467ChanCtrl::kButtonMode)->isEnabled(), c != 9)
            << c;
    }
    // The device must receive the option's value, not its combo index.
    EXPECT_TRUE(processEventsUntil([&] {
        return simulated->model().inputChannelLists[9]->getInt(id) ==
               DevicePage8467ChanCtrl::kButtonFunctionFixed;
    }));
    // Any option other than the fixed one will do: index 1 if the fixed one is at 0, else index 0.
    choose(fixed == 0 ? 1 : 0);
    EXPECT_TRUE(gridCombo(window, 9, DevicePage8467ChanCtrl::kButtonMode)->isEnabled());
}

TEST_F(DeviceDlg8467Test, FirmwareBelow13GetsTheOlderLedAndHotMicOptions) {
    struct Case {
        FirmwareVersion firmware;
        const wchar_t* name;
        bool older;
    };
    // One version just under the limit and one exactly on it, which pins down the side 1.3 belongs
    // to.
    const Case cases[] = {{{1, 2, 0}, L"sim-8467-12", true}, {{1, 3, 0}, L"sim-8467-13", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older ? "1.2" : "1.3");
        DeviceDlg8467& window = openConnected(c.firmware, c.name);
        const HBSettingsList& own = *window.device->deviceSpecificList;
        const HBSettingsList& full = *simulated->model().deviceSpecificList;
        const int hotMic = own.getIdAt(DevicePage8467Gen::kHotMicRow);
        // The simulated model serves as the full list: the window's must be shorter at 1.2 and not
        // shorter at 1.3.
        EXPECT_EQ(own.getOptionCount(hotMic) < full.getOptionCount(hotMic), c.older);
        EXPECT_EQ(
            combo(*window.general, k8467DeviceSpecific[DevicePage8467Gen::kHotMicRow])->count(),
            own.getOptionCount(hotMic));
        const HBSettingsList& system = *window.device->systemList;
        const int led = system.getIdAt(DevicePage8467Gen::kLedIntensityRow);
        const QComboBox* ledBox =
            combo(*window.general, k8467System[DevicePage8467Gen::kLedIntensityRow]);
        // The LED rule is checked by the wording of the last option: 1.2 must end with this text
        // and 1.3 must not. The count is compared only with the window's own list.
        const QString last = ledBox->itemText(ledBox->count() - 1);
        EXPECT_EQ(last == QStringLiteral("High - Green Low when Inactive"), c.older)
            << last.toStdString();
        EXPECT_EQ(ledBox->count(), system.getOptionCount(led));
        // Closes this pass's window before the next firmware is opened; `window` and the lists
        // taken from it belong to this pass.
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

// The talk-station sheet windows DeviceDlg738 (738) and DeviceDlg738A (737A, 738A) against
// simulated devices through the stand-in ConMon service: each opens with its two pages in
// order on the model's templates and shows the device's values, a user's choice reaches the
// device, and the rules that grey channel 4 follow the device. Screenshots of every page go to
// the build folder for review.

#include "ui/models/device_dlg_738.h"

#include <gtest/gtest.h>

#include "models/catalog.h"
#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// An option of a setting other than its current one.
struct Option {
    // The value is what the settings list and the device hold; the index is the position in the
    // combo box. The tests set one side and check the other.
    int value;
    int index;
};
// Gives index 1 if the current one is 0, otherwise index 0. The setting therefore needs two
// options, and the result differs from the present state, so a test cannot pass on a value that
// was there before.
Option otherOption(const HBSettingsList& list, int id) {
    const int index = list.getOptionIndex(id) == 0 ? 1 : 0;
    return {list.getOptionValue(id, index), index};
}

// Lets the tests treat both window classes alike, since they use the same two page types. The
// pointers do not own anything and must not be used after the window is closed.
struct Pages {
    DeviceBaseSheetDlg* window;
    DevicePage738Gen* general;
    DevicePage738Chan* channels;
};

// Fixture for tests that pick a window class by model. The first test builds its own stack
// instead, because it creates the window through the catalogue.
class DeviceDlg738Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    // Opens the model's window and waits for the link.
    Pages openConnected(const wchar_t* model) {
        const std::wstring name = std::wstring(L"sim-") + model;
        // The string_view compares characters; comparing the raw pointers would compare addresses.
        // Models other than "738" get DeviceDlg738A.
        if (std::wstring_view(model) == L"738") {
            auto& window = openSheetWindow<DeviceDlg738>(env, simulated, name, model);
            return {&window, window.general, window.channels};
        }
        auto& window = openSheetWindow<DeviceDlg738A>(env, simulated, name, model);
        return {&window, window.general, window.channels};
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

// One row of the first test. The 737A shares its General template with the 738A but has a channel
// template for two channels.
struct ModelCase {
    const wchar_t* model;
    const char* name;
    int generalTemplate;
    int channelTemplate;
    int channels;
};

// Changes settings on the device before the window exists and sends no report of them, so the
// values can reach the combo boxes only by being read when the window connects.
TEST_F(DeviceDlg738Test, EachModelOpensItsPagesInOrderWithTheDevicesValues) {
    const ModelCase cases[] = {
        {L"738", "738", kDevice738GeneralTemplate, kDevice738ChannelTemplate, 4},
        {L"738A", "738A", kDevice738AGeneralTemplate, kDevice738ChannelTemplate, 4},
        {L"737A", "737A", kDevice738AGeneralTemplate, kDevice737AChannelTemplate, 2},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The catalogue row of the model makes this window class.
        const DeviceWindowClass& row = deviceWindowClass(findCatalogIndex(c.model));
        ASSERT_NE(row.make, nullptr);

        // A stack per pass, local to the loop body, so the models do not share devices or windows.
        DeviceWindowStack stack;
        ASSERT_TRUE(stack.stack.started());
        SimulatedDevice& sim = stack.stack.addDevice(std::wstring(L"sim-") + c.model, c.model);
        HarbrookDevice& model = sim.model();
        const int systemId = model.systemList->getIdAt(0);
        // A value other than the default shows that the combo box follows the device and has not
        // just kept its initial state.
        const Option system = otherOption(*model.systemList, systemId);
        model.systemList->setInt(systemId, system.value);
        HBSettingsList& lastChannel =
            *model.inputChannelLists[static_cast<std::size_t>(c.channels - 1)];
        // Setting position 1 of the last channel, index 3 for four channels and 1 for the 737A. It
        // is compared below with column 1 of the same row.
        const int cellId = lastChannel.getIdAt(1);
        const Option cell = otherOption(lastChannel, cellId);
        lastChannel.setInt(cellId, cell.value);

        HarbrookDevice& device = stack.deviceFor(sim);
        auto& window = *dynamic_cast<DeviceBaseSheetDlg*>(row.make(&stack.page));
        // The device has to be set before create(): a window created without one gets no pages, as
        // the last test of the file shows.
        window.device = &device;
        window.responseCallback = stack.page.callback();
        stack.page.add(&device, &window);
        window.create();
        window.show();
        stack.windows.push_back(&window);
        // Fatal, since the page checks that follow are meant for a connected window.
        ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(device) == LinkConnected; }));

        ASSERT_EQ(window.sheet().pageCount(), 2);
        EXPECT_EQ(window.sheet().activeIndex(), 0);
        // The casts check the order as well as the types: with the pages swapped both would give
        // null, and the assertions below would stop the test.
        auto* general = dynamic_cast<DevicePage738Gen*>(window.sheet().page(0));
        auto* channels = dynamic_cast<DevicePage738Chan*>(window.sheet().page(1));
        ASSERT_NE(general, nullptr);
        ASSERT_NE(channels, nullptr);
        EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
        EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Channel Specific"));
        EXPECT_EQ(general->templateId(), c.generalTemplate);
        EXPECT_EQ(channels->templateId(), c.channelTemplate);
        EXPECT_EQ(channels->channelCount(), c.channels);

        // Polled because the values come in with the exchange, which need not be finished when the
        // link is up.
        EXPECT_TRUE(processEventsUntil(
            [&] { return combo(*general, k738System[0])->currentIndex() == system.index; }));
        const int lastCombo = k738ChannelCombos[c.channels - 1][1];
        EXPECT_TRUE(processEventsUntil(
            [&] { return combo(*channels, lastCombo)->currentIndex() == cell.index; }));
        // Channels the model lacks are neither bound nor shown.
        EXPECT_EQ(channels->cell(2, 0).state() == ControlState::Hidden, c.channels == 2);

        saveScreenshot(window, QStringLiteral("device_%1_general").arg(c.name));
        window.sheet().setActivePage(1);
        processPendingEvents();
        saveScreenshot(window, QStringLiteral("device_%1_channels").arg(c.name));
    }
}

// Makes one choice per page and waits for the value in the simulated device's own lists.
TEST_F(DeviceDlg738Test, UserChoiceOnEitherPageReachesTheDevice) {
    const Pages pages = openConnected(L"738");
    HarbrookDevice& model = simulated->model();
    // Runs what is still queued from opening, so that it does not come in after the user's choice.
    processPendingEvents();

    // The gain is setting position 1 of the first mic-pre list, while its combo box has an id of
    // its own outside the indexed arrays.
    const int gainId = model.micPreLists[0]->getIdAt(1);
    const Option gain = otherOption(*model.micPreLists[0], gainId);
    combo(*pages.general, k738PreampGain)->setCurrentIndex(gain.index);
    pages.general->OnCommand(k738PreampGain, ControlNotify::SelectionChanged);
    EXPECT_TRUE(
        processEventsUntil([&] { return model.micPreLists[0]->getInt(gainId) == gain.value; }));

    HBSettingsList& second = *model.inputChannelLists[1];
    const int id = second.getIdAt(2);
    // The index goes into the combo box and the value is expected at the device, which also tests
    // the window's conversion from one to the other.
    const Option choice = otherOption(second, id);
    combo(*pages.channels, k738ChannelCombos[1][2])->setCurrentIndex(choice.index);
    pages.channels->OnCommand(k738ChannelCombos[1][2], ControlNotify::SelectionChanged);
    EXPECT_TRUE(processEventsUntil([&] { return second.getInt(id) == choice.value; }));
}

// Which controls of channel 4 are greyed: all six but "Channel Status Signal".
void expectChannel4Greyed(DevicePage738Chan& page, bool greyed, int keptColumn) {
    // keptColumn is the control that the rule in question leaves usable, and it differs between
    // the two callers. With `greyed` false the column has no effect and the whole row must be
    // enabled.
    for (int j = 0; j < DevicePage738Chan::kColumns; ++j) {
        SCOPED_TRACE(j);
        const bool expectGreyed = greyed && j != keptColumn;
        EXPECT_EQ(page.item(k738ChannelCombos[3][j])->isEnabled(), !expectGreyed);
    }
}

// The rule is triggered by an output bus setting, not by a control of the channel page, and must
// hold while that page is inactive, after tab changes and until the source changes again.
TEST_F(DeviceDlg738Test, MonitorSourceOfChannel4GreysItsChannelOn738AlsoAfterATabSwitch) {
    simulated = nullptr;
    const Pages pages = openConnected(L"738");
    HarbrookDevice& model = simulated->model();
    HBSettingsList& bus = *model.outputBusLists[0];
    // Setting id 0 is used directly below, so its existence is checked first.
    ASSERT_TRUE(bus.hasSetting(0));
    bus.setInt(0, DevicePage738Chan::kMonitorSourceChannel4);
    // The third number is the index of the output bus, 0, matching outputBusLists[0].
    simulated->sendSettingChange(SettingsListType::OutputBus, {-1, -1, 0}, 0);
    // Column 0 serves as the signal that the report has been handled. It is not the kept column,
    // so it must change from enabled to greyed.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !pages.channels->item(k738ChannelCombos[3][0])->isEnabled(); }));
    expectChannel4Greyed(*pages.channels, true, DevicePage738Chan::kChannelStatusSignal);

    pages.window->sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(*pages.window, QStringLiteral("device_738_channels_greyed"));
    // Leaving the page and returning activates it again, which must not enable the greyed
    // controls.
    pages.window->sheet().setActivePage(0);
    pages.window->sheet().setActivePage(1);
    expectChannel4Greyed(*pages.channels, true, DevicePage738Chan::kChannelStatusSignal);

    // Option 0 stands for a source other than channel 4 and must lift the rule once the device
    // reports it.
    bus.setInt(0, bus.getOptionValue(0, 0));
    simulated->sendSettingChange(SettingsListType::OutputBus, {-1, -1, 0}, 0);
    ASSERT_TRUE(processEventsUntil(
        [&] { return pages.channels->item(k738ChannelCombos[3][0])->isEnabled(); }));
    expectChannel4Greyed(*pages.channels, false, DevicePage738Chan::kChannelStatusSignal);
}

// Runs the same user action on both models. On the 738A it greys the rest of channel 4, on the 738
// the row must stay enabled.
TEST_F(DeviceDlg738Test, ExclusiveButtonActionOfChannel4GreysTheRestOn738AOnly) {
    for (const wchar_t* model : {L"738A", L"738"}) {
        const bool ruled = std::wstring_view(model) == L"738A";
        SCOPED_TRACE(ruled ? "738A" : "738");
        const Pages pages = openConnected(model);
        HBSettingsList& channel4 = *simulated->model().inputChannelLists[3];
        const int id = channel4.getIdAt(DevicePage738Chan::kButtonAction);
        processPendingEvents();
        // The user picks the exclusive action.
        const HBSettingsList& own = *pages.window->device->inputChannelLists[3];
        // Remains -1 if the window does not offer the exclusive action, which the assertion after
        // the loop catches.
        int index = -1;
        for (int k = 0; k < own.getOptionCount(id); ++k) {
            if (own.getOptionValue(id, k) == DevicePage738Chan::kButtonActionExclusive) index = k;
        }
        ASSERT_GE(index, 0);
        combo(*pages.channels, k738ChannelCombos[3][0])->setCurrentIndex(index);
        pages.channels->OnCommand(k738ChannelCombos[3][0], ControlNotify::SelectionChanged);
        // Button Action itself stays enabled, as the user needs it to leave the exclusive action.
        // The check does not wait for the device.
        expectChannel4Greyed(*pages.channels, ruled, DevicePage738Chan::kButtonAction);
        // The choice must arrive on both models: the rule affects the controls, not what is sent.
        EXPECT_TRUE(processEventsUntil(
            [&] { return channel4.getInt(id) == DevicePage738Chan::kButtonActionExclusive; }));
        env.closeAll();
    }
}

// Creating the window without a device must succeed but add no pages, and the page pointer must be
// null instead of left unset.
TEST_F(DeviceDlg738Test, WindowWithoutADeviceStaysEmpty) {
    auto* window = new DeviceDlg738A();
    ASSERT_TRUE(window->create());
    EXPECT_EQ(window->sheet().pageCount(), 0);
    EXPECT_EQ(window->general, nullptr);
    // The test does not delete the window it made with new; it calls destroyWindow() and then lets
    // the queued events run.
    window->destroyWindow();
    processPendingEvents();
}

}  // namespace
}  // namespace devicewindowtest

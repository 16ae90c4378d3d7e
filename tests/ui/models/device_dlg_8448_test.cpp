// The intercom-station sheet window DeviceDlg8448 against simulated 8448s through the stand-in
// ConMon service: it opens with "General" and "Channel Specific" showing the device's values,
// a user's choice reaches the device, and firmware below 2.0 narrows "Button Function".
// Screenshots of both pages go to the build folder for review.

#include "ui/models/device_dlg_8448.h"

#include <gtest/gtest.h>

#include "models/catalog.h"
#include "res/dialogs/device_8448_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// Checks the window and a simulated device against each other in both directions. Two sets of
// settings lists are in play: window.device holds the window's, simulated->model() the device's. A
// device-side write is followed by sendSettingChange to announce it, and processEventsUntil then
// runs events until the effect shows. openConnected has to come first in a test, since it fills
// `simulated`, which starts out null.
class DeviceDlg8448Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceDlg8448& openConnected(FirmwareVersion firmware, const std::wstring& name) {
        return openSheetWindow<DeviceDlg8448>(env, simulated, name, L"8448", firmware);
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg8448Test, OpensItsPagesInOrderAndAUserChoiceReachesTheDevice) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"8448")).make, nullptr);
    DeviceDlg8448& window = openConnected({2, 1, 0}, L"sim-8448");
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().activeIndex(), 0);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Channel Specific"));
    EXPECT_EQ(window.general->templateId(), kDevice8448GeneralTemplate);
    EXPECT_EQ(window.channels->templateId(), kDevice8448ChannelTemplate);

    // A device-side change reaches the grid.
    HarbrookDevice& model = simulated->model();
    // List position and combo column go together: position 2 of the list at index 3 is shown by
    // k8448ChannelCombos[3][2], and option 1 as combo index 1.
    HBSettingsList& fourth = *model.inputChannelLists[3];
    const int routingId = fourth.getIdAt(2);
    fourth.setInt(routingId, fourth.getOptionValue(routingId, 1));
    // Set here but announced further down, by the System event.
    model.systemList->setInt(model.systemList->getIdAt(4),
                             model.systemList->getOptionValue(model.systemList->getIdAt(4), 1));
    simulated->sendSettingChange(SettingsListType::InputChannel, {-1, -1, 3}, routingId);
    EXPECT_TRUE(processEventsUntil(
        [&] { return combo(*window.channels, k8448ChannelCombos[3][2])->currentIndex() == 1; }));

    // A user's choice on the General page reaches the device.
    const int killId = model.systemList->getIdAt(4);
    // Starting from option 1 makes the later pick of option 0 a real change, so the final wait
    // cannot be met by a value the model already had.
    simulated->sendSettingChange(SettingsListType::System, {}, killId);
    ASSERT_TRUE(processEventsUntil(
        [&] { return combo(*window.general, k8448System[4])->currentIndex() == 1; }));
    // The combo must hold the new index before the page gets the selection notice, which the test
    // delivers itself.
    combo(*window.general, k8448System[4])->setCurrentIndex(0);
    window.general->OnCommand(k8448System[4], ControlNotify::SelectionChanged);
    const int first = model.systemList->getOptionValue(killId, 0);
    EXPECT_TRUE(processEventsUntil([&] { return model.systemList->getInt(killId) == first; }));

    saveScreenshot(window, QStringLiteral("device_8448_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_8448_channels"));
}

TEST_F(DeviceDlg8448Test, FirmwareBelow20OffersTheReducedButtonFunctions) {
    struct Case {
        FirmwareVersion firmware;
        const wchar_t* name;
        bool reduced;
    };
    // 1.9 lies below the limit and 2.0 exactly on it, so a rule that also narrowed 2.0 would fail
    // the second case.
    const Case cases[] = {{{1, 9, 0}, L"sim-8448-19", true}, {{2, 0, 0}, L"sim-8448-20", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduced ? "1.9" : "2.0");
        DeviceDlg8448& window = openConnected(c.firmware, c.name);
        for (int channel = 0; channel < k8448Channels; ++channel) {
            const HBSettingsList& own =
                *window.device->inputChannelLists[static_cast<std::size_t>(channel)];
            const HBSettingsList& full =
                *simulated->model().inputChannelLists[static_cast<std::size_t>(channel)];
            const int id = own.getIdAt(DevicePage8448Chan::kButtonFunction);
            // Compares two truth values: at 1.9 the window's list must be shorter than the
            // simulated device's, at 2.0 it must not be.
            EXPECT_EQ(own.getOptionCount(id) < full.getOptionCount(id), c.reduced);
            EXPECT_EQ(combo(*window.channels,
                            k8448ChannelCombos[channel][DevicePage8448Chan::kButtonFunction])
                          ->count(),
                      own.getOptionCount(id));
        }
        // Ends this pass's window before openConnected points `simulated` at the next device.
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

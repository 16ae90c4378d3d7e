// The interpreter's-console sheet window DeviceDlg614 against a simulated 614 through the
// stand-in ConMon service: it opens with "General" and "Interpret", shows the device's values
// (strip gain, groups, grid), and a user's choice on either page reaches the device.
// Screenshots of both pages go to the build folder for review.

#include "ui/models/device_dlg_614.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "models/catalog.h"
#include "res/dialogs/device_614_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

// Each test gets its own fixture, so a setting changed in one test cannot leak into the next.
// SetUp must register the simulated console first, because openConnected dereferences the pointer
// it stores.
class DeviceDlg614Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.stack.started());
        simulated = &env.stack.addDevice(L"sim-614", L"614");
    }

    DeviceDlg614& openConnected() {
        HarbrookDevice& device = env.deviceFor(*simulated);
        auto& window = env.open<DeviceDlg614>(device);
        // A connected link does not mean that the controls are filled, so the tests wait for the
        // values they need separately. A timeout here is recorded as a failure, but the window is
        // still returned.
        EXPECT_TRUE(processEventsUntil([&] { return linkStateOf(device) == LinkConnected; }));
        return window;
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg614Test, OpensItsPagesInOrderWithTheDevicesValues) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"614")).make, nullptr);
    HarbrookDevice& model = simulated->model();
    const int systemId = model.systemList->getIdAt(1);
    // The value is set before the window opens, so the first exchange has to carry it. setInt
    // takes an option's value, not its index, hence the lookup of the value at index 1.
    model.systemList->setInt(systemId, model.systemList->getOptionValue(systemId, 1));
    HBSettingsList& second = *model.inputChannelLists[1];
    const int modeId = second.getIdAt(4);
    // List 1, row 4 here is what the combo k614ChannelCombos[1][4] is expected to show below: the
    // list comes first, then the row.
    second.setInt(modeId, second.getOptionValue(modeId, 1));

    DeviceDlg614& window = openConnected();
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().activeIndex(), 0);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Interpret"));
    EXPECT_EQ(window.general->templateId(), kDevice614GeneralTemplate);
    EXPECT_EQ(window.channels->templateId(), kDevice614ChannelTemplate);
    EXPECT_TRUE(processEventsUntil(
        [&] { return combo(*window.general, k614System[1])->currentIndex() == 1; }));
    EXPECT_TRUE(processEventsUntil(
        [&] { return combo(*window.channels, k614ChannelCombos[1][4])->currentIndex() == 1; }));
    // One gain radio button is checked: the device's gain.
    int checked = 0;
    for (const int id : k614GainRadios) {
        checked += qobject_cast<QAbstractButton*>(window.general->item(id))->isChecked() ? 1 : 0;
    }
    // A sum of 1 rules out both an empty group and two buttons checked at once.
    EXPECT_EQ(checked, 1);

    saveScreenshot(window, QStringLiteral("device_614_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_614_channels"));
}

TEST_F(DeviceDlg614Test, UserChoiceOnEitherPageReachesTheDevice) {
    DeviceDlg614& window = openConnected();
    processPendingEvents();
    HarbrookDevice& model = simulated->model();

    const int routingId = model.headphoneList->getIdAt(2);
    // Picks an option other than the current one: index 0 gives 1, any other index gives 0.
    // Otherwise the wait below could succeed before the choice had travelled anywhere.
    const int index = model.headphoneList->getOptionIndex(routingId) == 0 ? 1 : 0;
    const int value = model.headphoneList->getOptionValue(routingId, index);
    combo(*window.general, k614Headphone[2])->setCurrentIndex(index);
    // The combo takes its new index first, then the test hands the page the selection notification
    // itself.
    window.general->OnCommand(k614Headphone[2], ControlNotify::SelectionChanged);
    EXPECT_TRUE(
        processEventsUntil([&] { return model.headphoneList->getInt(routingId) == value; }));

    // This list belongs to the simulated console, not to the window's device, so the final wait
    // sees only what arrived over the link.
    HBSettingsList& first = *model.inputChannelLists[0];
    const int sourceId = first.getIdAt(1);
    const int sourceIndex = first.getOptionIndex(sourceId) == 0 ? 1 : 0;
    const int sourceValue = first.getOptionValue(sourceId, sourceIndex);
    // The second page is driven without being activated; the sheet opens on page 0 and this test
    // never switches.
    combo(*window.channels, k614ChannelCombos[0][1])->setCurrentIndex(sourceIndex);
    window.channels->OnCommand(k614ChannelCombos[0][1], ControlNotify::SelectionChanged);
    EXPECT_TRUE(processEventsUntil([&] { return first.getInt(sourceId) == sourceValue; }));
}

}  // namespace
}  // namespace devicewindowtest

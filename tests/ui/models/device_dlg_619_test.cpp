// DeviceDlg619 and DeviceDlg619A, the windows of the consoles 619 and 619A, against simulated
// consoles: the first exchange fills both strips and the groups, the user's choices reach the
// device, "Controls (A/B/C)" decides which fixed levels the 619's user may set, and the 619A
// shows its sidetone source without letting it change. Screenshots go to the build folder.

#include "ui/models/device_dlg_619.h"

#include "res/dialogs/device_619_dialog.h"
#include "res/dialogs/device_619a_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kControlsId = 24;  // headphone setting behind "Controls (A/B/C)"
constexpr int kLineGain = 7;     // mic-pre setting of channel 1: line gain, 12 to -3 dB

using DeviceDlg619Test = FlatWindowTest<DeviceDlg619>;

TEST_F(DeviceDlg619Test, FirstExchangeFillsBothStripsAndTheGroups) {
    SimulatedDevice& device = addDevice(L"619");
    device.model().headphoneList->setInt(kControlsId, 3);
    device.model().micPreLists[1]->setOptionIndex(kLineGain, 2);
    device.model().systemList->setInt(0, 2);
    DeviceDlg619& window = openConnected();
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k619System[0])->currentIndex() == 2; }));
    EXPECT_EQ(combo(window, k619Headphone[1])->currentIndex(), 3);
    EXPECT_EQ(combo(window, k619LineGain)->currentIndex(), 2);
    EXPECT_EQ(window.strips().size(), 2u);
    saveScreenshot(window, QStringLiteral("device_619"));
}

TEST_F(DeviceDlg619Test, UserChoicesReachTheDevice) {
    DeviceDlg619& window = openConnected(L"619");
    choose(window, k619LineGain, 4);
    EXPECT_TRUE(processEventsUntil(
        [&] { return simulated->model().micPreLists[1]->getOptionIndex(kLineGain) == 4; }));
    choose(window, k619Buttons[1], 2);
    EXPECT_TRUE(
        processEventsUntil([&] { return simulated->model().buttonList->getOptionIndex(17) == 2; }));
}

TEST_F(DeviceDlg619Test, ControlsModeDecidesWhichFixedLevelsAreSet) {
    struct Case {
        int controls;
        bool sidetoneLevel;    // "Fixed Sidetone Level" enabled
        bool channels34Level;  // "Fixed Ch 3 & 4 Level" enabled
    };
    const Case cases[] = {
        {0, false, true}, {1, false, false}, {2, true, false}, {3, true, true},  {4, true, false},
        {5, false, true}, {6, true, true},   {7, true, false}, {8, false, true},
    };
    DeviceDlg619& window = openConnected(L"619");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controls);
        choose(window, k619Headphone[1], c.controls);
        EXPECT_EQ(window.item(k619Headphone[3])->isEnabled(), c.sidetoneLevel);
        EXPECT_EQ(window.item(k619Headphone[4])->isEnabled(), c.channels34Level);
    }
    EXPECT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getInt(kControlsId) == 8; }));
}

TEST_F(DeviceDlg619Test, DeviceSideControlsChangeRunsTheRuleToo) {
    DeviceDlg619& window = openConnected(L"619");
    EXPECT_TRUE(window.item(k619Headphone[4])->isEnabled());
    simulated->model().headphoneList->setInt(kControlsId, 1);
    simulated->sendSettingChange(SettingsListType::Headphone, {}, kControlsId);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k619Headphone[1])->currentIndex() == 1; }));
    EXPECT_FALSE(window.item(k619Headphone[3])->isEnabled());
    EXPECT_FALSE(window.item(k619Headphone[4])->isEnabled());
}

using DeviceDlg619ATest = FlatWindowTest<DeviceDlg619A>;

TEST_F(DeviceDlg619ATest, ShowsTheDevicesValuesAndKeepsTheSidetoneSource) {
    constexpr int kNoiseSource = 3;  // row of "Noise Source"
    SimulatedDevice& device = addDevice(L"619A");
    HBSettingsList* routing = device.model().getSettingsList(SettingsListType::DeviceSpecific, {});
    ASSERT_NE(routing, nullptr);
    const int noiseSource = routing->getIdAt(kNoiseSource);
    routing->setOptionIndex(noiseSource, 1);
    device.model().micPreLists[1]->setOptionIndex(kLineGain, 3);
    DeviceDlg619A& window = openConnected();
    ASSERT_TRUE(processEventsUntil(
        [&] { return combo(window, k619ARouting[kNoiseSource])->currentIndex() == 1; }));
    EXPECT_EQ(combo(window, k619ALineGain)->currentIndex(), 3);
    EXPECT_EQ(combo(window, k619ARouting[2])->currentText(), QStringLiteral("Headset Mic"));
    EXPECT_FALSE(window.item(k619ARouting[2])->isEnabled());
    EXPECT_TRUE(window.item(k619ARouting[kNoiseSource])->isEnabled());
    // A device-side change of the routing list refreshes it and keeps the source fixed.
    routing->setOptionIndex(noiseSource, 2);
    simulated->sendSettingChange(SettingsListType::DeviceSpecific, {}, noiseSource);
    ASSERT_TRUE(processEventsUntil(
        [&] { return combo(window, k619ARouting[kNoiseSource])->currentIndex() == 2; }));
    EXPECT_FALSE(window.item(k619ARouting[2])->isEnabled());
    saveScreenshot(window, QStringLiteral("device_619A"));

    choose(window, k619ARouting[4], 2);
    EXPECT_TRUE(
        processEventsUntil([&] { return routing->getOptionIndex(routing->getIdAt(4)) == 2; }));
}

}  // namespace
}  // namespace devicewindowtest

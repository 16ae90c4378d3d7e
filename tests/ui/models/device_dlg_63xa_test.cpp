// DeviceDlg63xA, the window of the announcer's consoles 638A, 632A and 635A, against simulated
// consoles: the first exchange fills its controls, the user's choices (routing, gain step,
// button operation) reach the device, the sidetone follows the routing mode from either side,
// and a console without the fifth system setting gets shorter lower boxes. Screenshots go to
// the build folder.

#include "ui/models/device_dlg_63xa.h"

#include <map>

#include "res/dialogs/device_63xa_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/framework/tool_tip.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace devicewindowtest {
namespace {

constexpr int kMicGain = 1;      // mic-pre setting: gain, 19 to 64 dB in steps of 3
constexpr int kMainButton = 16;  // button setting behind "Mic On/Off"
constexpr int kHighRange = 1;    // option index of "High" in the gain range

using DeviceDlg63xATest = FlatWindowTest<DeviceDlg63xA>;

TEST_F(DeviceDlg63xATest, EveryModelShowsTheDevicesValues) {
    for (const wchar_t* model : {L"638A", L"632A", L"635A"}) {
        SCOPED_TRACE(modelText(model));
        SimulatedDevice& device = addDevice(model);
        device.model().headphoneList->setInt(kRoutingSettingId, 1);
        device.model().headphoneList->setOptionIndex(kGainRangeSettingId, kHighRange);
        device.model().systemList->setInt(0, 2);  // operating mode
        device.model().micPreLists[0]->setInt(kMicGain, 40);
        DeviceDlg63xA& window = openConnected();
        ASSERT_TRUE(
            processEventsUntil([&] { return combo(window, k63xASystem[0])->currentIndex() == 2; }));
        EXPECT_EQ(combo(window, k63xAHeadphone[0])->currentIndex(), 1);
        EXPECT_TRUE(button(window, k63xAGainRange[kHighRange])->isChecked());
        EXPECT_EQ(window.itemText(k63xAGainText), L"40 dB");
        ASSERT_NE(window.helpToolTip, nullptr);
        EXPECT_EQ(window.helpToolTip->tipText(window.item(k63xAHelpMark)), kRoutingModesHelpText);
        saveScreenshot(window, QStringLiteral("device_63xa_") + QString::fromWCharArray(model));
        env.closeAll();
    }
}

TEST_F(DeviceDlg63xATest, UserChoicesReachTheDevice) {
    DeviceDlg63xA& window = openConnected(L"638A");
    choose(window, k63xAHeadphone[0], 3);
    EXPECT_FALSE(window.item(k63xAHeadphone[1])->isEnabled());
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getInt(kRoutingSettingId) == 3; }));
    choose(window, k63xAHeadphone[0], 0);
    EXPECT_TRUE(window.item(k63xAHeadphone[1])->isEnabled());

    const int gain = simulated->model().micPreLists[0]->getInt(kMicGain);
    click(window, k63xAGainUp);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().micPreLists[0]->getInt(kMicGain) == gain + 3; }));

    choose(window, k63xAButtons[0], 4);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().buttonList->getOptionIndex(kMainButton) == 4; }));
}

TEST_F(DeviceDlg63xATest, DeviceSideRoutingChangeTakesTheSidetone) {
    DeviceDlg63xA& window = openConnected(L"632A");
    EXPECT_TRUE(window.item(k63xAHeadphone[1])->isEnabled());
    simulated->model().headphoneList->setInt(kRoutingSettingId, 4);
    simulated->sendSettingChange(SettingsListType::Headphone, {}, kRoutingSettingId);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k63xAHeadphone[0])->currentIndex() == 4; }));
    EXPECT_FALSE(window.item(k63xAHeadphone[1])->isEnabled());
}

TEST_F(DeviceDlg63xATest, WithoutTheAuxOutputTheLowerBoxesEndBelowTheSecondRelay) {
    struct Size {
        int box = 0;
        int window = 0;
    };
    std::map<std::wstring, Size> sizes;
    for (const wchar_t* model : {L"638A", L"635A"}) {
        SCOPED_TRACE(modelText(model));
        DeviceDlg63xA& window = openConnected(model);
        const bool compact = std::wstring_view(model) == L"635A";
        EXPECT_EQ(window.item(k63xASystem[4])->isHidden(), compact);
        EXPECT_EQ(window.item(k63xASystemLabels[4])->isHidden(), compact);
        QWidget* systemBox = window.item(k63xASystemGroup);
        EXPECT_EQ(window.item(k63xAButtonGroup)->height(), systemBox->height());
        EXPECT_GT(systemBox->geometry().bottom(), window.item(k63xASystem[3])->geometry().bottom());
        EXPECT_LE(systemBox->mapTo(&window, QPoint(0, systemBox->height())).y(), window.height());
        sizes[model] = {systemBox->height(), window.height()};
        env.closeAll();
    }
    EXPECT_LT(sizes[L"635A"].box, sizes[L"638A"].box);
    EXPECT_LT(sizes[L"635A"].window, sizes[L"638A"].window);
}

}  // namespace
}  // namespace devicewindowtest

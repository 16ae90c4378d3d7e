// DeviceDlg77x, the window of the intercom beltpacks 770A and 778A, against simulated
// beltpacks: the two-channel window shows the left column only, the four-channel one both; a
// route choice reaches the device; the 778A's firmware and hardware decide which system rows
// stay, its revision text and its version text. Screenshots go to the build folder.

#include "ui/models/device_dlg_77x.h"

#include "res/dialogs/device_77x_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"

namespace devicewindowtest {
namespace {

using DeviceDlg77xTest = FlatWindowTest<DeviceDlg77x>;

// The last system row inside the system box (the rows below it are hidden or outside).
int lastSystemRowInBox(DeviceDlg77x& window) {
    const QRect box = window.item(k77xSystemGroup)->geometry();
    int last = -1;
    for (int k = 0; k < 4; ++k) {
        const QWidget* row = window.item(k77xSystem[k]);
        if (!row->isHidden() && box.contains(row->geometry())) last = k;
    }
    return last;
}

TEST_F(DeviceDlg77xTest, TwoChannelBeltpackShowsTheLeftColumnOnly) {
    int fourChannelWidth = 0;
    for (const wchar_t* model : {L"778A", L"770A"}) {
        SCOPED_TRACE(modelText(model));
        SimulatedFacts facts;
        facts.hardware = 66;
        SimulatedDevice& device = addDeviceWithFacts(model, facts);
        device.model().headphoneList->setInt(1, 2);  // channel 2 routes to option 2
        DeviceDlg77x& window = openConnected();
        ASSERT_TRUE(
            processEventsUntil([&] { return combo(window, k77xRoutes[1])->currentIndex() == 2; }));
        const bool two = std::wstring_view(model) == L"770A";
        EXPECT_EQ(window.channelCount, two ? 2 : 4);
        const QRect headphone = window.item(k77xHeadphoneGroup)->geometry();
        EXPECT_TRUE(headphone.contains(window.item(k77xRoutes[1])->geometry()));
        EXPECT_EQ(headphone.contains(
                      window.item(k77xButtons[2])
                          ->geometry()
                          .translated(0, headphone.top() - window.item(k77xButtonGroup)->y())),
                  !two);
        EXPECT_EQ(lastSystemRowInBox(window), two ? 0 : 3);
        if (two) {
            EXPECT_LT(window.width(), fourChannelWidth);
        } else {
            fourChannelWidth = window.width();
        }
        saveScreenshot(window, QStringLiteral("device_77x_") + QString::fromWCharArray(model));
        env.closeAll();
    }
}

TEST_F(DeviceDlg77xTest, RouteChoiceReachesTheDevice) {
    DeviceDlg77x& window = openConnected(L"778A", {2, 0, 0});
    choose(window, k77xRoutes[3], 2);
    EXPECT_TRUE(
        processEventsUntil([&] { return simulated->model().headphoneList->getInt(3) == 2; }));
    choose(window, k77xSidetone, 0);
    EXPECT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getOptionIndex(21) == 0; }));
}

// The same window for old and new firmware and hardware.
TEST_F(DeviceDlg77xTest, FirmwareAndHardwareDecideTheSystemRowsAndTheTexts) {
    struct Case {
        FirmwareVersion firmware;
        std::uint16_t hardware;
        int lastSystemRow;  // 0 Mic Kill, 1 Call Indication, 3 Remote Control In 2
        const wchar_t* revision;
        const wchar_t* version;
    };
    const Case cases[] = {
        {{1, 9, 0}, 66, 0, L"B", L"1.9"},  {{2, 5, 0}, 65, 1, L"", L"2.5"},
        {{2, 0, 0}, 66, 3, L"B", L"2.0"},  {{2, 0, 0}, 68, 3, L"D+", L"2.0"},
        {{3, 1, 0}, 66, 3, L"B", L"3.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firmware.major) + "." + std::to_string(c.firmware.minor) +
                     " hardware " + std::to_string(c.hardware));
        SimulatedFacts facts;
        facts.firmware = c.firmware;
        facts.hardware = c.hardware;
        addDeviceWithFacts(L"778A", facts);
        DeviceDlg77x& window = openConnected();
        EXPECT_EQ(lastSystemRowInBox(window), c.lastSystemRow);
        EXPECT_EQ(window.item(k77xSystem[1])->isHidden(), c.lastSystemRow < 1);
        EXPECT_EQ(window.item(k77xSystem[2])->isHidden(), c.lastSystemRow < 3);
        EXPECT_EQ(window.device->getHardwareRevision(), c.revision);
        EXPECT_EQ(window.device->getFirmwareVersion().text, c.version);
        if (c.firmware.major == 1)
            saveScreenshot(window, QStringLiteral("device_77x_778A_old_firmware"));
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

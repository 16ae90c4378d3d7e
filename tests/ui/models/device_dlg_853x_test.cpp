// DeviceDlg853x against simulated leader clocks: the first exchange fills the status boxes, a
// status event reaches its box, a PTP status of option index 7 turns bold, and the 8534A's
// shorter status list hides the GNSS row. The window has no user controls.

#include "ui/models/device_dlg_853x.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "res/dialogs/device_853x_dialog.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr int kSyncInputStatus = 15;  // status setting behind "Sync Input Status"
constexpr int kPrimaryPtpV2 = 18;     // status setting behind "Primary PTPv2"

QLineEdit* box(DeviceDlg853x& window, int row) {
    return qobject_cast<QLineEdit*>(window.item(k853xStatus[row]));
}

class DeviceDlg853xTest : public ModelWindowTest<DeviceDlg853x> {};

TEST_F(DeviceDlg853xTest, ShowsTheDevicesStatusAndFollowsStatusEvents) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8537", L"8537");
    simulated.model().statusList->setInt(kSyncInputStatus, 2);
    DeviceDlg853x& window = openConnected(simulated);
    HBSettingsList& status = *window.device->statusList;
    ASSERT_TRUE(processEventsUntil([&] {
        return box(window, 1)->text() == QString::fromStdWString(status.getText(kSyncInputStatus));
    }));
    EXPECT_FALSE(box(window, 1)->text().isEmpty());
    EXPECT_TRUE(box(window, 7)->isVisible());  // the 8537 reports its GNSS status
    EXPECT_TRUE(box(window, 0)->isReadOnly());
    // Primary PTPv2 at option index 7 is shown in bold; back at 4 it is plain again.
    EXPECT_FALSE(box(window, 4)->font().bold());
    simulated.model().statusList->setInt(kPrimaryPtpV2, 7);
    simulated.sendSettingChange(SettingsListType::Status, {}, kPrimaryPtpV2);
    ASSERT_TRUE(processEventsUntil([&] { return box(window, 4)->font().bold(); }));
    saveScreenshot(window, "device_8537");
    simulated.model().statusList->setInt(kPrimaryPtpV2, 4);
    simulated.sendSettingChange(SettingsListType::Status, {}, kPrimaryPtpV2);
    ASSERT_TRUE(processEventsUntil([&] { return !box(window, 4)->font().bold(); }));
}

TEST_F(DeviceDlg853xTest, The8534AHasNoGnssRow) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8534a", L"8534A");
    DeviceDlg853x& window = openConnected(simulated);
    processPendingEvents();
    EXPECT_FALSE(box(window, 7)->isVisible());
    EXPECT_FALSE(window.item(k853xStatusLabels[7])->isVisible());
    EXPECT_TRUE(box(window, 6)->isVisible());
    saveScreenshot(window, "device_8534a");
}

}  // namespace
}  // namespace devicewindowtest

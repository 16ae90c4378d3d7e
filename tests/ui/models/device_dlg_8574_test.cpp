// DeviceDlg8574 against simulated 8574 and 8574A engines: the full layout and the group rule
// (as a table of channels-per-group values), the confirmation before a channel-groups change
// (No restores the choice and sends nothing, Yes sends it), and the reduced layout of an 8574
// below firmware 2.0 that an 8574A with the same firmware does not take. The capability box
// shows the two switches the window has no place for and sends a click on one.

#include "ui/models/device_dlg_8574.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_8574_dialog.h"
#include "res/dialogs/device_boxes.h"
#include "tests/ui/models/model_window_test_support.h"
#include "ui/controls/device_boxes.h"
#include "ui/framework/message_box.h"

namespace devicewindowtest {
namespace {

constexpr int kChannelsPerGroup = 0;  // device-specific setting behind "Channels Per Group"
constexpr int kMicActive = 2;         // device-specific switches of the capability box: values
constexpr int kMaxBusBypass = 3;      // 1 and 0 (unchecked, checked), and 0 and 1

QComboBox* combo(DeviceDlg8574& window, int row) {
    return qobject_cast<QComboBox*>(window.item(k8574Combos[row]));
}

// Answers every message box with `answer` and counts the boxes.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(int answer)
        : previous_(setMessageBoxHook([this, answer](const MessageBoxRequest& request) {
              last = request;
              ++count;
              return answer;
          })) {}
    ~MessageBoxAnswer() { setMessageBoxHook(previous_); }
    MessageBoxAnswer(const MessageBoxAnswer&) = delete;
    MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

    MessageBoxRequest last;
    int count = 0;

private:
    MessageBoxHook previous_;
};

class DeviceDlg8574Test : public ModelWindowTest<DeviceDlg8574> {};

TEST_F(DeviceDlg8574Test, GroupFunctionsFollowTheChannelsPerGroup) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8574", L"8574");
    // channels per group -> groups A to D enabled
    const struct {
        int channelsPerGroup;
        std::array<bool, 4> enabled;
    } cases[] = {{0, {true, false, false, false}},
                 {1, {true, true, false, false}},
                 {2, {true, true, false, false}},
                 {3, {true, true, true, false}},
                 {4, {true, true, true, true}}};
    DeviceDlg8574& window = openConnected(simulated);
    processPendingEvents();
    EXPECT_EQ(window.groupLayout(), DeviceDlg8574::LayoutFull);
    EXPECT_FALSE(window.item(k8574Combos[1])->isVisible());  // "Auto Mix"
    // Group A sits where "Auto Mix" was.
    EXPECT_EQ(window.item(k8574Combos[2])->y(), window.item(k8574Combos[1])->y());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelsPerGroup);
        simulated.model().deviceSpecificList->setInt(kChannelsPerGroup, c.channelsPerGroup);
        simulated.sendSettingChange(SettingsListType::DeviceSpecific, {}, kChannelsPerGroup);
        ASSERT_TRUE(processEventsUntil(
            [&] { return combo(window, 0)->currentIndex() == c.channelsPerGroup; }));
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(window.item(k8574Combos[2 + g])->isEnabled(), c.enabled[g]) << g;
        }
    }
    saveScreenshot(window, "device_8574");
}

TEST_F(DeviceDlg8574Test, ChannelGroupsChangeAsksFirst) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8574", L"8574");
    simulated.model().deviceSpecificList->setInt(kChannelsPerGroup, 2);
    DeviceDlg8574& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return combo(window, 0)->currentIndex() == 2; }));
    const std::size_t sentBefore = simulated.receivedCount(SetDeviceSpecificSettingsId);
    {
        MessageBoxAnswer no(IDNO);
        combo(window, 0)->setCurrentIndex(4);
        window.OnCommand(k8574Combos[0], ControlNotify::SelectionChanged);
        EXPECT_EQ(no.count, 1);
        EXPECT_EQ(no.last.title, L"Channel Groups");
        EXPECT_EQ(no.last.buttons, MessageBoxButtons::YesNo);
        EXPECT_EQ(no.last.icon, MessageBoxIcon::Question);
    }
    EXPECT_EQ(combo(window, 0)->currentIndex(), 2);
    EXPECT_EQ(window.device->deviceSpecificList->getInt(kChannelsPerGroup), 2);
    processPendingEvents();
    EXPECT_EQ(simulated.receivedCount(SetDeviceSpecificSettingsId), sentBefore);

    MessageBoxAnswer yes(IDYES);
    combo(window, 0)->setCurrentIndex(4);
    window.OnCommand(k8574Combos[0], ControlNotify::SelectionChanged);
    EXPECT_TRUE(window.item(k8574Combos[5])->isEnabled());  // 4: every group
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated.model().deviceSpecificList->getInt(kChannelsPerGroup) == 4; }));
}

TEST_F(DeviceDlg8574Test, OldFirmwareOfThe8574ShowsTheReducedLayout) {
    SimulatedDevice& old = env.stack.addDevice(L"sim-8574-old", L"8574", {1, 9, 0});
    DeviceDlg8574& window = openConnected(old);
    ASSERT_TRUE(
        processEventsUntil([&] { return window.groupLayout() == DeviceDlg8574::LayoutReduced; }));
    processPendingEvents();
    EXPECT_TRUE(window.item(k8574Combos[1])->isVisible());  // "Auto Mix"
    for (int row = 2; row < 6; ++row) {
        EXPECT_FALSE(window.item(k8574Combos[row])->isVisible()) << row;
    }
    const QRect box = window.item(k8574SystemGroup)->geometry();
    EXPECT_GT(box.bottom(), window.item(k8574Combos[1])->geometry().bottom());
    EXPECT_LE(box.bottom(), window.clientWidget()->height());
    saveScreenshot(window, "device_8574_fw19");

    SimulatedDevice& oldA = env.stack.addDevice(L"sim-8574a-old", L"8574A", {1, 9, 0});
    DeviceDlg8574& windowA = openConnected(oldA);
    processPendingEvents();
    EXPECT_EQ(windowA.groupLayout(), DeviceDlg8574::LayoutFull);
    EXPECT_TRUE(windowA.item(k8574Combos[5])->isVisible());
    // The reduced window ends below "Auto Mix", above the full one's end.
    EXPECT_LT(window.height(), windowA.height());
}

TEST_F(DeviceDlg8574Test, CapabilityBoxShowsAndSendsTheTwoSwitches) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8574", L"8574");
    HBSettingsList& list = *simulated.model().deviceSpecificList;
    list.setInt(kMicActive, 1);
    list.setInt(kMaxBusBypass, 1);
    DeviceDlg8574& window = openConnected(simulated);
    processPendingEvents();

    struct Seen {
        bool open = false;
        bool first = true;
        bool second = false;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<DeviceCapabilitiesCheckDlg*>(window.capabilitiesBox);
        if (box == nullptr) return;
        seen.open = true;
        auto* first = qobject_cast<QAbstractButton*>(box->item(kCapabilityCheckFirst));
        seen.first = first->isChecked();
        seen.second =
            qobject_cast<QAbstractButton*>(box->item(kCapabilityCheckSecond))->isChecked();
        saveScreenshot(*box, "device_8574_capabilities");
        first->setChecked(true);
        box->OnCommand(kCapabilityCheckFirst, ControlNotify::Clicked);
        box->endDialog(IDOK);
    });
    window.showCapabilities();
    ASSERT_TRUE(seen.open);
    EXPECT_FALSE(seen.first);
    EXPECT_TRUE(seen.second);
    EXPECT_EQ(window.capabilitiesBox, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return list.getInt(kMicActive) == 0; }));
    EXPECT_EQ(list.getInt(kMaxBusBypass), 1);
}

}  // namespace
}  // namespace devicewindowtest

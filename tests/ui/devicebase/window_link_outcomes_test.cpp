// What a ConMon device's window shows when its device does not answer: a change the device does
// not take is shown undone with the link down, no change is made while the link is down (and
// none is sent later), and a window whose manufacturer reply was lost still comes up.

#include <gtest/gtest.h>

#include <optional>

#include "comm/device_lists.h"
#include "res/dialogs/device_window_bars.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/controls/dialog_control.h"

namespace devicewindowtest {
namespace {

// A switch of the device's lists that a message carries (phantom power, a mode): what the user
// clicks.
struct Toggle {
    SettingsListType type;
    SettingsKey key;
    int id;
    int messageId;
};

std::optional<Toggle> firstToggle(HarbrookDevice& device) {
    std::optional<Toggle> found;
    forEachSettingsList(
        device, SettingsListType::MicPre, SettingsListType::DeviceInfo,
        [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
            for (int position = 0; !found && position < list.getCount(); ++position) {
                const int id = list.getIdAt(position);
                if (list.getOptionCount(id) == 2 && list.getMessageId(id) != kNoMessageId)
                    found = Toggle{type, key, id, list.getMessageId(id)};
            }
        });
    return found;
}

class WindowLinkOutcomesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceBaseDlg& openWindow(SimulatedDevice& simulated) {
        return env.open<DeviceBaseDlg>(env.deviceFor(simulated), kExampleDeviceWindow);
    }
    static bool connected(const DeviceBaseDlg& window) {
        return linkStateOf(*window.device) == LinkConnected;
    }

    DeviceWindowStack env;
};

// The device stops answering while its window is up: the change clicked then is shown undone
// once its transmissions went unanswered, with the link down; a change clicked while the link
// is down is not made (the controls are greyed) and never reaches the device, which the window
// reads again by itself once it answers.
TEST_F(WindowLinkOutcomesTest, AChangeTheDeviceDoesNotTakeIsShownUndoneAndNoneIsMadeWhileDown) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    const std::optional<Toggle> toggle = firstToggle(*window.device);
    ASSERT_TRUE(toggle.has_value());
    HBSettingsList& list = *window.device->getSettingsList(toggle->type, toggle->key);
    const int before = list.getOptionIndex(toggle->id);
    DialogControl control;
    control.attach(&window, window.device, toggle->type, toggle->id, ControlState::Enabled,
                   toggle->key);

    // Silent for the change's three transmissions and the window's first asks after them.
    simulated.scriptFault(SimulatedDevice::Fault::noReply(6));
    const std::size_t since = env.page.linkStates.size();
    control.storeOptionIndex(1 - before);
    EXPECT_EQ(list.getOptionIndex(toggle->id), 1 - before);  // on its way
    ASSERT_TRUE(processEventsUntil([&] {
        return linkShownDown(env.page, *window.device, since) &&
               list.getOptionIndex(toggle->id) == before;
    })) << "link "
        << linkStateOf(*window.device) << ", value " << list.getOptionIndex(toggle->id);

    ASSERT_EQ(linkStateOf(*window.device), LinkDisconnected);
    EXPECT_FALSE(window.clientWidget()->isEnabled());
    saveScreenshot(window, "device_window_link_down");
    control.storeOptionIndex(1 - before);
    EXPECT_EQ(list.getOptionIndex(toggle->id), before);
    // The device answers again: the window reads it without a Refresh.
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    EXPECT_TRUE(window.clientWidget()->isEnabled());
    EXPECT_EQ(simulated.receivedCount(toggle->messageId), 3u);
    // What the window shows is what the device has.
    EXPECT_EQ(
        list.getOptionIndex(toggle->id),
        simulated.model().getSettingsList(toggle->type, toggle->key)->getOptionIndex(toggle->id));
}

// A change the device refuses (an error reply) is shown undone; the device's events keep the
// link up.
TEST_F(WindowLinkOutcomesTest, AChangeTheDeviceRefusesIsShownUndone) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    const std::optional<Toggle> toggle = firstToggle(*window.device);
    ASSERT_TRUE(toggle.has_value());
    HBSettingsList& list = *window.device->getSettingsList(toggle->type, toggle->key);
    const int before = list.getOptionIndex(toggle->id);
    DialogControl control;
    control.attach(&window, window.device, toggle->type, toggle->id, ControlState::Enabled,
                   toggle->key);

    simulated.scriptFault(SimulatedDevice::Fault::errorCode(3));
    control.storeOptionIndex(1 - before);
    ASSERT_TRUE(processEventsUntil([&] { return list.getOptionIndex(toggle->id) == before; }));
    EXPECT_TRUE(connected(window));
    // The next change is taken and stays.
    control.storeOptionIndex(1 - before);
    ASSERT_TRUE(processEventsUntil([&] {
        return simulated.model()
                   .getSettingsList(toggle->type, toggle->key)
                   ->getOptionIndex(toggle->id) == 1 - before;
    }));
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(list.getOptionIndex(toggle->id), 1 - before);
}

// The reply to the window's first query (the manufacturer information) is lost once: its
// time-out is no refusal, and the window asks again until its link is up.
TEST_F(WindowLinkOutcomesTest, AWindowWhoseManufacturerReplyWasLostComesUp) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    env.stack.service.loseAnswers("sim-611", 1);
    DeviceBaseDlg& window = openWindow(simulated);
    const std::size_t since = env.page.linkStates.size();
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }))
        << "link " << linkStateOf(*window.device);
    EXPECT_TRUE(linkShownDown(env.page, *window.device, since));
    EXPECT_TRUE(window.bars().isCommandEnabled(kCmdRefresh));
}

}  // namespace
}  // namespace devicewindowtest

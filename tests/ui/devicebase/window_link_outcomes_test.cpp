// What a ConMon device's window shows when its device does not answer: a change the device does
// not take is shown undone with the link down, no change is made while the link is down (and
// none is sent later), and a window whose manufacturer reply was lost still comes up.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "comm/device_lists.h"
#include "platform/text_encoding.h"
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

// Windows of devices that answer nothing (their links down, each asking its device every 2 s)
// beside another device's window: that window comes up, its whole first exchange included, and a
// change made in it reaches its device, each request waiting at most for one ask in flight (one
// reply wait), however many silent windows there are. Before, each ask held the one message in
// flight for three transmissions, and the others' requests queued behind it: with the stack's
// 2-s reply wait another window came up after 33 s beside two silent ones, 123 s beside five.
TEST_F(WindowLinkOutcomesTest, SilentWindowsHoldAnotherWindowAtMostOneReplyWaitAtATime) {
    const int replyWaitMs =
        static_cast<int>(WorkerStack::quickSettings().replyTimeout.count());  // the stack's
    for (const int silentCount : {0, 2, 5}) {
        SCOPED_TRACE(silentCount);
        std::vector<DeviceBaseDlg*> silent;
        for (int k = 0; k < silentCount; ++k) {
            const std::string name =
                "silent-" + std::to_string(silentCount) + "-" + std::to_string(k);
            SimulatedDevice& device = env.stack.addDevice(fromUtf8(name), L"611");
            env.stack.service.loseAnswers(name, 1 << 30);
            silent.push_back(&openWindow(device));
        }
        ASSERT_TRUE(processEventsUntil([&] {
            return std::all_of(silent.begin(), silent.end(), [](const DeviceBaseDlg* window) {
                return linkStateOf(*window->device) == LinkDisconnected;
            });
        }));
        // Their asks go on meanwhile: one is in flight when the other window opens.
        processEventsUntil([] { return false; }, 3000);

        SimulatedDevice& healthy =
            env.stack.addDevice(L"healthy-" + std::to_wstring(silentCount), L"611");
        QElapsedTimer opened;
        opened.start();
        DeviceBaseDlg& window = openWindow(healthy);
        ASSERT_TRUE(processEventsUntil([&] { return connected(window); }, 120000));
        // Its five requests (manufacturer, version, device information, settings, events) wait
        // for the ask in flight when it opened, not for one between its steps (a loaded machine
        // may let a few slip in).
        const qint64 upMs = opened.elapsed();
        EXPECT_LT(upMs, 4 * replyWaitMs) << upMs << " ms";

        const std::optional<Toggle> toggle = firstToggle(*window.device);
        ASSERT_TRUE(toggle.has_value());
        DialogControl control;
        control.attach(&window, window.device, toggle->type, toggle->id, ControlState::Enabled,
                       toggle->key);
        const HBSettingsList& onDevice =
            *healthy.model().getSettingsList(toggle->type, toggle->key);
        const int wanted = 1 - onDevice.getOptionIndex(toggle->id);
        QElapsedTimer changed;
        changed.start();
        control.storeOptionIndex(wanted);
        ASSERT_TRUE(processEventsUntil(
            [&] { return onDevice.getOptionIndex(toggle->id) == wanted; }, 120000));
        EXPECT_LT(changed.elapsed(), 2 * replyWaitMs) << changed.elapsed() << " ms";
        std::printf("%d silent windows: up after %lld ms, a change on the device after %lld ms\n",
                    silentCount, static_cast<long long>(upMs),
                    static_cast<long long>(changed.elapsed()));
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

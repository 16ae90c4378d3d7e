// What a ConMon device's window shows when its device does not answer: a change the device does
// not take is shown undone with the link down, no change is made while the link is down (and
// none is sent later), and a window whose manufacturer reply was lost still comes up.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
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

// The window's control of its device's first switch, as the user clicks it.
class Switch {
public:
    Switch(DeviceBaseDlg& window, const Toggle& toggle)
        : toggle_(toggle), list_(*window.device->getSettingsList(toggle.type, toggle.key)) {
        control_.attach(&window, window.device, toggle.type, toggle.id, ControlState::Enabled,
                        toggle.key);
    }
    void click(int index) { control_.storeOptionIndex(index); }
    // What the window shows, and what the device has.
    int shown() const { return list_.getOptionIndex(toggle_.id); }
    int onDevice(SimulatedDevice& simulated) const {
        return simulated.model()
            .getSettingsList(toggle_.type, toggle_.key)
            ->getOptionIndex(toggle_.id);
    }
    int messageId() const { return toggle_.messageId; }

private:
    Toggle toggle_;
    HBSettingsList& list_;
    DialogControl control_;
};

class WindowLinkOutcomesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    // A window on the simulated device, its link up, and its first switch; none when the link
    // did not come up or the device has no switch.
    std::unique_ptr<Switch> connectedSwitch(SimulatedDevice& simulated) {
        DeviceBaseDlg& window = env.openPlain(simulated);
        if (!processEventsUntil([&] { return linkUp(window); })) return nullptr;
        const std::optional<Toggle> toggle = firstToggle(*window.device);
        return toggle ? std::make_unique<Switch>(window, *toggle) : nullptr;
    }

    DeviceWindowStack env;
};

// The device stops answering while its window is up: the change clicked then is shown undone
// once its transmissions went unanswered, with the link down; a change clicked while the link
// is down is not made (the controls are greyed) and never reaches the device, which the window
// reads again by itself once it answers.
TEST_F(WindowLinkOutcomesTest, AChangeTheDeviceDoesNotTakeIsShownUndoneAndNoneIsMadeWhileDown) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    const std::unique_ptr<Switch> button = connectedSwitch(simulated);
    ASSERT_NE(button, nullptr);
    DeviceBaseDlg& window = *env.windows.back();
    const int before = button->shown();

    // Silent for the change's three transmissions and the window's first asks after them.
    simulated.scriptFault(SimulatedDevice::Fault::noReply(6));
    const std::size_t since = env.page.linkStates.size();
    button->click(1 - before);
    EXPECT_EQ(button->shown(), 1 - before);  // on its way
    ASSERT_TRUE(processEventsUntil([&] {
        return linkShownDown(env.page, *window.device, since) && button->shown() == before;
    })) << "link "
        << linkStateOf(*window.device) << ", shown " << button->shown();

    ASSERT_EQ(linkStateOf(*window.device), LinkDisconnected);
    EXPECT_FALSE(window.clientWidget()->isEnabled());
    saveScreenshot(window, "device_window_link_down");
    button->click(1 - before);
    EXPECT_EQ(button->shown(), before);
    // The device answers again: the window reads it without a Refresh.
    ASSERT_TRUE(processEventsUntil([&] { return linkUp(window); }));
    EXPECT_TRUE(window.clientWidget()->isEnabled());
    EXPECT_EQ(simulated.receivedCount(button->messageId()), 3u);
    // What the window shows is what the device has.
    EXPECT_EQ(button->shown(), button->onDevice(simulated));
}

// A change the device refuses (an error reply) is shown undone; the device's events keep the
// link up. A status no device may send (8 and above) counts as a refusal too.
TEST_F(WindowLinkOutcomesTest, AChangeTheDeviceRefusesIsShownUndone) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    const std::unique_ptr<Switch> button = connectedSwitch(simulated);
    ASSERT_NE(button, nullptr);
    for (const std::uint8_t status : {3, 8, 200}) {
        SCOPED_TRACE(status);
        const int before = button->shown();
        simulated.scriptFault(SimulatedDevice::Fault::errorCode(status));
        button->click(1 - before);
        ASSERT_TRUE(processEventsUntil([&] { return button->shown() == before; }, 10000));
        EXPECT_EQ(button->onDevice(simulated), before);
        EXPECT_TRUE(linkUp(*env.windows.back()));
        // The next change is taken and stays.
        button->click(1 - before);
        ASSERT_TRUE(processEventsUntil([&] { return button->onDevice(simulated) == 1 - before; }));
        processEventsUntil([] { return false; }, 300);
        EXPECT_EQ(button->shown(), 1 - before);
    }
}

// The reply to the window's first query (the manufacturer information) is lost once: its
// time-out is no refusal, and the window asks again until its link is up.
TEST_F(WindowLinkOutcomesTest, AWindowWhoseManufacturerReplyWasLostComesUp) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    env.stack.service.loseAnswers("sim-611", 1);
    DeviceBaseDlg& window = env.openPlain(simulated);
    const std::size_t since = env.page.linkStates.size();
    ASSERT_TRUE(processEventsUntil([&] { return linkUp(window); }))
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
            silent.push_back(&env.openPlain(device));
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
        const std::unique_ptr<Switch> button = connectedSwitch(healthy);
        ASSERT_NE(button, nullptr);
        // Its five requests (manufacturer, version, device information, settings, events) wait
        // for the ask in flight when it opened, not for one between its steps (a loaded machine
        // may let a few slip in).
        const qint64 upMs = opened.elapsed();
        EXPECT_LT(upMs, 4 * replyWaitMs) << upMs << " ms";

        const int wanted = 1 - button->onDevice(healthy);
        QElapsedTimer changed;
        changed.start();
        button->click(wanted);
        ASSERT_TRUE(processEventsUntil([&] { return button->onDevice(healthy) == wanted; }));
        EXPECT_LT(changed.elapsed(), 2 * replyWaitMs) << changed.elapsed() << " ms";
        std::printf("%d silent windows: up after %lld ms, a change on the device after %lld ms\n",
                    silentCount, static_cast<long long>(upMs),
                    static_cast<long long>(changed.elapsed()));
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest

// What a device window shows once its device answered each change of a quick series: the
// device takes a change, refuses it, or never gets it because a newer change replaced it in the
// queue. Every setting the window shows is then what the device has.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/devicebase/device_window_stack.h"
#include "ui/controls/dialog_control.h"

namespace devicewindowtest {
namespace {

using Fault = SimulatedDevice::Fault;

struct Setting {
    SettingsListType type;
    SettingsKey key;
    int id;
};

// A setting and an option index of it: what a click chooses, or what the device has.
struct Choice {
    Setting setting;
    int index;
};

const Setting kOutputRouting{SettingsListType::Headphone, {}, 22};  // 611 "Output routing"
const Setting kControlsAB{SettingsListType::Headphone, {}, 23};     // 611 "Controls (A/B)"
// Channel 3 of an 8553: its gain, phantom power and high-pass filter.
const Setting kGain{SettingsListType::MicPre, {-1, -1, 2}, 1};
const Setting kPower{SettingsListType::MicPre, {-1, -1, 2}, 2};
const Setting kFilter{SettingsListType::MicPre, {-1, -1, 2}, 3};

// Below firmware 2.0 an 8553 takes a channel's gain, power and filter as one channel message,
// and a newer message of the channel replaces a waiting one.
const FirmwareVersion kLegacyFirmware{1, 5, 0};
const FirmwareVersion kCurrentFirmware{2, 1, 0};

struct Case {
    const char* name;
    const wchar_t* model;
    FirmwareVersion firmware;
    // The device's answers to the window's messages, in order; the messages after them are
    // taken. A held first answer (Fault::late) comes once every click was made, so the changes
    // after the first wait in the queue meanwhile.
    std::vector<Fault> answers;
    std::vector<Choice> clicks;
    // What the device has at the end; the window shows the same.
    std::vector<Choice> onDevice;
};

// A case is named by its name (in test names and listings).
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

int indexOf(HarbrookDevice& device, const Setting& setting) {
    const HBSettingsList* list = device.getSettingsList(setting.type, setting.key);
    return list != nullptr ? list->getOptionIndex(setting.id) : -1;
}

// Waits (bounded) until `done`, without running the window's events.
template <class Condition>
bool waitWithoutEvents(Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ChangeOutcomesTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceWindowStack env;
};

TEST_P(ChangeOutcomesTest, EverySettingShownIsWhatTheDeviceHasOnceItAnsweredEachChange) {
    const Case& c = GetParam();
    SimulatedDevice& simulated =
        env.stack.addDevice(L"sim-" + std::wstring(c.model), c.model, c.firmware);
    DeviceBaseDlg& window = env.openPlain(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return linkUp(window); }));
    ASSERT_EQ(window.device->legacyMicPre.load(), c.firmware == kLegacyFirmware);

    std::vector<std::unique_ptr<DialogControl>> controls;
    for (const Choice& click : c.clicks) {
        controls.push_back(std::make_unique<DialogControl>());
        controls.back()->attach(&window, window.device, click.setting.type, click.setting.id,
                                ControlState::Enabled, click.setting.key);
    }
    const bool held = !c.answers.empty() && c.answers.front().kind == Fault::Kind::Late;
    for (const Fault& answer : c.answers)
        simulated.scriptFault(answer);
    // The first change reaches the device before the others are made, and the window hears of
    // no answer meanwhile: the others wait behind it.
    const std::size_t received = simulated.received().size();
    controls.front()->storeOptionIndex(c.clicks.front().index);
    ASSERT_TRUE(waitWithoutEvents([&] {
        return simulated.received().size() > received && (!held || simulated.lateReplies() == 1);
    }));
    for (std::size_t k = 1; k < c.clicks.size(); ++k)
        controls[k]->storeOptionIndex(c.clicks[k].index);
    simulated.releaseLateReplies();

    const auto settled = [&] {
        for (const Choice& expected : c.onDevice) {
            if (indexOf(simulated.model(), expected.setting) != expected.index ||
                indexOf(*window.device, expected.setting) != expected.index) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(processEventsUntil(settled, 10000));
    for (const Choice& expected : c.onDevice) {
        SCOPED_TRACE(expected.setting.id);
        EXPECT_EQ(indexOf(simulated.model(), expected.setting), expected.index);
        EXPECT_EQ(indexOf(*window.device, expected.setting), expected.index);
    }
    EXPECT_TRUE(linkUp(window));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChangeOutcomesTest,
    testing::Values(
        // Two quick choices of one setting, the first refused and the second taken; then a
        // refused choice of another setting of the same message.
        Case{"TwoChoicesTheFirstRefused",
             L"611",
             kCurrentFirmware,
             {Fault::errorCode(3), Fault::none(1), Fault::errorCode(3)},
             {{kControlsAB, 1}, {kControlsAB, 2}, {kOutputRouting, 1}},
             {{kControlsAB, 2}, {kOutputRouting, 0}}},
        // A drag: the first change taken, the second replaced by the third, the third refused.
        Case{"ADragWhoseLastChangeIsRefused",
             L"8553",
             kCurrentFirmware,
             {Fault::late(), Fault::errorCode(3)},
             {{kGain, 5}, {kGain, 6}, {kGain, 7}},
             {{kGain, 5}}},
        // Power, then filter, clicked while a gain change is in flight: the filter's channel
        // message replaces the power's, and the device refuses it.
        Case{"AChannelMessageThatReplacedAnotherRefused",
             L"8553",
             kLegacyFirmware,
             {Fault::late(), Fault::errorCode(3)},
             {{kGain, 5}, {kPower, 1}, {kFilter, 1}},
             {{kGain, 5}, {kPower, 0}, {kFilter, 0}}},
        // The gain change refused: the channel messages after it carry the new gain too.
        Case{"AChannelMessageRefusedWhileLaterOnesCarryItsChange",
             L"8553",
             kLegacyFirmware,
             {Fault::errorCode(3)},
             {{kGain, 5}, {kPower, 1}, {kFilter, 1}},
             {{kGain, 5}, {kPower, 1}, {kFilter, 1}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devicewindowtest

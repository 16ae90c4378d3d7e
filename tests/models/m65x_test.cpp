/*
 * Checks the three models of one family against expected tables, then checks how their option
 * lists change. A builder fills one table per model from the lists they share, a system list that
 * depends on the model, and one list per input channel. The remaining tests work on live devices:
 * two kept side by side must not affect each other's options, and applyFirmwareOptions must swap a
 * setting between its older and current options and back while leaving its stored value alone.
 */
#include "models/m65x.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::wstring> offOn = {L"Off", L"On"};
const std::vector<std::int32_t> micGains = valueRun(20, 65);
const std::vector<std::int32_t> danteGains = valueRun(-20, 20);

// offOn fits both settings 2 and 6 because texts go by position: On is 48 in the first and 1 in
// the second.
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 4}, 0, {L"Analog Mic In", L"Dante Mic In"}},
    {1, 0x5, micGains, 50, {}, L"Analog Gain"},
    {2, 0x1, {0, 48}, 0, offOn, L"Analog Mic In P48"},
    {6, 0x1, {0, 1}, 0, offOn, L"Analog Mic In Limiter"},
    {25, 0x5, danteGains, 0, {}, L"Dante Trim"},
}};

const ListExpectation buttons = {T::Buttons, 0, -1, {
    {16, 0x1, {0, 1, 2, 3}, 0, {L"Push to Mute", L"Push to Talk", L"Latching", L"Hybrid"}},
}};

const ListExpectation task = {T::Task, 0, -1, {{2, 0x1, {0, 1}, 0}}};

// The system list with the remote-control options of a model: ids 2, 16 and 17, and id 3.
ListExpectation systemList(const std::vector<std::int32_t>& remote, const std::vector<std::int32_t>& remote2) {
    // Option order is part of the data and need not be ascending. Setting 4 starts with 1, so its
    // default 1 is High; settings 49 and 58 start with 2, so their default 0 is the second text,
    // Enabled.
    return {T::System, 0, -1, {
        {10, 0x1, {0, 2, 3, 4}, 4},
        {11, 0x1, {0, 1, 2, 3, 6}, 0, {L"Off", L"Hot Mic", L"Tally Tone", L"Main with 18 kHz Tone", L"Any Talkback Active"}},
        {4, 0x1, {1, 0, 2, 7}, 1, {L"High", L"Low", L"High - Main Off when Inactive", L"Low - Main Off when Inactive"}},
        {13, 0x1, {0, 1, 2}, 1},
        {14, 0x1, {0, 1, 2, 3}, 2},
        {15, 0x1, {1, 2}, 2},
        {2, 0x1, remote, 0},
        {3, 0x1, remote2, 0},
        {16, 0x1, remote, 0},
        {17, 0x1, remote, 0},
        {20, 0x1, {0, 1, 2}, 2},
        {49, 0x1, {2, 0}, 0, {L"Disabled", L"Enabled"}},
        {58, 0x1, {2, 0}, 0, {L"Disabled", L"Enabled"}},
        {57, 0x1, {30, 40, 255}, 255},
        {18, 0x1, {0, 1}, 0},
        {56, 0x1, {0, 1}, 0},
    }};
}

// Input channel n: the listen mode's last option is "Talkback n+1 Active".
ListExpectation inputChannel(int n) {
    // Both numbers after the type are the zero-based channel, while the button, task and system
    // lists carry 0 and -1. The text counts from one, so n = 1 gives "Talkback 2 Active".
    return {T::InputChannel, n, n, {
        {1, 0x1, {1, 2, 3}, 3},
        {6, 0x1, {1, 2, 3, 4}, 1, {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback " + std::to_wstring(n + 1) + L" Active"}},
        {15, 0x1, {0, 1}, 1},
        {0, 0x1, {1, 2, 3}, 3, {L"Push to Talk", L"Latching", L"Hybrid"}},
        {3, 0x1, {0, 1, 4, 8, 3}, 0},
        {7, 0x1, {0, 1}, 1},
        {8, 0x1, {0, 1, 2}, 0},
    }};
}

ModelExpectation m65x(const wchar_t* number, const std::type_info& modelClass, int inputs, const wchar_t* folder,
                      const std::vector<std::int32_t>& remote, const std::vector<std::int32_t>& remote2) {
    // inputs is both the first count here and the number of channel lists appended below, so the
    // two cannot drift apart: 4 inputs give four fixed lists plus four channel lists.
    ModelExpectation model = {number, &modelClass, {inputs, 1, 1}, 0x878, kBaseVersion, kBaseVersion, kNoSetAll, folder, 48, false, false,
                              {micPre, buttons, task, systemList(remote, remote2)}};
    for (int n = 0; n < inputs; ++n) model.lists.push_back(inputChannel(n));
    return model;
}

// The last argument, for setting 3, repeats the one before it and adds a final 5. With 2, 4 and 6
// inputs the other remote settings have 4, 6 and 8 options.
const ModelExpectation m657 = m65x(L"657", typeid(M657), 2, L"m657/", {0, 1, 2, 3}, {0, 1, 2, 3, 5});
const ModelExpectation m658 = m65x(L"658", typeid(M658), 4, L"m658/", {0, 1, 2, 3, 4, 6}, {0, 1, 2, 3, 4, 6, 5});
const ModelExpectation m655 = m65x(L"655", typeid(M655), 6, L"m655/", {0, 1, 2, 3, 4, 6, 7, 8}, {0, 1, 2, 3, 4, 6, 7, 8, 5});
// clang-format on

TEST(M65X, MembersBuildTheirListsAndAnswerTheirConstants) {
    // M657 and M658 narrow their own copies first: M655 still finds the full options of the
    // family's table afterwards.
    for (const ModelExpectation* model : {&m657, &m658, &m655, &m657})
        expectModel(*model);
}

TEST(M65X, NarrowedRemoteControlsStayWithTheirDevice) {
    DevicePtr small = makeTestDevice(L"657");
    DevicePtr large = makeTestDevice(L"655");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    HBSettingsList& smallSystem = *small->getSettingsList(T::System, {});
    HBSettingsList& largeSystem = *large->getSettingsList(T::System, {});
    // Both devices exist before either is read, so narrowing done for the 657 would show up in the
    // 655 if they shared their options.
    EXPECT_EQ(smallSystem.getOptionCount(2), 4);
    EXPECT_EQ(largeSystem.getOptionCount(2), 8);
    EXPECT_EQ(largeSystem.getOptionCount(3), 9);
    EXPECT_EQ(largeSystem.getOptionText(11, 4), L"Any Talkback Active");
}

TEST(M65X, LightIntensityAndHotMicSwapBothWays) {
    struct Case {
        int number;
        int id;
        std::vector<int> older;
        std::vector<int> current;
        std::vector<std::wstring> olderTexts;
    };
    // clang-format off
    const Case cases[] = {
        {1, 4, {1, 0}, {1, 0, 2, 7}, {L"High", L"Low"}},
        {2, 11, {0, 1, 2, 3}, {0, 1, 2, 3, 6}, {L"Off", L"Hot Mic", L"Tally Tone", L"Main with 18 kHz Tone"}},
    };
    // clang-format on
    for (const wchar_t* modelNumber : {L"657", L"658", L"655"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(modelNumber))
                                            << " set " << c.number);
            // Each case needs a new device, because the first apply call below expects the current
            // options to be in place already.
            DevicePtr device = makeTestDevice(modelNumber);
            ASSERT_NE(device, nullptr);
            HBSettingsList& system = *device->getSettingsList(T::System, {});
            const std::wstring name = system.getLabel(c.id);
            // The last current option, 7 or 6, is missing from the older set, so the swap has to
            // cope with a stored value that is no longer offered.
            system.setInt(c.id, c.current.back());

            EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 2));  // the table's state
            EXPECT_TRUE(applyFirmwareOptions(*device, c.number, 1));
            EXPECT_EQ(optionValues(system, c.id), c.older);
            for (std::size_t i = 0; i < c.olderTexts.size(); ++i)
                EXPECT_EQ(system.getOptionText(c.id, static_cast<int>(i)), c.olderTexts[i]);
            EXPECT_EQ(system.getInt(c.id), c.current.back());  // outside the options, kept
            // A value without a matching option reports index 0, so that index alone does not
            // prove that the first option is stored.
            EXPECT_EQ(system.getOptionIndex(c.id), 0);
            EXPECT_EQ(system.getLabel(c.id), name);
            // State 3 is neither older (1) nor current (2): the call answers false and the options
            // stay as they were.
            EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 3));
            EXPECT_EQ(optionValues(system, c.id), c.older);
            EXPECT_TRUE(applyFirmwareOptions(*device, c.number, 2));
            EXPECT_EQ(optionValues(system, c.id), c.current);
            EXPECT_FALSE(applyFirmwareOptions(*device, 3, 1));  // the family has two sets
        }
    }
}

TEST(M65X, OptionsAreAConstant) {
    // 0x878 lacks bit 0x100, so an answer that merged these bits into the constant would be 0x978.
    EXPECT_EQ(optionsWithBits(L"658", 0x110), 0x878u);
}

TEST(M65X, TaskSettingIsNotWrittenToFiles) {
    DevicePtr device = makeTestDevice(L"657");
    ASSERT_NE(device, nullptr);
    HBSettingsList* task = device->getSettingsList(T::Task, {});
    ASSERT_NE(task, nullptr);
    // The key is empty, yet the option texts still resolve. The expected task table lists no
    // texts, so they are checked here.
    EXPECT_EQ(task->getSettingKey(2), L"");
    EXPECT_EQ(task->getOptionText(2, 0), L"Off");
    EXPECT_EQ(task->getOptionText(2, 1), L"On");
}

}  // namespace

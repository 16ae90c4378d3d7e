/*
 * Checks the 8482, whose four channels don't share one layout: the first two carry a route, the
 * last two a gain step in its place. The model table covers the records, and the later tests go
 * through texts in both directions. Those cases include positions past the end, ids that aren't
 * held and texts that match nothing, because each has its own result. Missing settings read as
 * zero or empty text, so callers need hasSetting to tell absence from a real 0.
 */
#include "models/m8482.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "models/m8482_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// The values 0 to 31, so that position, value and text agree for every level setting.
const std::vector<std::int32_t> levelSteps = valueRun(0, 31);

// Position and value differ by one here: the options are 1, 2, 3, so "Channel 1" at position 0
// means 1 and "Channel 1 and 2" means 3.
const std::vector<std::wstring> routeLabels = {L"Channel 1", L"Channel 2", L"Channel 1 and 2"};

// clang-format off
const ModelExpectation m8482 = {
    L"8482", &typeid(M8482), {4, 1, 1}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m8482/", 5, false, true,
    {
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1}, 1},
            {1, 0x1, {0, 1}, 1},
            {2, 0x1, {1, 2, 3}, 3, routeLabels},
            {3, 0x1, levelSteps, 23},
            {4, 0x1, levelSteps, 23},
        }},
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
            {13, 0x5, {18, 24, 30, 36, 42}, 18},
            {14, 0x1, {0, 5}, 5},
        }},
        {T::Headphone, 0, -1, {
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
            {32, 0x1, levelSteps, 16},
        }},
        {T::InputChannel, 0, 0, {
            {1, 0x1, {0, 1, 2, 3}, 1},
            {19, 0x1, levelSteps, 23},
            {20, 0x1, {1, 2, 3}, 1, routeLabels},
            {22, 0x1, levelSteps, 23},
        }},
        {T::InputChannel, 1, 1, {
            {1, 0x1, {0, 1, 2, 3}, 2},
            {19, 0x1, levelSteps, 23},
            {20, 0x1, {1, 2, 3}, 2, routeLabels},
            {22, 0x1, levelSteps, 23},
        }},
        {T::InputChannel, 2, 2, {
            {1, 0x1, {0, 1, 2, 3}, 1},
            {19, 0x1, levelSteps, 23},
            {17, 0x5, {0, 6, 12}, 0},
            {22, 0x1, levelSteps, 23},
        }},
        {T::InputChannel, 3, 3, {
            {1, 0x1, {0, 1, 2, 3}, 2},
            {19, 0x1, levelSteps, 23},
            {17, 0x5, {0, 6, 12}, 0},
            {22, 0x1, levelSteps, 23},
        }},
    },
};
// clang-format on

TEST(M8482, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m8482);
}

TEST(M8482, OptionsStayConstantWhateverTheField) {
    // Merging 0x807 into 0x118 would give 0x91F, as the two share no bit.
    EXPECT_EQ(optionsWithBits(L"8482", 0x807), 0x118u);
}

TEST(M8482, DeviceSpecificTextsBothWays) {
    DevicePtr device = makeTestDevice(L"8482");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    EXPECT_NE(dynamic_cast<M8482Settings*>(list), nullptr);

    // The second number is an option position, not a value. Position 3 of the three-option route
    // is past the end and gives empty text, as does setting 5, which the list doesn't hold.
    const std::vector<OptionTextCase> texts = {
        {0, 0, L"Off"}, {1, 1, L"On"}, {2, 2, L"Channel 1 and 2"}, {2, 3, L""}, {3, 31, L"31"},
        {4, 7, L"7"},   {5, 0, L""},
    };
    expectOptionTexts(*list, texts);
    EXPECT_EQ(list->getText(2), L"Channel 1 and 2");

    // Unmatched text gives 0 for the route and the levels but -1 for the on/off setting 1, and -1
    // also for the missing setting 5.
    const std::vector<ParseCase> parses = {
        {2, "Channel 1 and 2", 3}, {2, "channel 2", 2}, {2, "Left", 0}, {0, "ON", 1},
        {1, "Left", -1},           {3, "12", 12},       {4, "x", 0},    {5, "1", -1},
    };
    expectParsedValues(*list, parses);
    // The 0 that parseText gives for "Left" is a fallback, not a route; tryParseText reports the
    // failure as an empty optional.
    EXPECT_EQ(list->tryParseText(2, "Left"), std::nullopt);

    const wchar_t* keys[] = {L"tx_out_state_ch1",      L"tx_out_state_ch2",
                             L"mic_to_line_out_route", L"line_out_level",
                             L"mic_to_line_out_level", L""};
    // Runs one id past the last setting, so the empty key of an absent id is checked too.
    for (int id = 0; id <= 5; ++id)
        EXPECT_EQ(list->getSettingKey(id), keys[id]) << "setting " << id;
}

TEST(M8482, ChannelsTwoAndThreeHaveALevelGainInsteadOfARoute) {
    DevicePtr device = makeTestDevice(L"8482");
    ASSERT_NE(device, nullptr);
    const HBSettingsList& channel1 = *device->getSettingsList(T::InputChannel, {-1, -1, 1});
    EXPECT_EQ(channel1.getText(20), L"Channel 2");
    EXPECT_EQ(channel1.parseText(20, "channel 1 and 2"), 3);
    // Indices count from 0, so this is the third channel, which has setting 17 instead of 20.
    const HBSettingsList& channel2 = *device->getSettingsList(T::InputChannel, {-1, -1, 2});
    EXPECT_FALSE(channel2.hasSetting(20));
    EXPECT_EQ(channel2.getInt(20), 0);
    EXPECT_EQ(channel2.getText(20), L"");
    EXPECT_EQ(channel2.getText(17), L"0 dB");
    // Zero carries no sign but a positive gain does.
    EXPECT_EQ(channel2.getOptionText(17, 1), L"+6 dB");
    EXPECT_EQ(channel2.getText(19), L"23");
}

}  // namespace

/*
 * Checks the 8488, whose levels sit together in the device-specific list, leaving one setting in
 * each channel list. The table of expected records goes to expectModel, and the other tests read a
 * fresh device directly. Texts are checked from option to text and from text to value, with absent
 * ids and unmatched input among the cases.
 */
#include "models/m8488.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>
#include <vector>

#include "models/m8488_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// Runs from 0 to 31 inclusive: below, position 31 reads "31" and position 32 is empty.
const std::vector<std::int32_t> levelSteps = valueRun(0, 31);

// clang-format off
const ModelExpectation m8488 = {
    L"8488", &typeid(M8488), {4, 1, 1}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m8488/", 5, false, true,
    {
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1}, 1},
            {1, 0x1, {0, 1}, 1},
            {2, 0x1, levelSteps, 23},
            {3, 0x1, levelSteps, 23},
            {4, 0x1, levelSteps, 23},
            {5, 0x1, levelSteps, 23},
            {6, 0x1, levelSteps, 16},
        }},
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
            {13, 0x5, {18, 24, 30, 36, 42}, 18},
            {14, 0x1, {0, 5}, 5},
        }},
        {T::Headphone, 0, -1, {
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
        }},
        {T::InputChannel, 0, 0, {{1, 0x1, {0, 1, 2, 3}, 1}}},
        {T::InputChannel, 1, 1, {{1, 0x1, {0, 1, 2, 3}, 2}}},
        {T::InputChannel, 2, 2, {{1, 0x1, {0, 1, 2, 3}, 1}}},
        {T::InputChannel, 3, 3, {{1, 0x1, {0, 1, 2, 3}, 2}}},
    },
};
// clang-format on

TEST(M8488, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m8488);
}

TEST(M8488, OptionsStayConstantWhateverTheField) {
    DevicePtr device = makeTestDevice(L"8488");
    ASSERT_NE(device, nullptr);
    // Sets the raw field directly, then reads through the getter. The two share no bits, so a
    // merge would show as 0x91F.
    device->options |= 0x807;
    EXPECT_EQ(device->getOptions(), 0x118u);
    // The mic power text must not depend on the options field either: the default 5 still reads "5
    // V" with the extra bits set.
    EXPECT_EQ(device->getSettingsList(T::MicPre, {-1, -1, 0})->getText(14), L"5 V");
}

TEST(M8488, DeviceSpecificTextsBothWays) {
    DevicePtr device = makeTestDevice(L"8488");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    EXPECT_NE(dynamic_cast<M8488Settings*>(list), nullptr);
    EXPECT_EQ(list->getTypeName(), L"device_specific");

    const std::vector<OptionTextCase> texts = {
        {0, 0, L"Off"}, {1, 1, L"On"}, {2, 31, L"31"}, {6, 0, L"0"},
        {6, 32, L""},   {0, 2, L""},   {7, 0, L""},
    };
    expectOptionTexts(*list, texts);
    EXPECT_EQ(list->getText(0), L"On");
    EXPECT_EQ(list->getText(5), L"23");

    // Level settings read a leading number, so " 5 steps" gives 5 despite the space and the
    // trailing word, and text without a number gives 0. On/off settings ignore case and give -1
    // for unknown words, the same result as for the absent setting 7.
    const std::vector<ParseCase> parses = {
        {0, "on", 1},       {0, "OFF", 0},  {1, "maybe", -1}, {6, "17", 17},
        {2, " 5 steps", 5}, {3, "none", 0}, {7, "1", -1},
    };
    expectParsedValues(*list, parses);
    // Empty here, where parseText gives -1 for the same text.
    EXPECT_EQ(list->tryParseText(1, "maybe"), std::nullopt);

    const wchar_t* keys[] = {
        L"tx_out_state_ch1", L"tx_out_state_ch2", L"rx_mix_level_ch1", L"rx_mix_level_ch2",
        L"rx_mix_level_ch3", L"rx_mix_level_ch4", L"overall_level",    L""};
    for (int id = 0; id <= 7; ++id)
        EXPECT_EQ(list->getSettingKey(id), keys[id]) << "setting " << id;
    // This list supplies no names or attributes even for a setting it holds; setting 0 has a key
    // all the same.
    EXPECT_EQ(list->getSettingName(0), L"");
    EXPECT_EQ(list->getAttributeCount(0), 0);
}

}  // namespace

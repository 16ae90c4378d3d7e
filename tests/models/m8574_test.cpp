/*
 * Checks the 8574 and 8574A models, which share one expected device-specific list, and the texts
 * of that list's settings. Both models go through expectModel; the fixture then supplies the list
 * of an 8574 for the tests of keys, option texts, parsing and current values. Option texts are
 * looked up by position, while parsing and current texts work with values, which matters for
 * setting 2, whose options run 1, 0.
 */
#include "models/m8574.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/m8574_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ListExpectation deviceSpecific = {T::DeviceSpecific, 0, -1, {
    {0, 0x1, {0, 1, 2, 3, 4}, 2},
    {1, 0x1, {0, 1}, 1},
    {4, 0x1, {0, 1, 2, 3, 4}, 0},
    {5, 0x1, {0, 1, 2, 3, 4}, 0},
    {6, 0x1, {0, 1, 2, 3, 4}, 0},
    {7, 0x1, {0, 1, 2, 3, 4}, 0},
    {2, 0x1, {1, 0}, 0},
    {3, 0x1, {0, 1}, 0},
}};

// Records are compared by position, so deviceSpecific has to keep the build order 0, 1, 4, 5, 6,
// 7, 2, 3 and not the numeric one.
const ModelExpectation m8574 = {
    L"8574", &typeid(M8574), {0, 0, 0}, 0x58, kBaseVersion, kBaseVersion, kNoSetAll, L"m8574/", 0, false, false,
    {deviceSpecific},
};

const ModelExpectation m8574a = {
    L"8574A", &typeid(M8574A), {0, 0, 0}, 0x58, kBaseVersion, kBaseVersion, kNoSetAll, L"m8574a/", 0, false, false,
    {deviceSpecific},
};
// clang-format on

TEST(M8574, BothModelsBuildTheEngineSettingsAndAnswerTheirConstants) {
    expectModel(m8574);
    expectModel(m8574a);
}

TEST(M8574, OptionsIgnoreTheOptionsField) {
    // 0x100 is not among the bits of 0x58, so it would show if the getter read the field.
    EXPECT_EQ(optionsWithBits(L"8574A", 0x100), 0x58u);
}

// The list of a new M8574.
struct M8574SettingsTest : DeviceSpecificListTest<M8574Settings> {
    M8574SettingsTest() : DeviceSpecificListTest(L"8574") {}
};

TEST_F(M8574SettingsTest, KeysAndTypeName) {
    const std::vector<std::pair<int, std::wstring>> keys = {
        {0, L"channels_per_group"}, {1, L"auto_mix"},        {2, L"mic_active"},
        {3, L"max_bus_bypass"},     {4, L"grp_funcation_a"}, {5, L"grp_funcation_b"},
        {6, L"grp_funcation_c"},    {7, L"grp_funcation_d"}, {8, L""},
    };
    for (const auto& [id, key] : keys) {
        EXPECT_EQ(list->getSettingKey(id), key) << id;
        EXPECT_EQ(list->getSettingName(id), L"") << id;
        EXPECT_EQ(list->getAttributeCount(id), 0) << id;
    }
    EXPECT_EQ(list->getTypeName(), L"device_specific");
}

TEST_F(M8574SettingsTest, OptionTextsAndParsingBothWays) {
    const std::vector<OptionTextCase> texts = {
        {0, 3, L"8,4,4"},     {0, 0, L"16"},         {1, 1, L"On"},
        {2, 0, L"On"},  // "mic_active" offers on first
        {2, 1, L"Off"},       {3, 1, L"On"},         {4, 2, L"Summing Bus w/ Auto Mix"},
        {5, 4, L"Pass-Thru"}, {7, 1, L"Party-Line"}, {4, 5, L""},  // no option 5
    };
    expectOptionTexts(*list, texts);
    // The expected result is the option's value, not its position: "ON" for setting 2 gives 1,
    // although that option stands at position 0. Upper and lower case make no difference.
    const std::vector<ParseCase> parses = {
        {0, "8,4,4", 3},
        {0, "4,4,4,4", 4},
        {1, "off", 0},
        {2, "ON", 1},
        {2, "Off", 0},
        {3, "on", 1},
        {4, "party-line w/ auto mix", 0},
        {5, "Pass-Thru", 4},
        {7, "Summing Bus", 3},
        {0, "Pass-Thru", -1},  // only the groupings are searched
        {4, "8,8", -1},        // no grouping text for a group function
    };
    expectParsedValues(*list, parses);
    EXPECT_EQ(list->getOptionText(8, 0), L"");  // no id 8
    EXPECT_EQ(list->parseText(8, "On"), -1);
    // Part of an option text is no match; tryParseText reports that as nullopt, where parseText
    // returns -1.
    EXPECT_EQ(list->tryParseText(5, "Party"), std::nullopt);
}

TEST_F(M8574SettingsTest, CurrentValueTexts) {
    EXPECT_EQ(list->getText(0), L"8,8");
    EXPECT_EQ(list->getText(1), L"On");
    // The value 0 stands at position 1 of {1, 0}, so a lookup by position would give On here.
    EXPECT_EQ(list->getText(2), L"Off");
    list->setInt(6, 4);
    EXPECT_EQ(list->getText(6), L"Pass-Thru");
}

}  // namespace

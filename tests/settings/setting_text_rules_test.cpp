/*
 * Checks the functions that turn option values into texts, texts into values and ids into keys or
 * names, as a rule in a table row directs. The list supplies the records and their values, the row
 * supplies the rule and the labels. Parsing and naming need no list at all, and a null row gives
 * an empty text or no value.
 */
#include "settings/setting_text_rules.h"

#include <gtest/gtest.h>

#include "settings/settings_list.h"

namespace {

// Values and positions differ on purpose of the cases: 254 and 255, the attenuation words, sit at
// positions 3 and 4, and the current value 6 at position 2.
const std::int32_t levelValues[] = {-6, 0, 6, 254, 255};
const wchar_t* const speedLabels[] = {L"Slow", L"Fast"};

// clang-format off
const SettingRecord table[] = {
    {9, 0, 0x5, 0, 0, -1, -1, -1, 6, L"", 5, levelValues, nullptr, L"", ""},
    {9, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 1, nullptr, nullptr, L"", ""},  // free value
};

// Id 2 has a row here but no record in the table above, which separates what needs the list from
// what needs the row only.
constexpr SettingTextRow rows[] = {
    {0, L"level", L"Level", OptionTextRule::SignedDecibel, ParseRule::Integer, {}},
    {1, L"speed", L"Speed", OptionTextRule::Labels, ParseRule::Labels, speedLabels},
    {2, L"absent", L"Absent", OptionTextRule::Integer, ParseRule::Zero, {}},
};
// clang-format on

TEST(SettingTextRules, OptionTextsByRule) {
    HBSettingsList list;
    list.load(2, table);
    struct Case {
        OptionTextRule rule;
        int id;
        int index;
        const wchar_t* expected;
    };
    // The index is an option position and is first turned into a value: position 2 holds 6, shown
    // as "+6 dB". Labels then looks up by that value, whereas LabelsByPosition uses the position
    // itself, so position 1 gives "Fast" although its value is 0.
    const Case cases[] = {
        {OptionTextRule::SignedDecibel, 0, 2, L"+6 dB"},
        {OptionTextRule::SignedDecibel, 0, 0, L"-6 dB"},
        {OptionTextRule::Decibel, 0, 2, L"6 dB"},
        {OptionTextRule::Attenuation, 0, 3, L"Off"},
        {OptionTextRule::Attenuation, 0, 4, L"Full Mute"},
        {OptionTextRule::Integer, 0, 1, L"0"},
        {OptionTextRule::Integer, 0, 5, L""},  // no such option position
        {OptionTextRule::Labels, 0, 2, L""},   // value 6: beyond the table
        {OptionTextRule::LabelsByPosition, 0, 1, L"Fast"},
        {OptionTextRule::BaseText, 0, 4, L"6"},  // the current value, whatever the position
        {OptionTextRule::None, 0, 0, L""},
        {OptionTextRule::Labels, 1, 0, L""},    // free value 3: beyond the table
        {OptionTextRule::Integer, 1, 0, L"3"},  // free value: its current value
        {OptionTextRule::Integer, 7, 0, L""},   // an id the list does not hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
        // The labels are set for every rule, so a rule that should not use them would show up by
        // returning one.
        const SettingTextRow row{c.id, nullptr, nullptr, c.rule, ParseRule::None, speedLabels};
        EXPECT_EQ(optionTextByRule(list, c.id, c.index, &row), c.expected);
    }
    EXPECT_EQ(optionTextByRule(list, 0, 0, nullptr), L"");
}

TEST(SettingTextRules, ParsesByRule) {
    struct Case {
        ParseRule rule;
        const char* text;
        std::optional<int> expected;
    };
    // Attenuation tries its words first and then reads a leading integer. Integer gives 0 for a
    // text without digits, Zero gives 0 whatever the text, and None gives no value.
    const Case cases[] = {
        {ParseRule::Labels, "FAST", 1},
        {ParseRule::Labels, "Medium", std::nullopt},
        {ParseRule::Attenuation, "full mute", 255},
        {ParseRule::Attenuation, "-12 dB", -12},
        {ParseRule::Integer, "+6 dB", 6},
        {ParseRule::Integer, "none", 0},
        {ParseRule::Zero, "42", 0},
        {ParseRule::None, "42", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SettingTextRow row{0, nullptr, nullptr, OptionTextRule::None, c.rule, speedLabels};
        EXPECT_EQ(parseTextByRule(c.text, &row), c.expected);
    }
    EXPECT_EQ(parseTextByRule("1", nullptr), std::nullopt);
}

TEST(SettingTextRules, KeysNeedARecordNamesDoNot) {
    HBSettingsList list;
    list.load(2, table);
    EXPECT_EQ(settingKeyByRow(list, rows, 1), L"speed");
    EXPECT_EQ(settingKeyByRow(list, rows, 2), L"");  // the list does not hold id 2
    // The name comes from the row alone, so it is found even though the key for the same id is
    // empty.
    EXPECT_EQ(settingNameByRow(rows, 2), L"Absent");
    EXPECT_EQ(settingNameByRow(rows, 3), L"");
}

}  // namespace

/*
 * Tests the 917 model, whose only list is a device-specific one with three settings. expectModel
 * checks the list and the constants; the fixture then provides the list of a 917 for the tests of
 * keys, option texts, parsing and current values.
 */
#include "models/m917.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>

#include "models/m917_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m917 = {
    L"917", &typeid(M917), {0, 0, 0}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m917/", 0, false, true,
    {
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1, 2}, 1},
            {1, 0x1, {10, 15, 20, 25, 255}, 20},
            {2, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M917, BuildsItsListAndAnswersItsConstants) {
    expectModel(m917);
}

TEST(M917, OptionsAreTheFieldSoLaterBitsShow) {
    // Here the getter returns the field: 0x118 with 0x20 added is 0x138. The 8574A, by contrast,
    // answers the same constant whatever the field holds.
    EXPECT_EQ(optionsWithBits(L"917", 0x20), 0x138u);
}

// The list of a new M917.
struct M917SettingsTest : DeviceSpecificListTest<M917Settings> {
    M917SettingsTest() : DeviceSpecificListTest(L"917") {}
};

TEST_F(M917SettingsTest, KeysAndTypeName) {
    EXPECT_EQ(list->getTypeName(), L"device_specific");
    const std::pair<int, const wchar_t*> keys[] = {
        {0, L"input_button"}, {1, L"output_dim"}, {2, L"out_ch34_mode"}, {3, L""}};
    for (const auto& [id, key] : keys) {
        EXPECT_EQ(list->getSettingKey(id), key) << id;
        EXPECT_EQ(list->getSettingName(id), L"") << id;
        EXPECT_EQ(list->getAttributeCount(id), 0) << id;
    }
}

TEST_F(M917SettingsTest, OptionTextsAndParsingBothWays) {
    // The second number is a position: for setting 1, position 2 of {10, 15, 20, 25, 255} is the
    // value 20 and position 4 is 255, which has a text instead of a level.
    const std::vector<OptionTextCase> texts = {
        {0, 0, L"A Only"},
        {0, 2, L"A And/Or B"},
        {1, 2, L"20 dB"},
        {1, 4, L"Full Mute"},
        {1, 0, L"10 dB"},
        {2, 0, L"Always Active"},
        {2, 1, L"Active when Output Button Active\t"},
        {0, 3, L""},  // no option 3
    };
    expectOptionTexts(*list, texts);
    // Parsing is not limited to the offered options: "Off" gives 254 for setting 1, which is not
    // in its option list. The tab at the end of the second output mode belongs to the text, so the
    // same words without it give -1.
    const std::vector<ParseCase> parses = {
        {0, "a only", 0},
        {0, "A Or B", 1},
        {1, "25 dB", 25},
        {1, "full mute", 255},
        {1, "Off", 254},
        {2, "Always Active", 0},
        {2, "active when output button active\t", 1},
        {2, "A Only", -1},  // only the output modes
        {2, "Active when Output Button Active", -1},
        {0, "Always Active", -1},
    };
    expectParsedValues(*list, parses);
    EXPECT_EQ(list->getOptionText(3, 0), L"");  // no id 3
    EXPECT_EQ(list->parseText(3, "20"), -1);
    // No option has this text; tryParseText answers nullopt, so a caller need not compare with -1.
    EXPECT_EQ(list->tryParseText(0, "B Only"), std::nullopt);
}

TEST_F(M917SettingsTest, CurrentValueTexts) {
    EXPECT_EQ(list->getText(0), L"A Or B");
    EXPECT_EQ(list->getText(1), L"20 dB");
    EXPECT_EQ(list->getText(2), L"Always Active");
    // 255 is set as a value; its position in the option list is 4.
    list->setInt(1, 255);
    EXPECT_EQ(list->getText(1), L"Full Mute");
}

}  // namespace

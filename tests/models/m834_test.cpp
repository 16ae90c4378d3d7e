/*
 * Checks the 834, whose one device-specific list holds the settings of two modes, and the
 * M834Settings class that gives them texts, keys and attributes. Texts come from tables chosen by
 * setting id and looked up by value, while colours are read and shown as hexadecimal numbers. Some
 * tests use the list of a built device; others use a bare M834Settings, either empty or loaded
 * with records made for the edge cases. The last test makes sure that key and mode attribute
 * together identify each setting.
 */
#include "models/m834.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

#include "models/m834_settings.h"
#include "settings/hb_msg_id.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m834 = {
    L"834", &typeid(M834), {0, 0, 0}, 0x0, {1, 0, L"1.0"}, kBaseVersion, kNoSetAll, L"m834/", 0, false, false,
    {
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {1, 2}, 1},
            {12, 0x1, {1, 0}, 1},
            {4, 0x3, {}, 65280},
            {15, 0x3, {}, 16711935},
            {2, 0x1, {1, 2, 3, 4}, 1},
            {3, 0x1, {0, 1, 2}, 1},
            {5, 0x1, {0, 1, 2}, 2},
            {7, 0x1, {0, 1, 2, 3}, 0},
            {8, 0x1, {0, 1, 2}, 1},
            {10, 0x1, {0, 2, 3, 4}, 0},
            {11, 0x1, {0, 3, 1, 2, 4}, 3},
            {6, 0x1, {0, 2, 4, 6}, 0},
            {9, 0x1, {0, 2, 4, 6}, 0},
            {23, 0x1, {0, 2, 4, 6}, 0},
            {13, 0x1, {1, 2, 3, 4}, 1},
            {14, 0x1, {0, 1, 2}, 1},
            {16, 0x1, {0, 1, 2}, 2},
            {18, 0x1, {0, 1, 2, 3}, 2},
            {19, 0x1, {0, 1, 2}, 0},
            {21, 0x1, {0, 2, 3, 4}, 0},
            {22, 0x1, {0, 3, 1, 2, 4}, 3},
            {17, 0x1, {0, 2, 4, 6}, 0},
            {20, 0x1, {0, 2, 4, 6}, 0},
            {24, 0x1, {0, 2, 4, 6}, 0},
        }},
    },
};
// clang-format on

HBSettingsList& deviceSpecificOf(HarbrookDevice& device) {
    HBSettingsList* list = device.getSettingsList(T::DeviceSpecific, {});
    EXPECT_NE(list, nullptr);
    return *list;
}

TEST(M834, BuildsItsListAndAnswersItsConstants) {
    expectModel(m834);
}

TEST(M834, SpeaksTheVendorProtocolFromFirmwareOneZero) {
    DevicePtr device = makeTestDevice(L"834");
    ASSERT_NE(device, nullptr);
    // The first version in the table, 1.0, is the lowest that speaks the protocol. The threshold
    // itself counts as supported, hence the greater-or-equal check for 1.0.0.
    const FirmwareVersion threshold = device->getMinProtocolVersion().version;
    EXPECT_LT((FirmwareVersion{0, 9, 0}), threshold);
    EXPECT_GE((FirmwareVersion{1, 0, 0}), threshold);
    EXPECT_GE((FirmwareVersion{1, 2, 0}), threshold);
}

TEST(M834, FreshListShowsColoursAsHexAndModeOne) {
    DevicePtr device = makeTestDevice(L"834");
    ASSERT_NE(device, nullptr);
    HBSettingsList& list = deviceSpecificOf(*device);
    EXPECT_NE(dynamic_cast<M834Settings*>(&list), nullptr);
    EXPECT_EQ(list.getTypeName(), L"device_specific");
    // These are the texts of the default values: 65280 is 0x00ff00 and 16711935 is 0xff00ff.
    // Setting 1 is not in the list, so it reads as an empty text instead of failing.
    const std::pair<int, const wchar_t*> texts[] = {
        {4, L"00ff00"},          {15, L"ff00ff"},
        {0, L"Mode 1"},          {12, L"On"},
        {2, L"Tone Detect Ch1"}, {11, L"On when Call Active"},
        {16, L"High"},           {1, L""},
    };
    for (const auto& [id, text] : texts) {
        SCOPED_TRACE(testing::Message() << "setting " << id);
        EXPECT_EQ(list.getText(id), text);
    }
    // Parsing accepts capitals, but the text is always rebuilt from the number: 255 comes back in
    // lower case, padded to six digits.
    list.setInt(15, list.parseText(15, "0000FF"));
    EXPECT_EQ(list.getInt(15), 255);
    EXPECT_EQ(list.getText(15), L"0000ff");
    list.setInt(0, list.parseText(0, "MODE 2"));
    EXPECT_EQ(list.getText(0), L"Mode 2");
}

// The second number of each case is a position among the options, not a value. Setting 6 offers
// {0, 2, 4, 6}, so position 2 is value 4 and reads "4 Seconds". Setting 11 offers {0, 3, 1, 2, 4},
// so position 1 is value 3. Positions out of range and settings not held give an empty text.
TEST(M834, OptionTextsComeFromTheClassTablesByValue) {
    DevicePtr device = makeTestDevice(L"834");
    ASSERT_NE(device, nullptr);
    const HBSettingsList& list = deviceSpecificOf(*device);
    const std::vector<OptionTextCase> texts = {
        {6, 2, L"4 Seconds"},
        {23, 3, L"6 Seconds"},
        {9, 1, L"2 Seconds"},
        {0, 1, L"Mode 2"},
        {0, 2, L""},
        {12, 0, L"On"},
        {12, 1, L"Off"},
        {11, 1, L"On when Call Active"},
        {22, 4, L"Always On - Ch 1 & Ch 2"},
        {10, 1, L"Slow Beep"},
        {21, 3, L"Pulse"},
        {19, 2, L"High Range"},
        {13, 3, L"UDP Commands"},
        {3, 2, L"Always On"},
        {18, 1, L"Slow Flash"},
        {4, 0, L""},  // a colour has no options
        {6, 4, L""},
        {6, -1, L""},  // outside the options
        {1, 0, L""},
        {25, 0, L""},  // not held
    };
    expectOptionTexts(list, texts);
}

TEST(M834, SettingsClassParsesTextsByTheIdsTable) {
    M834Settings list;  // parsing is by id, whether the list holds the id or not
    // Colours parse as signed hexadecimal: leading blanks, a sign and 0x are accepted, reading
    // stops at the first character that is not a digit, and values too large for 32 bits are
    // clamped to the limits. For the other settings the whole text must match, ignoring case. A
    // text that matches nothing gives 0 for some ids, such as 0 and 19, and -1 for others, such as
    // 1 and 14. The tables also know values the model doesn't offer, such as 3 for setting 5.
    const std::vector<ParseCase> parses = {
        {15, "ff00ff", 16711935},
        {4, "0x0000FF", 255},
        {4, "  +00ff00 trailing", 65280},
        {4, "-0x10", -16},
        {4, "no digits", 0},
        {15, "fffffffffff", std::numeric_limits<std::int32_t>::max()},
        {15, "-fffffffffff", std::numeric_limits<std::int32_t>::min()},
        {0, "mode 2", 2},
        {0, "MODE 1", 1},
        {0, "Mode 3", 0},
        {2, "UDP Commands", 4},
        {13, "audio level - channel 2", 6},
        {1, "Mode 1", -1},
        {1, "on", 1},
        {12, "OFF", 0},
        {3, "On when Call Active", 1},
        {5, "Off", 3},
        {16, "medium", 1},
        {6, "4 Seconds", 4},
        {17, "Follow Call", 0},
        {23, "6 seconds", 6},
        {24, "1 Seconds", 1},
        {9, "5 Seconds", 5},
        {20, "Follow Call", 0},
        {7, "Pulse", 3},
        {18, "fast flash", 2},
        {8, "Low Range", 1},
        {19, "Off", 0},
        {10, "Continuous - Delayed Start", 1},
        {21, "Fast Beep", 3},
        {11, "Always On - Ch 2", 2},
        {22, "On when Call Active", 3},
        {14, "Red", -1},
        {25, "On", -1},
        {-1, "On", -1},
    };
    expectParsedValues(list, parses);
    // tryParseText can tell a failed match from a real 0, which parseText can't. Colours are the
    // exception: a text without digits still counts as 0.
    EXPECT_EQ(list.tryParseText(2, "Tone Detect"), std::nullopt);
    EXPECT_EQ(list.tryParseText(0, "Mode 3"), std::nullopt);
    EXPECT_EQ(list.tryParseText(4, "xyz"), 0);
}

TEST(M834, OptionValuesOutsideTheTablesOrAbsentShowNothing) {
    // Records of a list of the class itself: a visual status offering a value its table lacks,
    // and an active mode with one option only.
    static constexpr std::int32_t statusValues[] = {0, 5};
    // A record takes the array and its length as separate entries, so the 2 and the 1 below must
    // match these arrays.
    static constexpr std::int32_t modeValues[] = {1};
    // clang-format off
    const SettingRecord records[] = {
        {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 5, L"", 2, statusValues, nullptr, L"", ""},
        {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 1, modeValues, nullptr, L"", ""},
        {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 1, L"", 1, nullptr, nullptr, L"", ""},
    };
    // clang-format on
    M834Settings list;
    // The first argument is the number of records and must agree with the array.
    list.load(3, records);
    EXPECT_EQ(list.getOptionText(3, 0), L"Off");
    EXPECT_EQ(list.getOptionText(3, 1), L"");  // value 5: beyond the visual-status table
    // The current value is 5 as well, so the setting's own text is empty for the same reason as
    // the option's.
    EXPECT_EQ(list.getText(3), L"");
    EXPECT_EQ(list.getOptionText(0, 0), L"Mode 1");
    EXPECT_EQ(list.getOptionText(0, 1), L"");  // beyond the record's one option
    EXPECT_EQ(list.getOptionText(2, 0), L"");  // the record has no option values
}

// Settings that exist for both modes share one key, such as call_source for 2 and 13, and a mode
// attribute of 1 or 2 tells them apart. The active mode itself belongs to neither and has no
// attribute.
TEST(M834, KeysAndModeAttributesNameEveryElement) {
    DevicePtr device = makeTestDevice(L"834");
    ASSERT_NE(device, nullptr);
    const HBSettingsList& list = deviceSpecificOf(*device);
    struct Case {
        int id;
        const wchar_t* key;
        int mode;  // 0: no attribute
    };
    const Case cases[] = {
        {0, L"active_mode", 0},
        {12, L"mode_enable", 2},
        {2, L"call_source", 1},
        {13, L"call_source", 2},
        {4, L"visual_color", 1},
        {15, L"visual_color", 2},
        {11, L"line_output", 1},
        {22, L"line_output", 2},
        {23, L"audio_minimum_on_time", 1},
        {24, L"audio_minimum_on_time", 2},
        {6, L"visual_minimum_on_time", 1},
        {20, L"audio_delay", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.id);
        EXPECT_EQ(list.getSettingKey(c.id), c.key);
        EXPECT_EQ(list.getAttributeCount(c.id), c.mode == 0 ? 0 : 1);
        EXPECT_EQ(list.getAttributeName(c.id, 0), c.mode == 0 ? L"" : L"mode");
        EXPECT_EQ(list.getAttributeValue(c.id, 0), c.mode);
        // A setting has one attribute at most, so position 1 gives an empty name and the value 0
        // instead of an error.
        EXPECT_EQ(list.getAttributeName(c.id, 1), L"");
        EXPECT_EQ(list.getAttributeValue(c.id, 1), 0);
        EXPECT_EQ(list.getSettingName(c.id), L"");
    }
    // Keys are given out only for settings the list holds, whereas the attribute check below works
    // for an id that is absent.
    EXPECT_EQ(list.getSettingKey(1), L"");  // mode 1 has no enable setting here
    EXPECT_EQ(list.getSettingKey(25), L"");
    EXPECT_EQ(list.getAttributeCount(25), 0);
    EXPECT_EQ(list.getAttributeValue(1, 0), 1);  // attributes go by the id alone

    // Twins of the two modes share a key and differ only in their attribute: every element of
    // a configuration file is told apart by key and mode.
    std::set<std::pair<std::wstring, int>> elements;
    for (int i = 0; i < list.getCount(); ++i) {
        const int id = list.getIdAt(i);
        // emplace reports false when the pair is already in the set, so a duplicate fails here
        // with the id of the second setting.
        EXPECT_TRUE(elements.emplace(list.getSettingKey(id), list.getAttributeValue(id, 0)).second)
            << "setting " << id;
    }
    // One pair for each of the 24 records in the table; an addition to the list must raise this
    // number.
    EXPECT_EQ(elements.size(), 24u);
}

}  // namespace

/*
 * Exercises the microphone input settings list: how an id alone picks the text, parse, key and
 * name rule, how labels in a record take precedence, and how the gain offset, the power and the
 * current source change results. Most tests share a fixture loaded with ids 0 to 37; the others
 * start from an empty list or load their own records. Within a test the state carries over, since
 * each setInt changes the list that later lines read, while gtest builds a new fixture for each
 * test.
 */
#include "settings/mic_pre_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

#include "settings/hb_msg_id.h"
#include "tests/settings/list_test_support.h"

namespace {

// The records below take the bare array and a separate option count, 3 here, so that count must
// follow when a value is added or removed.
const std::int32_t gainValues[] = {0, 10, 20};
const std::int32_t powerValues[] = {0, 48};
// Matched with powerValues by position: "48V" at position 1 stands for the value 48.
const wchar_t* const powerLabels[] = {L"Off", L"48V"};

class MicPreSettingsTest : public testing::Test {
protected:
    // Both bounds are included: id 37 has a key, which needs a record, while id 38 serves below as
    // an absent id.
    void SetUp() override { loadFreeValues(list, 0, 37, SetMicPreBusSettingsId); }
    HBMicPreChanSettings list;
};

TEST_F(MicPreSettingsTest, ShowsValues) {
    // Rows hold id, value and expected text. Ids 1 to 30 repeat in blocks of six, one block per
    // source, so {25, -3} is the gain of the fifth block ((25 - 1) / 6 = 4) and {28, 5} its
    // status. Status labels end at value 5, hence the empty text for {10, 6}.
    const ValueTextCase cases[] = {
        {0, 0, L"Mic"},        {0, 4, L"Dante Mic"},
        {0, 7, L"Dante Mic4"}, {0, 8, L""},  // beyond the source labels
        {1, 30, L"30 dB"},     {25, -3, L"-3 dB"},
        {2, 48, L"48 V"},      {3, 75, L"75 Hz"},
        {4, 0, L"Disabled"},   {28, 5, L"Aux In D"},
        {10, 6, L""},          {5, 12, L"12 dB"},
        {11, 254, L"Off"},     {29, 255, L"Full Mute"},
        {6, 1, L"On"},         {30, 2, L""},
        {37, 0, L"Disable"},   {37, 1, L"Enable"},
        {31, 1, L""},          {36, 1, L""},
    };
    expectValueTexts(list, cases);
}

TEST_F(MicPreSettingsTest, ParsesTexts) {
    // An expected -1 stands for a text that fits no label, for the unused id 33 and for ids the
    // list does not hold. A gain text without digits, such as "none", gives 0 instead.
    const ParseCase cases[] = {
        {0, "Line", 1},      {0, "dante mic3", 6}, {0, "DANTE MIC", 4},   {0, "Aux", -1},
        {16, "aux in b", 3}, {4, "ENABLED", 1},    {5, "FULL MUTE", 255}, {17, "off", 254},
        {23, "12 dB", 12},   {6, "ON", 1},         {24, "Maybe", -1},     {37, "enable", 1},
        {1, "42 dB", 42},    {7, "-6 dB", -6},     {2, "48 V", 48},       {3, "75 Hz", 75},
        {1, "none", 0},      {33, "1", -1},        {38, "1", -1},         {-1, "1", -1},
    };
    expectParsedValues(list, cases);
    // Gains may be negative, so -1 in a row could also be a real value. These checks prove that a
    // failed parse is reported as no value at all.
    EXPECT_EQ(list.tryParseText(24, "Maybe"), std::nullopt);
    EXPECT_EQ(list.tryParseText(33, "1"), std::nullopt);
}

// Parsing and naming work on an unloaded list, but the value text, the option text and the key
// need a record and come back empty.
TEST(MicPreSettings, TheIdChoosesTheRuleWithoutARecord) {
    HBMicPreChanSettings empty;
    EXPECT_EQ(empty.parseText(0, "gooseneck"), 3);
    EXPECT_EQ(empty.parseText(5, "Full Mute"), 255);
    EXPECT_EQ(empty.getText(0), L"");
    EXPECT_EQ(empty.getOptionText(0, 0), L"");
    EXPECT_EQ(empty.getSettingKey(0), L"");
    EXPECT_EQ(empty.getSettingName(0), L"Input Source");  // by the id alone
    EXPECT_EQ(empty.gainOffset, 0);
}

TEST(MicPreSettings, RecordLabelsComeFirst) {
    // clang-format off
    const SettingRecord table[] = {
        {SetMicPreBusSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 20, L"", 3, gainValues, nullptr, L"", ""},
        {SetMicPreBusSettingsId, 2, 0x4001, 0, 0, -1, -1, 0, 48, L"", 2, powerValues, powerLabels, L"", ""},
    };
    // clang-format on
    HBMicPreChanSettings list;
    list.load(2, table);
    EXPECT_EQ(list.getOptionText(1, 1), L"10 dB");  // option values without labels
    EXPECT_EQ(list.getOptionText(1, 3), L"");       // no such option position
    // The current value 20 sits at position 2, and with no labels in the record the class's
    // decibel rule formats it.
    EXPECT_EQ(list.getText(1), L"20 dB");
    list.setInt(1, 15);  // not among the options: the text of position 0
    EXPECT_EQ(list.getText(1), L"0 dB");
    EXPECT_EQ(list.getText(2), L"48V");
    // Labels match without regard to case, and the result is the option value 48, not the position
    // 1 where the label was found.
    EXPECT_EQ(list.parseText(2, "48v"), 48);
    EXPECT_EQ(list.parseText(2, "48 V"), 0);  // the record's labels rule: no match gives 0
}

// Ids 13 and 14 are the gain and the power of the third block. The offset is taken off the shown
// gain while the power is on: 40 - 10 = 30. Switching the power off shows 40 again, so the stored
// gain itself never changed.
TEST_F(MicPreSettingsTest, GainOffsetAppliesWhilePowerIsOn) {
    list.setInt(13, 40);
    EXPECT_EQ(list.getText(13), L"40 dB");
    list.setInt(14, 48);
    EXPECT_EQ(list.getText(13), L"40 dB");  // offset 0: power changes nothing
    list.gainOffset = 10;
    EXPECT_EQ(list.getText(13), L"30 dB");
    list.setInt(14, 0);
    EXPECT_EQ(list.getText(13), L"40 dB");
    // Here the power comes in as the second argument: 5 - 10 = -5, although id 14 was just set to
    // 0.
    EXPECT_EQ(list.formatGain(5, 1), L"-5 dB");
    list.gainOffset = INT32_MIN;  // no overflow, whatever the offset
    // 2147483647 - (-2147483648) = 4294967295 does not fit in 32 bits, so the subtraction has to
    // be done in a wider type.
    EXPECT_EQ(list.formatGain(INT32_MAX, 1), L"4294967295 dB");
}

TEST_F(MicPreSettingsTest, SourceHelpers) {
    struct Case {
        int source;
        int current;  // value of setting 0
        int power, hpf, attenuation, limiter;
    };
    // For sources 0 to 4 the ids are 6 * source plus 2, 3, 5 and 6; source 3 gives 20, 21, 23 and
    // 24. Source 7 shares the block of source 4. Source 8 means the current value of setting 0, so
    // a current value of 6 leads to the ids from 26 on. Sources 9 and -1, and source 8 with a
    // current value outside 0 to 7, fall back to the first block.
    const Case cases[] = {
        {0, 0, 2, 3, 5, 6},     {1, 0, 8, 9, 11, 12},   {2, 0, 14, 15, 17, 18},
        {3, 0, 20, 21, 23, 24}, {4, 0, 26, 27, 29, 30}, {7, 0, 26, 27, 29, 30},
        {9, 3, 2, 3, 5, 6},     {-1, 3, 2, 3, 5, 6},    {8, 3, 20, 21, 23, 24},
        {8, 6, 26, 27, 29, 30}, {8, 0, 2, 3, 5, 6},     {8, 8, 2, 3, 5, 6},
        {8, -5, 2, 3, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " current " << c.current);
        // Must come before the lookups, because source 8 is resolved through setting 0.
        list.setInt(0, c.current);
        EXPECT_EQ(list.powerIdForSource(c.source), c.power);
        EXPECT_EQ(list.hpfIdForSource(c.source), c.hpf);
        EXPECT_EQ(list.attenuationIdForSource(c.source), c.attenuation);
        EXPECT_EQ(list.limiterIdForSource(c.source), c.limiter);
    }
    // Indexed by the value of setting 0. The gain id is 1 + 6 * source up to source 4, stays at 25
    // for 5 to 7, and returns to 1 for 8 and 9.
    const int expectedGain[] = {1, 7, 13, 19, 25, 25, 25, 25, 1, 1};
    for (int source = 0; source < static_cast<int>(std::size(expectedGain)); ++source) {
        list.setInt(0, source);
        EXPECT_EQ(list.gainIdForCurrentSource(), expectedGain[source]) << "source " << source;
    }
}

TEST_F(MicPreSettingsTest, SourceGroups) {
    // For ids 1 to 30 the group is (id - 1) / 6, so 18 gives 2 and 19 gives 3. The answer 8 covers
    // the rest: the source itself, the unused block, id 37 and absent ids.
    const struct {
        int id;
        int group;
    } cases[] = {{0, 8},  {1, 0},  {6, 0},  {7, 1},  {18, 2}, {19, 3}, {25, 4},
                 {30, 4}, {31, 8}, {36, 8}, {37, 8}, {38, 8}, {-1, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.getSourceGroup(c.id), c.group) << "id " << c.id;
    }
    HBMicPreChanSettings empty;
    EXPECT_EQ(empty.getSourceGroup(3), 8);  // an id the list does not hold

    const wchar_t* const keys[] = {L"mic", L"line", L"headset", L"gooseneck", L"dante_mic"};
    for (int group = 0; group < 5; ++group) {
        EXPECT_EQ(HBMicPreChanSettings::getSourceGroupKey(group), keys[group]);
    }
    // The no-group answer 8 has an empty key, so a result of getSourceGroup can be passed on
    // without a check.
    EXPECT_EQ(HBMicPreChanSettings::getSourceGroupKey(8), L"");
    EXPECT_EQ(HBMicPreChanSettings::getSourceGroupKey(-1), L"");
}

TEST_F(MicPreSettingsTest, KeysAndNames) {
    EXPECT_EQ(list.getTypeName(), L"mic_pre");
    // Ids 1 to 30: the group word and the position word; the key is the position's.
    const wchar_t* const groupWords[] = {L"Mic", L"Line", L"Headset", L"Gooseneck", L"Dante Mic"};
    const wchar_t* const positionWords[] = {L"Gain",   L"Power",       L"HPF",
                                            L"Status", L"Attenuation", L"Limiter"};
    const wchar_t* const positionKeys[] = {L"gain",   L"power",       L"hpf",
                                           L"status", L"attenuation", L"limiter"};
    // Id 20 gives group 19 / 6 = 3 and position 19 % 6 = 1: the name "Gooseneck Power" and the key
    // "power". Ids 31 to 36 still have names, such as "Unused Gain", but no key.
    for (int id = 1; id <= 36; ++id) {
        SCOPED_TRACE(id);
        const int group = (id - 1) / 6;
        const int position = (id - 1) % 6;
        const std::wstring groupWord = group < 5 ? groupWords[group] : L"Unused";
        EXPECT_EQ(list.getSettingName(id), groupWord + L" " + positionWords[position]);
        // Ids 1 and 7 both have the key "gain", so a key does not identify a setting without its
        // source group.
        EXPECT_EQ(list.getSettingKey(id), group < 5 ? positionKeys[position] : L"");
    }
    EXPECT_EQ(list.getSettingKey(0), L"source");
    EXPECT_EQ(list.getSettingName(0), L"Input Source");
    EXPECT_EQ(list.getSettingKey(37), L"source_enable");
    EXPECT_EQ(list.getSettingName(37), L"Source Button Enable");
    EXPECT_EQ(list.getSettingKey(38), L"");
    EXPECT_EQ(list.getSettingName(38), L"");
    EXPECT_EQ(list.getSettingName(-1), L"");
    EXPECT_EQ(list.getAttributeCount(0), 0);
}

TEST_F(MicPreSettingsTest, EveryLabelAndValueRoundTrips) {
    // One plain decibel value, and the two values shown as words: 254 "Off" and 255 "Full Mute".
    const std::initializer_list<int> attenuationValues = {0, 12, 254, 255};
    expectValuesRoundTrip(list,
                          {{0, 8},
                           {4, 6},
                           {10, 6},
                           {16, 6},
                           {22, 6},
                           {28, 6},
                           {6, 2},
                           {12, 2},
                           {18, 2},
                           {24, 2},
                           {30, 2},
                           {37, 2}},
                          {{1, {0, 30, -6}},
                           {25, {60}},
                           {2, {0, 48}},
                           {26, {48}},
                           {3, {0, 75}},
                           {27, {150}},
                           {5, attenuationValues},
                           {11, attenuationValues},
                           {17, attenuationValues},
                           {23, attenuationValues},
                           {29, attenuationValues}});
    // Exceptions: the unused group has no texts; a gain shown less the gain offset while the
    // power is on reads back less the offset.
    for (int id = 31; id <= 36; ++id)
        EXPECT_EQ(list.getText(id), L"") << "id " << id;
    // Has to follow the round trip above: with an offset and the power on, gains would no longer
    // read back as they were set.
    list.gainOffset = 10;
    list.setInt(2, 48);
    list.setInt(1, 40);
    // The stored 40 is shown as 40 - 10 = 30 dB, and parsing that text gives 30.
    EXPECT_EQ(readBackText(list, 1), 30);
}

}  // namespace

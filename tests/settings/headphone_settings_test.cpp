/*
 * Tests how HBHeadphoneSettings turns values into texts and texts back into values, and how it
 * names its settings. The fixture gives every id from 0 to 32 a free value without labels, so the
 * texts come from the class's own rules; the shared helpers set a value, read its text or parse
 * it. Tests that depend on option positions, on a record's own labels or on missing records build
 * a separate list instead. Much of the checking concerns the gain and attenuation settings, where
 * several values share one text or a text has no value.
 */
#include "settings/headphone_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/hb_msg_id.h"
#include "tests/settings/list_test_support.h"

namespace {

// Option values by position: position 1 stands for 255, so a position and a value must not be
// mixed up in the tests that use this table.
const std::int32_t gainValues[] = {0, 255};
const std::int32_t minimumGainValues[] = {0, 40};
const wchar_t* const ownLabels[] = {L"Quiet", L"Loud"};

class HeadphoneSettingsTest : public testing::Test {
protected:
    // Id 33 gets no record, which lets the tests use it as the first unknown setting.
    void SetUp() override { loadFreeValues(list, 0, 32, SetHeadphoneSettingsId); }
    HBHeadphoneSettings list;
};

// The sign shown for a level depends on the setting: 40 in setting 19 reads as -40 dB, while 10 in
// setting 25 reads as 10 dB without a minus. Setting 31 takes signed values, so its -12 is shown
// as it is.
TEST_F(HeadphoneSettingsTest, ShowsValues) {
    const ValueTextCase cases[] = {
        {0, 0, L"Left"},
        {15, 3, L"Off"},
        {7, 4, L""},  // beyond the route labels
        {16, 255, L"High"},
        {16, 1, L"Low"},
        {16, 0, L"Low"},
        {19, 0, L"Full Mute"},  // 0 is this setting's full mute
        {19, 40, L"-40 dB"},
        {19, 254, L"Off"},
        {19, 255, L"Full Mute"},
        {25, 0, L"0 dB"},
        {25, 10, L"10 dB"},
        {25, 254, L"Off"},
        {17, 3, L"Single-Channel Monaural"},
        {18, 2, L"Talkback Buttons"},
        {20, 1, L"On"},
        {21, 4, L"Medium High"},
        {22, 1, L"Dual-Channel Mono"},
        {23, 1, L"Ch 1 & 2 Level / Balance"},
        {24, 8, L"Ch 1 & 2 Level / Balance / Sidetone Level"},
        {24, 9, L""},
        {26, 0, L"Off"},
        {27, 1, L"Yes"},
        {28, 4, L"Dual Channel"},
        {29, 3, L"Medium"},
        {30, 2, L"Left and Right"},
        {31, -12, L"-12 dB"},
        {32, 16, L"16"},
    };
    expectValueTexts(list, cases);
    EXPECT_EQ(list.getText(33), L"");
    // Without records there is no current value to show, so even settings whose rules cover every
    // value give an empty text.
    HBHeadphoneSettings empty;
    for (int id : {0, 16, 19, 25}) {
        EXPECT_EQ(empty.getText(id), L"") << "id " << id;
    }
}

// What an unmatched text gives depends on the setting: route 3 answers -1, while 16 and 19 answer
// 0, which is also a real value there. Setting 25 recognises Off as 254 and Full Mute as 255, but
// setting 19 reads Off as 0 and Full Mute as 0. Matching ignores case.
TEST_F(HeadphoneSettingsTest, ParsesTexts) {
    const ParseCase cases[] = {
        {3, "LEFT AND RIGHT", 2},
        {3, "Center", -1},
        {16, "Low", 0},
        {16, "high", 255},
        {16, "Medium", 0},  // neither label: 0
        {19, "Full Mute", 0},
        {19, "-40 DB", 40},
        {19, "-20 dB", 0},
        {19, "Off", 0},
        {25, "Full Mute", 255},
        {25, "off", 254},
        {25, "10 dB", 10},
        {17, "level / balance", 1},
        {24, "CH 1 LEVEL / CH 2 LEVEL / CH 3 & 4 LEVEL", 4},
        {27, "no", 0},
        {28, "dual channel", 4},
        {30, "Right", 1},
        {31, "-12 dB", -12},
        {32, "16", 16},
        {33, "1", -1},
    };
    expectParsedValues(list, cases);
    // The loader tells a text that matches no label apart from a real value.
    EXPECT_EQ(list.tryParseText(16, "Medium"), std::nullopt);
    EXPECT_EQ(list.tryParseText(19, "Off"), std::nullopt);
    EXPECT_EQ(list.tryParseText(3, "Center"), std::nullopt);
    // Here 0 is a real match, unlike the 0 that parseText gives for Off above; only tryParseText
    // separates the two.
    EXPECT_EQ(list.tryParseText(19, "Full Mute"), 0);
}

TEST(HeadphoneSettings, GainAndMinimumGainOptionsByPosition) {
    // clang-format off
    const SettingRecord table[] = {
        {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 255, L"", 2, gainValues, nullptr, L"", ""},
        {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, minimumGainValues, nullptr, L"", ""},
        {SetHeadphoneSettingsId, 20, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, ownLabels, L"", ""},
    };
    // clang-format on
    HBHeadphoneSettings list;
    // The list is loaded with real option values, so getOptionText goes from position to value to
    // text: position 1 of setting 16 is 255, hence High, and position 1 of setting 19 is 40, hence
    // -40 dB.
    list.load(3, table);
    EXPECT_EQ(list.getOptionText(16, 0), L"Low");
    EXPECT_EQ(list.getOptionText(16, 1), L"High");
    EXPECT_EQ(list.getOptionText(16, 2), L"");
    EXPECT_EQ(list.getOptionText(19, 0), L"Full Mute");
    EXPECT_EQ(list.getOptionText(19, 1), L"-40 dB");
    EXPECT_EQ(list.getText(16), L"High");
    EXPECT_EQ(list.getText(19), L"Full Mute");
    // A record's own labels take precedence over the class's.
    EXPECT_EQ(list.getOptionText(20, 1), L"Loud");
    // The label is found at position 1 and the result is the value stored there, 255, not the
    // position.
    EXPECT_EQ(list.parseText(20, "loud"), 255);
    // The class's own word for setting 20 no longer matches once the record brings labels, and the
    // result is 0.
    EXPECT_EQ(list.parseText(20, "On"), 0);
}

TEST_F(HeadphoneSettingsTest, KeysNamesAndAttributes) {
    EXPECT_EQ(list.getTypeName(), L"headphone");
    expectPerChannelSettings(list, L"route", L"HP Route Ch ");
    const NamingCase cases[] = {
        {16, L"gain", L"Gain"},
        {19, L"minimum_gain", L"Minimum Gain"},
        {23, L"pot_controls_ab", L"POT Controls AB"},
        {24, L"pot_controls_abc", L"POT Controls ABC"},
        {25, L"dim", L"DIM"},
        {26, L"ch34_level", L"CH 3/4 Level"},
        {27, L"sidetone_level_adj", L"Sidetone Level Adj"},
        {31, L"level_db", L"Level DB"},
        {32, L"level_steps", L"Level Steps"},
        {33, L"", L""},
    };
    expectNaming(list, cases);
    // Setting 16 is the first id past the per-channel routes, so it has no channel attribute; name
    // and value come back empty and 0.
    EXPECT_EQ(list.getAttributeName(16, 0), L"");
    EXPECT_EQ(list.getAttributeValue(16, 0), 0);
    // Attributes look at the id only; a key needs a record.
    HBHeadphoneSettings empty;
    // The channel is the id plus one, 15 + 1 = 16, and needs no loaded record.
    EXPECT_EQ(empty.getAttributeValue(15, 0), 16);
    EXPECT_EQ(empty.getSettingKey(0), L"");
    EXPECT_EQ(empty.getAttributeCount(-1), 0);
}

TEST_F(HeadphoneSettingsTest, EveryLabelAndValueRoundTrips) {
    // A count is the number of labels, so {24, 9} tries values 0 to 8 and then expects an empty
    // text for 9. Gain lists just 0 and 255, the two values its texts can restore.
    expectValuesRoundTrip(
        list,
        {{0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
         {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {17, 4}, {18, 4}, {20, 2}, {21, 6},
         {22, 3}, {23, 4}, {24, 9}, {26, 6}, {27, 2}, {28, 5}, {29, 6}, {30, 3}},
        {{16, {0, 255}}, {19, {0, 40}}, {25, {0, 12, 254, 255}}, {31, {-12, 0, 6}}, {32, {0, 16}}});
    // Exceptions: gain shows every value but 255 as "Low" (read back 0); minimum gain knows
    // only "Full Mute" and "-40 dB", so "Off" (254), "Full Mute" of 255 and other levels read
    // back 0.
    const struct {
        int id;
        int value;
    } readsBackZero[] = {{HeadphoneGain, 7},
                         {HeadphoneMinimumGain, 254},
                         {HeadphoneMinimumGain, 255},
                         {HeadphoneMinimumGain, 20}};
    for (const auto& c : readsBackZero) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value);
        list.setInt(c.id, c.value);
        const std::wstring text = list.getText(c.id);
        // The text must not be empty, so a 0 below comes from parsing a shown text and not from a
        // missing one.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(list.parseText(c.id, toUtf8(text)), 0);
    }
}

}  // namespace

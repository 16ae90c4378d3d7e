#include "settings/channel_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "settings/hb_msg_id.h"
#include "tests/settings/list_test_support.h"

namespace {

const std::int32_t levelValues[] = {-6, 0, 6};
const std::int32_t mainButtonValues[] = {0, 1};
const wchar_t* const mainButtonLabels[] = {L"Momentary", L"Latching"};

class ChannelSettingsTest : public testing::Test {
protected:
    void SetUp() override { loadFreeValues(list, 0, 24, SetChannelSettingsId); }
    HBChannelSettings list;
};

TEST_F(ChannelSettingsTest, ShowsValues) {
    const ValueTextCase cases[] = {
        {0, 1, L""},  // only the record's own labels
        {1, 4, L"Dual Channel"},
        {2, 3, L"Monitor A and B"},
        {3, 2, L"IFB"},
        {3, 17, L"All Talk - Don't Unlatch Muted Channels"},
        {3, 18, L""},  // beyond the table
        {4, 255, L"Full Mute"},
        {4, 254, L"Off"},
        {4, 10, L"10 dB"},
        {5, 3, L"Visual and Button Disabled"},
        {6, 5, L"Talkback Active Unlatches Mute"},
        {7, 1, L"Mutes"},
        {8, 2, L"IFB (Dims Main Phones Audio)"},
        {9, 2, L"Mix with Button Function"},
        {10, 2, L"File 2"},
        {11, 7,
         L"16 kHz when Receiver Channel Inactive,  20 kHz when Receiver "
         L"Channel Active, 18 kHz when Preamble or Mic Active"},
        {12, 16, L"Ch 16"},
        {12, 17, L"Channel X"},
        {12, 21, L"Aux In D"},
        {13, 8, L"Remote In 8"},
        {14, 4, L"Aux 2"},
        {15, 1, L"Enabled"},
        {16, 2, L"Play Message 2"},
        {17, 6, L"+6 dB"},
        {17, 0, L"0 dB"},
        {18, -6, L"-6 dB"},
        {19, 23, L"23"},
        {20, 3, L"Left and Right"},
        {21, 3, L"+3 dB"},
        {22, 0, L"0"},
        {23, 1, L"Floor"},
        {24, 1, L"Follows Button then VOX"},
        {24, -1, L""},  // a negative value has no label
    };
    expectValueTexts(list, cases);
    EXPECT_EQ(list.getText(25), L"");
}

TEST_F(ChannelSettingsTest, ParsesTexts) {
    const ParseCase cases[] = {
        {0, "Talk", -1},  // no labels of its own: no rule
        {1, "left AND right", 3},
        {3, "ifb", 2},
        {3, "TALK WITH QUINDAR TONES", 10},
        {3, "Whisper", -1},
        {4, "Full Mute", 255},
        {4, "OFF", 254},
        {4, "12 dB", 12},
        {11,
         "16 kHz when Receiver Channel Inactive,  20 kHz when Receiver "
         "Channel Active, 18 kHz when Preamble or Mic Active",
         7},
        {11,
         "16 kHz when Receiver Channel Inactive, 20 kHz when Receiver "
         "Channel Active, 18 kHz when Preamble or Mic Active",
         -1},
        {12, "Aux In D", 21},
        {12, "channel x", 17},
        {13, "remote in 3", 3},
        {17, "+6 dB", 6},
        {18, "-6 dB", -6},
        {19, "  23", 23},
        {22, "steps", 0},
        {24, "follows button", 0},
        {25, "1", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(3, "Whisper"), std::nullopt);
    EXPECT_EQ(list.tryParseText(0, "Talk"), std::nullopt);
}

TEST(ChannelSettings, RecordOptions) {
    // clang-format off
    const SettingRecord table[] = {
        {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 1, L"", 2, mainButtonValues, mainButtonLabels, L"", ""},
        {SetChannelSettingsId, 17, 0x5, 0, 0, -1, -1, 0, 6, L"", 3, levelValues, nullptr, L"", ""},
    };
    // clang-format on
    HBChannelSettings list;
    list.load(2, table);
    EXPECT_EQ(list.getText(0), L"Latching");
    EXPECT_EQ(list.parseText(0, "LATCHING"), 1);
    EXPECT_EQ(list.parseText(0, "Toggle"), 0);  // the record's labels: no match gives 0
    EXPECT_EQ(list.getOptionText(17, 0), L"-6 dB");
    EXPECT_EQ(list.getOptionText(17, 1), L"0 dB");
    EXPECT_EQ(list.getOptionText(17, 2), L"+6 dB");
    EXPECT_EQ(list.getText(17), L"+6 dB");
}

TEST_F(ChannelSettingsTest, KeysAndNames) {
    EXPECT_EQ(list.getTypeName(), L"input_channel");
    const NamingCase cases[] = {
        {0, L"main_button", L"Main Button"},
        {4, L"ifb_attenuation", L"IFB Attenuation"},
        {8, L"tone_detect_function", L"Tone Detect Function"},
        {14, L"feedthrough_srcA", L"Feedthrough SRC A"},
        {16, L"status_msg", L"Status MSG"},
        {18, L"hp_level_gain", L"Hp Level Gain"},
        {22, L"line_out1_level_steps", L"Line Out 1 Level Steps"},
        {23, L"feedthrough_srcB", L"Feedthrough SRC B"},
        {24, L"dim_active_method", L"Dim Active Method"},
        {25, L"", L""},
    };
    expectNaming(list, cases);
    HBChannelSettings empty;
    EXPECT_EQ(empty.getSettingKey(4), L"");  // an id the list does not hold
    EXPECT_EQ(empty.getSettingName(4), L"IFB Attenuation");
}

TEST_F(ChannelSettingsTest, EveryLabelAndValueRoundTrips) {
    const std::initializer_list<int> attenuationValues = {0, 12, 254, 255};
    expectValuesRoundTrip(list,
                          {{1, 5},
                           {2, 4},
                           {3, 18},
                           {5, 4},
                           {6, 6},
                           {7, 2},
                           {8, 3},
                           {9, 3},
                           {10, 3},
                           {11, 8},
                           {12, 22},
                           {13, 9},
                           {14, 5},
                           {15, 2},
                           {16, 3},
                           {20, 5},
                           {23, 5},
                           {24, 2}},
                          {{4, attenuationValues},
                           {17, {-6, 0, 6}},
                           {18, {-20, 12}},
                           {19, {0, 31}},
                           {21, {-3, 3}},
                           {22, {23}}});
    // Exception: setting 0 shows only labels its record carries; without them it has no text.
    EXPECT_EQ(list.getText(0), L"");
}

}  // namespace

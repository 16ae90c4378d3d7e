#include <gtest/gtest.h>

#include <vector>

#include "settings/ae_channel_settings.h"
#include "settings/ae_group_settings.h"
#include "settings/audio_engine_settings.h"
#include "tests/settings/list_test_support.h"

namespace {

const std::int32_t attenuationValues[] = {0, 12, 254, 255};
const std::int32_t groupCountValues[] = {1, 2, 4, 8};

class AudioEngineSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        fillList(list,
                 std::vector<TestSetting>{
                     {0, 14}, {1, 4, groupCountValues}, {2, 2}, {3, 4, attenuationValues}, {4, 3}});
    }
    HBAudioEngineSettings list;
};

TEST_F(AudioEngineSettingsTest, KeysAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"audio_engine");
    const wchar_t* const keys[] = {L"channel_grouping", L"number_groups", L"ifb_detection_mode",
                                   L"ifb_atten", L"ifb_vox_min_time"};
    expectKeysWithoutNames(list, keys);

    const OptionTextCase cases[] = {
        {0, 0, L"32"},
        {0, 9, L"4, 4, 4, 4, 4, 4, 4, 4"},
        {0, 13, L"12, 12, 8"},
        {0, 14, L""},  // no such option position
        {2, 1, L"Tone-Operated (TOX)"},
        {3, 1, L"12 dB"},
        {3, 2, L"Off"},
        {3, 3, L"Full Mute"},
        {4, 2, L"Long (1200ms)"},
        {5, 0, L""},
    };
    expectOptionTexts(list, cases);
    list.setInt(1, 4);
    EXPECT_EQ(list.getText(1), L"4");  // the base text: the number
}

TEST_F(AudioEngineSettingsTest, ParsesTexts) {
    const ParseCase cases[] = {
        {0, "16, 8, 4, 4", 11},
        {0, "16,8,4,4", -1},
        {1, "8", 8},
        {2, "voice-operated (vox)", 0},
        {2, "VOX", -1},
        {3, "full mute", 255},
        {3, "Off", 254},
        {3, "12 dB", 12},
        {4, "MEDIUM (800MS)", 1},
        {5, "1", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(2, "VOX"), std::nullopt);
}

TEST_F(AudioEngineSettingsTest, EveryOptionRoundTrips) {
    expectOptionsRoundTrip(list, {});
}

class AEGroupSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        const SettingRecord table[] = {
            {33, 0, 0x1, 0, 0, 0, 1, -1, 0, L"", 9, kSequentialValues, nullptr, L"", ""},
            {33, 1, 0x1, 0, 0, 0, 1, -1, 8, L"", 1, nullptr, nullptr, L"", ""},
            {33, 2, 0x0, 0, 0, 0, 1, -1, 0, L"Stage", 1, nullptr, nullptr, L"", ""},
            {33, 3, 0x1, 0, 0, 0, 1, -1, 1, L"", 1, nullptr, nullptr, L"", ""},
            {33, 4, 0x1, 0, 0, 0, 1, -1, 8, L"", 1, nullptr, nullptr, L"", ""},
        };
        list.load(5, table);
    }
    HBAEGroupSettings list;
};

TEST_F(AEGroupSettingsTest, KeysAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"hbae_group");
    const wchar_t* const keys[] = {L"mode", L"number_channels", L"label", L"min_channel",
                                   L"max_channel"};
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(list.getSettingKey(id), keys[id]);
    EXPECT_EQ(list.getSettingKey(5), L"");
    EXPECT_EQ(list.getOptionText(0, 4), L"Pass-Thru");
    EXPECT_EQ(list.getOptionText(0, 8), L"Audio Switching (2-in/1-out)");
    list.setInt(0, 5);
    EXPECT_EQ(list.getText(0), L"IFB (1 Int-in)");
    EXPECT_EQ(list.getText(1), L"8");
    EXPECT_EQ(list.getText(2), L"Stage");
    EXPECT_EQ(list.getText(4), L"8");
}

TEST_F(AEGroupSettingsTest, ParsesTexts) {
    const ParseCase cases[] = {
        {0, "pass-thru", 4}, {0, "PARTY-LINE", 1}, {0, "Party Line", -1}, {1, "16", 16},
        {2, "Stage", 0},     {3, " 17", 17},       {4, "32", 32},         {5, "1", -1},
    };
    expectParsedValues(list, cases);
}

TEST_F(AEGroupSettingsTest, EveryOptionRoundTrips) {
    // The label is a text setting: it is read back as a text, parseText gives 0.
    expectOptionsRoundTrip(list, {2});
}

class AEChannelSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        const SettingRecord table[] = {
            {33, 0, 0x0, 0, 0, 0, -1, 3, 0, L"Director", 1, nullptr, nullptr, L"", ""},
            {33, 1, 0x5, 0, 0, 0, -1, 3, -6, L"", 1, nullptr, nullptr, L"", ""},
            {33, 2, 0x5, 0, 0, 0, -1, 3, 4, L"", 1, nullptr, nullptr, L"", ""},
        };
        list.load(3, table);
    }
    HBAEChannelSettings list;
};

TEST_F(AEChannelSettingsTest, KeysAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"hbae_channel");
    EXPECT_EQ(list.getSettingKey(0), L"label");
    EXPECT_EQ(list.getSettingKey(1), L"rx_gain");
    EXPECT_EQ(list.getSettingKey(2), L"tx_gain");
    EXPECT_EQ(list.getSettingKey(3), L"");
    EXPECT_EQ(list.getText(0), L"Director");
    // The gains show the current value at every option position.
    for (int index : {0, 1, 5}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.getOptionText(1, index), L"-6 dB");
        EXPECT_EQ(list.getOptionText(2, index), L"4 dB");
    }
    EXPECT_EQ(list.getOptionText(3, 0), L"");
}

TEST_F(AEChannelSettingsTest, ParsesTexts) {
    EXPECT_EQ(list.parseText(0, "Director"), 0);
    EXPECT_EQ(list.parseText(0, "12"), 0);
    EXPECT_EQ(list.parseText(1, "-6 dB"), -6);
    EXPECT_EQ(list.parseText(2, "+3 dB"), 3);
    EXPECT_EQ(list.parseText(3, "1"), -1);
    EXPECT_EQ(list.tryParseText(3, "1"), std::nullopt);
}

TEST_F(AEChannelSettingsTest, EveryOptionRoundTrips) {
    expectOptionsRoundTrip(list, {0});  // the label: a text setting
}

}  // namespace

/*
 * Checks the system list, whose 78 ids mix label tables with numbers shown as decibels, dBu or
 * seconds. The fixture loads all ids through allSystemSettings, and nameFromKey derives display
 * names a second way to compare with the list's own. Tests without the fixture build small lists
 * to show what depends on held records, on the option count or on labels a record brings along.
 * Texts are checked in both directions, ending with a round trip over the full list.
 */
#include "settings/system_settings.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "tests/settings/list_test_support.h"

namespace {

// 254 and 255 are codes, shown as "Off" and "Full Mute", while 0 and 30 are plain decibel amounts.
const std::int32_t attenuationValues[] = {0, 30, 254, 255};
const std::int32_t gainValues[] = {-20, 0, 6};
// Covers the three wordings of a time: 0 is "Off", 1 is "1 second", and larger values take the
// plural.
const std::int32_t timeValues[] = {0, 1, 2, 30};
const std::int32_t dbuValues[] = {-10, 0, 4};

// Every id of the class with the number of options of its label table, or a few values of its
// number text.
std::vector<TestSetting> allSystemSettings() {
    std::vector<TestSetting> settings;
    // The index is the setting id. The nine zeros, at 7, 19, 34, 35, 39, 50, 51, 57 and 61, are
    // the ids with a case of their own in the switch below. Keep both in step, because a zero that
    // reached the default branch would make a setting with no options.
    const int labelCounts[78] = {
        5, 4,  31, 31, 11, 2, 3, 0, 4, 2, 5, 7, 10, 3,  4,  3,  31, 31, 2, 0,  // 0-19
        3, 18, 18, 18, 18, 2, 2, 2, 2, 5, 5, 3, 2,  4,  0,  0,  2,  2,  2, 0,  // 20-39
        2, 2,  2,  2,  2,  2, 2, 2, 2, 4, 0, 0, 11, 11, 11, 11, 2,  0,  4, 2,  // 40-59
        2, 0,  4,  4,  4,  4, 4, 4, 2, 2, 2, 2, 3,  3,  3,  3,  2,  2,         // 60-77
    };
    for (int id = 0; id < 78; ++id) {
        switch (id) {
            case 7:
            case 57:
                settings.push_back({id, 4, attenuationValues});
                break;
            case 19:
                settings.push_back({id, 1, nullptr});  // meter rate: a free value
                break;
            case 34:
            case 35:
                settings.push_back({id, 3, gainValues});
                break;
            case 39:
            case 61:
                settings.push_back({id, 4, timeValues});
                break;
            case 50:
            case 51:
                settings.push_back({id, 3, dbuValues});
                break;
            default:
                settings.push_back({id, labelCounts[id]});
        }
    }
    return settings;
}

// The display name rule applied to a key: underscores become blanks, a number at the end of a
// word is set apart, words begin with a capital, "vu", "tb", "gpo", "gpi" and "ifb" are capitals.
std::wstring nameFromKey(const std::wstring& key) {
    std::wstring name;
    std::size_t start = 0;
    // The comparison includes key.size() so that an empty key still makes one pass and yields an
    // empty name. For "tally_gpo_type3" the passes add "Tally", then "GPO", then "Type 3".
    while (start <= key.size()) {
        std::size_t end = key.find(L'_', start);
        if (end == std::wstring::npos) end = key.size();
        std::wstring word = key.substr(start, end - start);
        // Walks back from the end of the word, so digits ends as the index of the first trailing
        // digit. For "file1" it stops at 4, which splits the word into "file" and "1".
        std::size_t digits = word.size();
        while (digits > 0 && std::iswdigit(word[digits - 1]))
            --digits;
        std::wstring letters = word.substr(0, digits);
        const std::wstring number = word.substr(digits);
        // The whole word is compared while still in lower case, so "vu" becomes "VU" but "vox"
        // only gets its first capital.
        if (letters == L"vu" || letters == L"tb" || letters == L"gpo" || letters == L"gpi" ||
            letters == L"ifb") {
            for (wchar_t& c : letters)
                c = static_cast<wchar_t>(std::towupper(c));
        } else if (!letters.empty()) {
            letters[0] = static_cast<wchar_t>(std::towupper(letters[0]));
        }
        if (!name.empty()) name += L' ';
        name += letters;
        if (!number.empty()) name += L' ' + number;
        // Steps over the underscore. After the last word, end equals key.size(), so start passes
        // the size and the loop stops.
        start = end + 1;
    }
    return name;
}

class SystemSettingsTest : public testing::Test {
protected:
    void SetUp() override { fillList(list, allSystemSettings()); }
    HBSystemSettings list;
};

TEST_F(SystemSettingsTest, KeysAndNames) {
    EXPECT_EQ(list.getTypeName(), L"system");
    const NamingCase cases[] = {
        {0, L"operating_mode", L"Operating Mode"},
        {2, L"remote_control1", L"Remote Control 1"},
        {13, L"vu_display", L"VU Display"},
        {30, L"button_tb_ctrl2", L"Button TB Ctrl 2"},
        {34, L"file1_gain", L"File 1 Gain"},
        {45, L"", L"Auto NULL Enable Ch 1"},  // never written to files
        {48, L"", L"Auto NULL Enable Ch 4"},
        {59, L"speaker_dim_aux_in_d", L"Speaker Dim Aux In D"},
        {61, L"ifb_vox_min_time", L"IFB Vox Min Time"},
        {64, L"tally_gpo_type3", L"Tally GPO Type 3"},
        {77, L"aux_power_enable", L"Aux Power Enable"},
        {78, L"", L""},
        {-1, L"", L""},
    };
    expectNaming(list, cases);
    // Every other name follows from its key.
    for (int id = 0; id < 78; ++id) {
        const std::wstring key = list.getSettingKey(id);
        // These four ids have an empty key, so there is nothing to derive a name from. Their names
        // are covered by the first and last of them in the table above.
        if (id >= 45 && id <= 48) continue;
        SCOPED_TRACE(id);
        // Without this check an id that lost both its key and its name would pass, since
        // nameFromKey turns an empty key into an empty name.
        ASSERT_FALSE(key.empty());
        EXPECT_EQ(list.getSettingName(id), nameFromKey(key));
    }
}

TEST(SystemSettings, KeyOnlyForHeldIdsButNameAlways) {
    HBSystemSettings list;
    fillList(list, std::vector<TestSetting>{{0, 5}});
    EXPECT_EQ(list.getSettingKey(0), L"operating_mode");
    EXPECT_EQ(list.getSettingKey(1), L"");
    EXPECT_EQ(list.getSettingName(1), L"Mic Kill");
    // Option texts need a held record just as keys do, so id 1 has a name here but no label for
    // position 0.
    EXPECT_EQ(list.getOptionText(1, 0), L"");
}

TEST(SystemSettings, ValueTexts) {
    HBSystemSettings list;
    loadFreeValues(list, 0, 80, 9);
    // The second number is the setting's value, not an option position. Number texts differ by id:
    // 30 reads "30 dB" for id 7 but "-30 dB" for id 57, and a positive dBu value gets a plus sign
    // while a positive gain of id 35 does not.
    const ValueTextCase cases[] = {
        {0, 4, L"Production with Dim and Tone"},
        {1, 3, L"Device ID / Global Kill Command"},
        {2, 5, L"Main Out Tally"},
        {2, 10, L"Talkback 8 Button"},
        {2, 18, L"Channel 8"},
        {16, 22, L"Aux 4"},
        {17, 30, L"Channel 16"},
        {2, 31, L""},  // beyond the table
        {0, -1, L""},
        {4, 10, L"High - Green Low when Inactive"},  // not two options: the 11 labels
        {5, 1, L"Post-Compressor"},
        {7, 30, L"30 dB"},
        {7, 254, L"Off"},
        {7, 255, L"Full Mute"},
        {8, 3, L"High"},
        {12, 9, L"Flash then Solid"},
        {20, 2, L"Left and Right"},
        {21, 17, L"VOX - Dante Rx Ch 4"},
        {24, 9, L"Tone Ch 4"},
        {29, 4, L"GPI 4"},
        {31, 2, L"Differential - Active Low"},
        {32, 1, L"Yes"},
        {33, 3, L"Unlit when Off / Red when On"},
        {34, -6, L"-6 dB"},
        {35, 6, L"6 dB"},
        {39, 0, L"Off"},
        {39, 1, L"1 second"},
        {39, 2, L"2 seconds"},
        {61, 30, L"30 seconds"},
        {45, 1, L"On"},
        {49, 1, L"Tap to Mute, CCW -40 dB Minimum"},
        {50, 4, L"+4 dBu"},
        {50, 0, L"0 dBu"},
        {51, -10, L"-10 dBu"},
        {55, 10, L"Main and Talkback Buttons"},
        {57, 30, L"-30 dB"},
        {57, 0, L"0 dB"},
        {57, 254, L"Off"},
        {57, 255, L"Full Mute"},
        {58, 2, L"Tap to Mute Disabled, CCW Full Mute"},
        {60, 1, L"Red"},
        {62, 3, L"Voltage Source (+3.3 Vdc)"},
        {67, 3, L"GPI 2 Status Output"},
        {71, 1, L"Off / Color 1 / Color 2"},
        {75, 2, L"Color2"},
        {77, 1, L"On"},
        {19, 5, L""},  // meter rate: never a text
        {78, 1, L""},  // beyond the class's ids
    };
    expectValueTexts(list, cases);
}

// Id 4 has two label sets, and the record's option count picks one for both directions. With two
// options position 1 is "High"; with six it is "Standard - High", so the text "high" parses to 1
// in the first list and matches nothing in the second.
TEST(SystemSettings, LightIntensityLabelsFollowTheOptionCount) {
    HBSystemSettings twoLevel;
    fillList(twoLevel, std::vector<TestSetting>{{4, 2}});
    EXPECT_EQ(twoLevel.getOptionText(4, 1), L"High");
    EXPECT_EQ(twoLevel.parseText(4, "high"), 1);
    EXPECT_EQ(twoLevel.parseText(4, "Standard - High"), -1);
    expectOptionsRoundTrip(twoLevel, {});

    HBSystemSettings sixLevels;
    fillList(sixLevels, std::vector<TestSetting>{{4, 6}});
    EXPECT_EQ(sixLevels.getOptionText(4, 1), L"Standard - High");
    EXPECT_EQ(sixLevels.parseText(4, "high"), -1);
}

TEST(SystemSettings, ParsesTexts) {
    // The id decides the rule even when the list holds no record of it.
    HBSystemSettings list;
    // Number texts are not limited to a set of choices: "3 seconds" gives 3. A text without
    // digits, such as "dB", gives 0 rather than no match. Id 57 drops the minus sign it shows, so
    // "-30 dB" and "30 dB" both give 30.
    const ParseCase cases[] = {
        {0, "on-air", 0},       {0, "PRODUCTION WITH DIM AND TONE", 4},
        {0, "Broadcast", -1},   {2, "aux 4", 22},
        {17, "CHANNEL 16", 30}, {4, "standard - high", 1},  // not held: the 11 labels
        {7, "full mute", 255},  {7, "OFF", 254},
        {7, "30 dB", 30},       {8, "oFF", 0},
        {19, "5", -1},          {21, "vox - dante rx ch 1", 14},
        {34, "-6 dB", -6},      {34, "dB", 0},
        {39, "Off", 0},         {39, "oFf", 0},
        {39, "3 seconds", 3},   {61, "1 second", 1},
        {46, "on", 1},          {50, "+4 dBu", 4},
        {51, "-10 dBu", -10},   {57, "-30 dB", 30},
        {57, "30 dB", 30},      {57, "Full Mute", 255},
        {57, "off", 254},       {62, "logic (sinks to common)", 1},
        {72, "color1", 1},      {78, "Off", -1},
        {-1, "On", -1},
    };
    expectParsedValues(list, cases);
    // "No match" and a real value of -1 are told apart through tryParseText.
    EXPECT_EQ(list.tryParseText(0, "Broadcast"), std::nullopt);
    // The text is a valid number, but id 19 has no parse rule, so the result is no value instead
    // of 5.
    EXPECT_EQ(list.tryParseText(19, "5"), std::nullopt);
    EXPECT_EQ(list.tryParseText(51, "-1 dBu"), -1);
}

TEST(SystemSettings, RecordLabelsComeFirst) {
    const wchar_t* const ownLabels[] = {L"Quiet", L"Loud"};
    // The record is for id 0, which otherwise has the operating mode labels. Its own two labels
    // replace that table for showing and for parsing, and its value 1 selects "Loud".
    const SettingRecord record{9,         0,   0x1, 0, 0, -1, -1, -1, 1, L"", 2, kSequentialValues,
                               ownLabels, L"", ""};
    HBSystemSettings list;
    list.load(1, &record);
    EXPECT_EQ(list.getText(0), L"Loud");
    EXPECT_EQ(list.parseText(0, "quiet"), 0);
    EXPECT_EQ(list.parseText(0, "Production"), 0);  // no label matches: the base rule's 0
    // parseText gave 0 for this text, the same as for "quiet", so a caller that must tell a miss
    // from a match needs tryParseText.
    EXPECT_EQ(list.tryParseText(0, "Production"), std::nullopt);
}

TEST_F(SystemSettingsTest, EveryOptionRoundTrips) {
    // Meter rate has no text and no parse rule.
    expectOptionsRoundTrip(list, {19});
}

}  // namespace

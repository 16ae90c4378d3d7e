/*
 * Checks two lists for microphone data sheets: one with the microphone setup in ids 0 to 6, one
 * with the data read from the microphone in ids 0 to 13. Each fixture fills its list with label
 * choices and free values, then the tests compare keys, texts and parse results. Free values
 * mostly show as plain numbers, but the manufacturer and the calibration date are turned into text
 * from the current value. Parsing such values gives 0, so they are left out of the round trips.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "settings/teds_info_settings.h"
#include "settings/teds_mic_settings.h"
#include "tests/settings/list_test_support.h"

namespace {

// Position and value differ here, so position 2 must show the value 12. Only positive gains get a
// plus sign.
const std::int32_t micGainValues[] = {-12, 0, 12, 40};

class TedsMicSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // Ids 2 to 6 have no value table and stand for readings reported by the device. Id 7 is
        // left out, and the cases below use it as an unknown id.
        fillList(list, std::vector<TestSetting>{{0, 4},
                                                {1, 4, micGainValues},
                                                {2, 1, nullptr},
                                                {3, 1, nullptr},
                                                {4, 1, nullptr},
                                                {5, 1, nullptr},
                                                {6, 1, nullptr}});
    }
    HBTedsMicSettings list;
};

TEST_F(TedsMicSettingsTest, KeysAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"teds_mic");
    // The index in this array is the setting id, so the order matters.
    const wchar_t* const keys[] = {L"mic_type",   L"mic_gain",       L"man_sensitivity",
                                   L"mic_status", L"iec_compliance", L"dbfs_db_spl",
                                   L"dbfs_mv_pa"};
    expectKeysWithoutNames(list, keys);
    const OptionTextCase cases[] = {
        {0, 0, L"Disabled"}, {0, 3, L"Audio Only - Manual Sensitivity"},
        {1, 0, L"-12 dB"},   {1, 1, L"0 dB"},
        {1, 2, L"+12 dB"},   {1, 4, L""},  // no such option position
        {7, 0, L""},
    };
    expectOptionTexts(list, cases);
    list.setInt(3, 2);
    EXPECT_EQ(list.getText(3), L"2");  // the base text
}

TEST_F(TedsMicSettingsTest, ParsesTexts) {
    // For ids 2 and 6 the 0 says nothing about the text: "25.1" and "anything" give the same
    // result. Unknown ids give -1 instead, and id 0 needs a whole label, so "CCP" alone does not
    // match.
    const ParseCase cases[] = {
        {0, "ccp - teds sensitivity", 1},
        {0, "CCP", -1},
        {1, "+12 dB", 12},
        {1, "-12 dB", -12},
        {2, "25.1", 0},
        {6, "anything", 0},
        {7, "1", -1},
        {-1, "Disabled", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(0, "CCP"), std::nullopt);
}

TEST_F(TedsMicSettingsTest, EveryOptionRoundTrips) {
    // Device-reported values read back as 0.
    expectOptionsRoundTrip(list, {2, 3, 4, 5, 6});
}

class TedsInfoSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::vector<TestSetting> settings;
        // The index is the setting id. Ids 7, 8, 9 and 11 have labels; a zero marks a free value,
        // which takes the other branch of the loop.
        const int labelCounts[14] = {0, 0, 0, 0, 0, 0, 0, 3, 4, 4, 0, 2, 0, 0};
        for (int id = 0; id < 14; ++id) {
            if (labelCounts[id] > 0) {
                settings.push_back({id, labelCounts[id]});
            } else {
                settings.push_back({id, 1, nullptr, 0x4});  // a free 4-byte value
            }
        }
        fillList(list, settings);
    }
    HBTedsInfoSettings list;
};

TEST_F(TedsInfoSettingsTest, KeysAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"teds_info");
    const wchar_t* const keys[] = {
        L"mfr_id",        L"model_number", L"ver_letter",    L"ver_number",
        L"serial_number", L"sensitivity",  L"ref_freq",      L"polarization_voltage",
        L"mic_type",      L"mic_size",     L"equiv_mic_vol", L"polarity",
        L"cal_date",      L"cal_period",
    };
    expectKeysWithoutNames(list, keys);

    const OptionTextCase cases[] = {
        {7, 0, L"Pre-polarized"},
        {7, 2, L"200 V"},
        {8, 3, L"Other"},
        {9, 0, L"1\""},
        {9, 1, L"1/2\""},
        {9, 2, L"1/4\""},
        {9, 3, L"1/8\""},
        {11, 1, L"Negative"},
        {11, 2, L""},
        {14, 0, L""},
    };
    expectOptionTexts(list, cases);
    // Id 4 has neither labels nor a special text, so its number is shown as it is.
    list.setInt(4, 123456);
    EXPECT_EQ(list.getText(4), L"123456");  // the base text
}

TEST_F(TedsInfoSettingsTest, ManufacturerAndCalibrationDateShowTheCurrentValue) {
    // Id 0 accepts 17 to 16381: a known id gives a name, an unnamed one such as 1000 gives its
    // number, and 16 or 16382 gives an empty text. Id 12 counts days from 01/01/1998, with
    // negative values before it. For 789, two years of 365 days leave 59, which is February 29 in
    // the leap year 2000.
    const ValueTextCase cases[] = {
        {0, 82, L"Harbrook"},
        {0, 17, L"B & K"},
        {0, 31, L"B & K"},
        {0, 48, L"G.R.A.S."},
        {0, 1229, L"SCM Measurements"},
        {0, 1000, L"1000"},
        {0, 16381, L"16381"},
        {0, 16, L""},
        {0, 16382, L""},
        {0, -5, L""},
        {12, 0, L"01/01/1998"},
        {12, 365, L"01/01/1999"},
        {12, 9873, L"01/12/2025"},
        {12, 789, L"02/29/2000"},
        {12, -1, L"12/31/1997"},
        {12, 2922669, L"12/31/9999"},
        {12, 2922670, L""},  // beyond what the platform's date type holds
        {12, -693230, L"01/01/0100"},
        {12, -693231, L""},
        {12, INT_MAX, L""},
        {12, INT_MIN, L""},
    };
    // The same list serves all cases, so each one sets its value first. Asking for position 3
    // works although these records have a single option, because the text comes from the stored
    // value.
    for (const ValueTextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value);
        list.setInt(c.id, c.value);
        EXPECT_EQ(list.getText(c.id), c.expected);
        EXPECT_EQ(list.getOptionText(c.id, 3), c.expected);  // the position does not matter
    }
}

TEST(TedsManufacturerName, KnownAndNumberedIds) {
    EXPECT_EQ(tedsManufacturerName(23), L"BSWA");
    EXPECT_EQ(tedsManufacturerName(24), L"G.R.A.S.");
    EXPECT_EQ(tedsManufacturerName(32), L"DPA Microphones");
    EXPECT_EQ(tedsManufacturerName(51), L"PCB Piezotronics");
    EXPECT_EQ(tedsManufacturerName(53), L"Ono Sokki");
    EXPECT_EQ(tedsManufacturerName(66), L"ROGA Instruments");
    EXPECT_EQ(tedsManufacturerName(74), L"Microtech Gefell");
    EXPECT_EQ(tedsManufacturerName(110), L"Larson Davis");
    EXPECT_EQ(tedsManufacturerName(127), L"PLACID Instruments");
    EXPECT_EQ(tedsManufacturerName(194), L"Earthworks Audio");
    // 18 lies in the accepted range but has no name, so its number is the text.
    EXPECT_EQ(tedsManufacturerName(18), L"18");
}

TEST_F(TedsInfoSettingsTest, ParsesTexts) {
    // A manufacturer name reads back as 0, not as its id; 17 and 31 share one name, so a name
    // could not identify an id anyway. Blanks and inch marks belong to the labels, which is why
    // "28V" and "1/4" fail.
    const ParseCase cases[] = {
        {0, "Harbrook", 0},    {1, "4189", 0},  {7, "28 v", 1}, {7, "28V", -1},
        {8, "RANDOM", 2},      {9, "1/4\"", 2}, {9, "1/4", -1}, {11, "negative", 1},
        {12, "01/12/2025", 0}, {13, "365", 0},  {14, "1", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(9, "1/4"), std::nullopt);
}

TEST_F(TedsInfoSettingsTest, EveryOptionRoundTrips) {
    // The values read from the microphone read back as 0; only the label choices round trip.
    expectOptionsRoundTrip(list, {0, 1, 2, 3, 4, 5, 6, 10, 12, 13});
}

}  // namespace

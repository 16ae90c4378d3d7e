/*
 * Exercises one settings class through two lists: the one a 713 device hands out and a stand-alone
 * one loaded from stationTable. The fixture builds both anew for each test. Setting 2 is in both,
 * but only the device's record has its own option texts, which shows when the class falls back on
 * its built-in ones. Each test walks a table of cases, with onM713 choosing the list, and together
 * they cover values to text, text to values, and keys.
 */
#include "models/m713_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings/hb_msg_id.h"
#include "tests/models/model_expectations.h"

namespace {

// The records below refer to these arrays and give the entry count by hand, so an array and its
// count must change together.
constexpr std::int32_t offOnValues[] = {0, 1};
constexpr std::int32_t monitorModeValues[] = {0, 1, 2, 3, 4};
constexpr std::int32_t dimValues[] = {0, 6, 12, 255};
constexpr std::int32_t destinationValues[] = {0, 1, 2, 3};

// A model's own records without labels, as another station model brings them: ids 2 and 8
// to 10, which the M713 list does not hold.
// clang-format off
const SettingRecord stationTable[] = {
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, monitorModeValues, nullptr, L"", ""},
    {SetDeviceSpecificSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, offOnValues, nullptr, L"", ""},
    {SetDeviceSpecificSettingsId, 9, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, destinationValues, nullptr, L"", ""},
    {SetDeviceSpecificSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, dimValues, nullptr, L"", ""},
};
// clang-format on

class M713SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        device = makeTestDevice(L"713");
        ASSERT_NE(device, nullptr);
        m713 = device->getSettingsList(SettingsListType::DeviceSpecific, {});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m713
        // without a null check. A null list fails this cast too.
        ASSERT_NE(dynamic_cast<M713Settings*>(m713), nullptr);
        station.load(static_cast<int>(std::size(stationTable)), stationTable);
    }

    DevicePtr device;
    HBSettingsList* m713 = nullptr;
    M713Settings station;
};

TEST_F(M713SettingsTest, OptionTexts) {
    struct Case {
        bool onM713;
        int id;
        int index;
        const wchar_t* text;
    };
    // index is a position in the option list, not a value: for station setting 10, index 3 is the
    // value 255.
    const Case cases[] = {
        {true, 0, 0, L"Off"},
        {true, 1, 1, L"On"},
        {true, 2, 1, L"Pre-Fader"},  // the record's own labels
        {true, 2, 2, L"Post-Fader"},
        {true, 3, 1, L"On"},
        {true, 4, 0, L"0 dB"},
        {true, 4, 3, L"18 dB"},
        {true, 5, 0, L"Off"},
        {true, 6, 2, L"Medium"},
        {true, 7, 3, L"High"},
        {true, 7, 4, L""},  // outside the options
        {true, 8, 0, L""},  // not held by this list
        {false, 2, 1, L"Pre-Fader without Mute"},
        {false, 2, 4, L"Post-Fader with Mute"},
        {false, 8, 1, L"On"},
        {false, 9, 0, L"Follows Mic Input Source"},
        {false, 9, 3, L"Dante Monitor Outputs"},
        {false, 10, 1, L"6 dB"},
        {false, 10, 3, L"Full Mute"},
        {false, 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.onM713 ? "M713" : "station") << " id " << c.id << " option " << c.index);
        // The conditional yields a reference to the base type, so station is neither copied nor
        // sliced.
        const HBSettingsList& list = c.onM713 ? *m713 : station;
        EXPECT_EQ(list.getOptionText(c.id, c.index), c.text);
    }
    m713->setInt(6, 2);
    EXPECT_EQ(m713->getText(6), L"Medium");
    // setInt takes the value, not the position: 12 is the third entry of dimValues.
    station.setInt(10, 12);
    EXPECT_EQ(station.getText(10), L"12 dB");
}

TEST_F(M713SettingsTest, ParseTexts) {
    struct Case {
        bool onM713;
        int id;
        const char* text;
        int value;
    };
    // A match ignores case and yields the option's value, so "12 dB" gives 12. Other text, bare
    // digits included, gives -1, but a record with its own labels gives 0. Without own labels the
    // id alone decides: the M713 list accepts "Full Mute" for setting 4 although 255 is not among
    // its options.
    const Case cases[] = {
        {true, 2, "Pre-Fader", 1},  // the record's own labels
        {true, 2, "post-fader", 2},
        {true, 2, "Pre-Fader with Mute", 0},  // no own label matches: 0
        {true, 0, "on", 1},
        {true, 0, "1", -1},
        {true, 4, "12 dB", 12},
        {true, 4, "Full Mute", 255},
        {true, 6, "LOW", 1},
        {true, 9, "Speaker", 2},  // by the id, although the list holds no record of it
        {true, 9, "speaker", 2},
        {true, 11, "On", -1},
        {true, -1, "Off", -1},
        {false, 2, "Headset", -1},
        {false, 2, "Pre-Fader", -1},
        {false, 2, "Post-Fader with Mute", 4},
        {false, 8, "Off", 0},
        {false, 10, "6 dB", 6},
        {false, 7, "High", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.onM713 ? "M713" : "station") << " id " << c.id << " text " << c.text);
        const HBSettingsList& list = c.onM713 ? *m713 : station;
        EXPECT_EQ(list.parseText(c.id, c.text), c.value);
    }
    // The empty optional marks a failed match, which the 0 from parseText cannot do, since 0 is
    // also the value of "Off".
    EXPECT_EQ(m713->tryParseText(2, "Pre-Fader with Mute"), std::nullopt);
    EXPECT_EQ(station.tryParseText(2, "Headset"), std::nullopt);
}

TEST_F(M713SettingsTest, KeysNamesAndAttributes) {
    struct Case {
        bool onM713;
        int id;
        const wchar_t* key;
    };
    // Unlike parsing, keys depend on the list holding a record: setting 8 has a key in station and
    // none on the M713.
    const Case cases[] = {
        {true, 0, L"level_control_display"},
        {true, 1, L"signal_presence_display"},
        {true, 2, L"dante_mon_outputs"},
        {true, 3, L"follows_mic"},
        {true, 4, L"dante_mon_outputs_dim"},
        {true, 5, L"hot_mic"},
        {true, 6, L"monA_call_tone"},
        {true, 7, L"monB_call_tone"},
        {true, 8, L""},
        {true, 11, L""},
        {false, 8, L"dante_mon_dim_aux_in_d"},
        {false, 9, L"encoder_dest_select"},
        {false, 10, L"mon_ch_solo_dim"},
        {false, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.onM713 ? "M713" : "station") << " id " << c.id);
        const HBSettingsList& list = c.onM713 ? *m713 : station;
        EXPECT_EQ(list.getSettingKey(c.id), c.key);
        EXPECT_EQ(list.getSettingName(c.id), L"");
        EXPECT_EQ(list.getAttributeCount(c.id), 0);
    }
    EXPECT_EQ(m713->getTypeName(), L"device_specific");
    EXPECT_EQ(station.getTypeName(), L"device_specific");
}

}  // namespace

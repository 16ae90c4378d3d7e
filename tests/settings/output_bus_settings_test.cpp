/*
 * Checks the output bus settings list, ids 0 to 6, and the separate table of bus names. The
 * fixture loads the list afresh for each test, and tables of cases run through shared helpers for
 * texts, parsing, naming and round trips. Values are shown through label tables indexed by value,
 * except for the attenuation under id 2, which shows decibels apart from two labelled values.
 */
#include "settings/output_bus_settings.h"

#include <gtest/gtest.h>

#include "settings/hb_msg_id.h"
#include "settings/label_tables.h"
#include "tests/settings/list_test_support.h"

namespace {

class OutputBusSettingsTest : public testing::Test {
protected:
    void SetUp() override { loadFreeValues(list, 0, 6, SetOutputBusSettingsId); }
    HBOutputBusSettings list;
};

TEST_F(OutputBusSettingsTest, ShowsValues) {
    // In the source table, receive channel n has the value 9 + n: channel 1 is 10 and channel 8 is
    // 17.
    const ValueTextCase cases[] = {
        {0, 0, L"None"},
        {0, 9, L"Selectable"},
        {0, 10, L"Dante Rx Ch 1"},
        {1, 17, L"Dante Rx Ch 8"},
        {1, 20, L"20 kHz Tone"},
        {1, 21, L""},  // beyond the table
        {2, 254, L"Off"},
        {2, 255, L"Full Mute"},
        {2, 20, L"20 dB"},
        {3, 4, L"Fixed 0 (Pre-Fader)"},
        {4, 2, L"Post-Compressor"},
        {5, 5, L"High"},
        {6, 2, L"Medium Low"},
    };
    expectValueTexts(list, cases);
    EXPECT_EQ(list.getOptionText(7, 0), L"");
}

TEST_F(OutputBusSettingsTest, ParsesTexts) {
    // Labels must match whole but in any case: "dante rx ch 3" gives 9 + 3 = 12, while channel 9
    // has no label and is refused.
    const ParseCase cases[] = {
        {1, "dante rx ch 3", 12},
        {0, "SELECTABLE", 9},
        {0, "Dante Rx Ch 9", -1},
        {2, "Off", 254},
        {2, "full mute", 255},
        {2, "6 dB", 6},
        {3, "fixed -10 (pre-fader)", 3},
        {4, "pre-compressor", 1},
        {5, "medium high", 4},
        {6, "Loud", -1},
        {7, "1", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(6, "Loud"), std::nullopt);
}

TEST_F(OutputBusSettingsTest, KeysAndNames) {
    EXPECT_EQ(list.getTypeName(), L"output_bus");
    const NamingCase cases[] = {
        {0, L"left_source", L"Left Source"},
        {1, L"right_source", L"Right Source"},
        {2, L"attenuation", L"Attenuation"},
        {3, L"signal_source", L"Signal Source"},
        {4, L"signal_compressor", L"Signal Compressor"},
        {5, L"file_audio_level", L"File Audio Level"},
        {6, L"mic_audio_level", L"Mic Audio Level"},
        {7, L"", L""},
    };
    expectNaming(list, cases);
    // Id 0 has a key, yet an unloaded list answers with an empty one, since keys need a record.
    HBOutputBusSettings empty;
    EXPECT_EQ(empty.getSettingKey(0), L"");
}

TEST(OutputChannelNames, ByBusNumber) {
    struct Case {
        int bus;
        const wchar_t* name;
    };
    // The rows sit at the edges of each group of names. AUX n is bus 7 + n, so AUX 8 is bus 15 and
    // bus 16 starts the next group; 32 and -1 lie just outside the table.
    const Case cases[] = {
        {0, L"Main A"},
        {1, L"Main B"},
        {2, L"Monitor A"},
        {5, L"Monitor D"},
        {6, L"Speakers A"},
        {7, L"Speakers B"},
        {8, L"AUX 1"},
        {15, L"AUX 8"},
        {16, L"Direct Out 1"},
        {23, L"Direct Out 8"},
        {24, L"Dante Tx Ch 1"},
        {31, L"Dante Tx Ch 8"},
        {32, L""},
        {-1, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelAt(outputChannelNames, c.bus), c.name) << "bus " << c.bus;
    }
}

TEST_F(OutputBusSettingsTest, EveryLabelAndValueRoundTrips) {
    // The source tables have 21 labels, values 0 to 20. Id 2 has no full table, so chosen values
    // stand in: two in decibels and both words.
    expectValuesRoundTrip(list, {{0, 21}, {1, 21}, {3, 5}, {4, 3}, {5, 6}, {6, 6}},
                          {{2, {0, 12, 254, 255}}});
}

}  // namespace

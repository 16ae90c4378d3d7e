/*
 * Checks how the status list maps setting ids to keys and names, option positions to label texts,
 * and texts back to values. The fixture fills a list with ids 0 to 33 before each test, and tables
 * of cases go through the shared helpers. Id 14 has values that differ from its positions, so it
 * carries most of the value lookups. Empty lists show which answers need a held record.
 */
#include "settings/status_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/settings/list_test_support.h"

namespace {

// Positions and values part after the fourth option: position 4 holds 128 and position 7 holds
// 131. Adding 128 to a source gives the same source with the failover text, as 3 is GNSS and 131
// is GNSS (Failover Active).
const std::int32_t clockSourceValues[] = {0, 1, 2, 3, 128, 129, 130, 131};

class StatusSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::vector<TestSetting> settings;
        for (int id = 0; id < 34; ++id) {
            int count = 7;  // the state labels
            if (id == 15) count = 4;
            if (id == 16) count = 3;
            if (id >= 17 && id <= 20) count = 14;
            if (id == 14) {
                settings.push_back({id, 8, clockSourceValues, 0x1});
            } else {
                settings.push_back({id, count});
            }
        }
        fillList(list, settings);
    }
    HBStatusSettings list;
};

TEST_F(StatusSettingsTest, KeysAndNames) {
    EXPECT_EQ(list.getTypeName(), L"status");
    // Names can't be built from these keys by splitting at underscores: tallystatus1 has none, yet
    // its name is three words.
    const NamingCase cases[] = {
        {0, L"tallystatus1", L"Tally Status 1"},
        {7, L"indicatorstatus4", L"Indicator Status 4"},
        {9, L"party_line_status2", L"Party Line Status 2"},
        {10, L"auto_null_status_ch1", L"Auto Null Status Ch 1"},
        {14, L"current_clock_source", L"Current Clock Source"},
        {15, L"sync_input_status", L"Sync Input Status"},
        {16, L"sync_input_type", L"Sync Input Type"},
        {17, L"primary_ptpv1_status", L"Primary PTPV 1 Status"},
        {18, L"primary_ptpv2_status", L"Primary PTPV 2 Status"},
        {19, L"secondary_ptpv1_status", L"Secondary PTPV 1 Status"},
        {20, L"secondary_ptpv2_status", L"Secondary PTPV 2 Status"},
        {21, L"gnss_input_status", L"GNSS Input Status"},
        {25, L"output_pwr_status_ch4", L"Output PWR Status Ch 4"},
        {26, L"gpi_status_ch1", L"GPI Status Ch 1"},
        {33, L"gpo_status_ch4", L"GPO Status Ch 4"},
        {34, L"", L""},
        {-1, L"", L""},
    };
    expectNaming(list, cases);
    HBStatusSettings empty;
    EXPECT_EQ(empty.getSettingKey(0), L"");  // not held: no key
    EXPECT_EQ(empty.getSettingName(0), L"Tally Status 1");
}

TEST_F(StatusSettingsTest, OptionTexts) {
    const OptionTextCase cases[] = {
        {3, 3, L"Low Voltage / Short Circuit"},
        {30, 6, L"Active 4"},
        {14, 0, L"Internal"},
        {14, 4, L"Internal (Failover Active)"},  // the label of the position, value 128
        {14, 7, L"GNSS (Failover Active)"},
        {15, 3, L"Locked (Standby)"},
        {16, 2, L"10 MHz"},
        {17, 6, L"Pre-Leader"},
        {20, 13, L"Error"},
        {21, 5, L"Antenna Disconnected"},
        {21, 7, L""},  // no such option position
        {34, 0, L""},
    };
    expectOptionTexts(list, cases);
    // 129 sits at position 5, so getText must find the value's position before it picks a label.
    list.setInt(14, 129);
    EXPECT_EQ(list.getText(14), L"Sync Input (Failover Active)");
    list.setInt(14, 7);  // not a clock source value: the text of position 0
    // 7 is a valid position, so a lookup that took the value for a position would give GNSS
    // (Failover Active) here.
    EXPECT_EQ(list.getText(14), L"Internal");
}

TEST_F(StatusSettingsTest, ParsesTexts) {
    // A text must match a whole label, ignoring case. So "gnss" gives 3 and not 131, and
    // "Failover" matches nothing.
    const ParseCase cases[] = {
        {14, "Dante (Failover Active)", 130},
        {14, "gnss", 3},
        {14, "SYNC INPUT (FAILOVER ACTIVE)", 129},
        {14, "Failover", -1},
        {17, "follower", 10},
        {19, "PRE-LEADER", 6},
        {21, "antenna error", 6},
        {15, "idle", 2},
        {16, "video", 1},
        {0, "low voltage / short circuit", 3},
        {0, "Active 5", -1},
        {34, "On", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(14, "Failover"), std::nullopt);
    // The id decides the rule even when the list holds no record of it.
    HBStatusSettings empty;
    EXPECT_EQ(empty.parseText(14, "GNSS (Failover Active)"), 131);
}

TEST_F(StatusSettingsTest, EveryOptionRoundTrips) {
    expectOptionsRoundTrip(list, {});
}

}  // namespace

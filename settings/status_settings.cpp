/*
 * Supplies the keys, names and texts of the reported states from one constant table, statusRows,
 * with one row per setting id. On the way out, getText uses the inherited getCurrentOptionText,
 * which finds the position of the current value and comes back to getOptionText here. On the way
 * in, tryParseText tries the record's own labels, then the clock source table, then the parse rule
 * of the row. The clock source is the exception in both directions because its option values are
 * not consecutive. The values themselves stay in the base class's records.
 */
#include "settings/status_settings.h"

#include <cstdint>
#include <iterator>

#include "settings/setting_text_rules.h"

namespace {

enum StatusSettingId : int {
    // The same constant marks the row in statusRows and the special case in tryParseText, so the
    // two cannot drift apart.
    CurrentClockSource = 14,
};

// Label tables, entry k the text of option value k; the clock source labels are indexed by
// option position instead, and clockSourceValues gives the value of each position (bit 7 of a
// clock source value marks an active failover).
// clang-format off
constexpr const wchar_t* stateLabels[] = {L"Off", L"On", L"Disabled", L"Low Voltage / Short Circuit", L"Active 2", L"Active 3", L"Active 4"};
// Position 4 belongs to value 128, so using the value as an index would run far past these eight
// entries. The order must follow clockSourceValues entry by entry.
constexpr const wchar_t* clockSourceLabels[] = {
    L"Internal", L"Sync Input", L"Dante", L"GNSS",
    L"Internal (Failover Active)", L"Sync Input (Failover Active)", L"Dante (Failover Active)", L"GNSS (Failover Active)",
};
// The second half repeats the first with bit 7 added: Dante is 2, and Dante in failover is 128 + 2
// = 130, at position 6. The assertion below compares the lengths, not the pairing.
constexpr std::int32_t clockSourceValues[] = {0, 1, 2, 3, 128, 129, 130, 131};
constexpr const wchar_t* lockLabels[] = {L"Unlocked", L"Locked (Active)", L"Idle", L"Locked (Standby)"};
constexpr const wchar_t* syncTypeLabels[] = {L"Word Clock", L"Video", L"10 MHz"};
// The place in the array is the reported value: 7 is Leader, 10 is Follower, 13 is Error. A label
// inserted in the middle would rename all states after it.
constexpr const wchar_t* ptpStateLabels[] = {
    L"Invalid", L"Starting", L"Initializing", L"Fault", L"Disabled", L"Listening", L"Pre-Leader",
    L"Leader", L"Passive", L"Uncalibrated", L"Follower", L"Standby", L"Link Down", L"Error",
};
// Not interchangeable with lockLabels, although most texts recur: Idle is 3 here but 2 there, and
// Locked (Standby) is 4 here but 3 there.
constexpr const wchar_t* gnssLockLabels[] = {L"Unlocked", L"Locked (Active)", L"Locking", L"Idle", L"Locked (Standby)", L"Antenna Disconnected", L"Antenna Error"};
// clang-format on

static_assert(std::size(clockSourceLabels) == std::size(clockSourceValues));
static_assert(std::size(ptpStateLabels) == 14);

constexpr OptionTextRule Labels = OptionTextRule::Labels;

// The clock source reads back through clockSourceValues; its row carries no parse rule.
// clang-format off
constexpr SettingTextRow statusRows[] = {
    {0, L"tallystatus1", L"Tally Status 1", Labels, ParseRule::Labels, stateLabels},
    {1, L"tallystatus2", L"Tally Status 2", Labels, ParseRule::Labels, stateLabels},
    {2, L"tallystatus3", L"Tally Status 3", Labels, ParseRule::Labels, stateLabels},
    {3, L"tallystatus4", L"Tally Status 4", Labels, ParseRule::Labels, stateLabels},
    {4, L"indicatorstatus1", L"Indicator Status 1", Labels, ParseRule::Labels, stateLabels},
    {5, L"indicatorstatus2", L"Indicator Status 2", Labels, ParseRule::Labels, stateLabels},
    {6, L"indicatorstatus3", L"Indicator Status 3", Labels, ParseRule::Labels, stateLabels},
    {7, L"indicatorstatus4", L"Indicator Status 4", Labels, ParseRule::Labels, stateLabels},
    {8, L"party_line_status1", L"Party Line Status 1", Labels, ParseRule::Labels, stateLabels},
    {9, L"party_line_status2", L"Party Line Status 2", Labels, ParseRule::Labels, stateLabels},
    {10, L"auto_null_status_ch1", L"Auto Null Status Ch 1", Labels, ParseRule::Labels, stateLabels},
    {11, L"auto_null_status_ch2", L"Auto Null Status Ch 2", Labels, ParseRule::Labels, stateLabels},
    {12, L"auto_null_status_ch3", L"Auto Null Status Ch 3", Labels, ParseRule::Labels, stateLabels},
    {13, L"auto_null_status_ch4", L"Auto Null Status Ch 4", Labels, ParseRule::Labels, stateLabels},
    {CurrentClockSource, L"current_clock_source", L"Current Clock Source", OptionTextRule::LabelsByPosition, ParseRule::None, clockSourceLabels},
    {15, L"sync_input_status", L"Sync Input Status", Labels, ParseRule::Labels, lockLabels},
    {16, L"sync_input_type", L"Sync Input Type", Labels, ParseRule::Labels, syncTypeLabels},
    {17, L"primary_ptpv1_status", L"Primary PTPV 1 Status", Labels, ParseRule::Labels, ptpStateLabels},
    {18, L"primary_ptpv2_status", L"Primary PTPV 2 Status", Labels, ParseRule::Labels, ptpStateLabels},
    {19, L"secondary_ptpv1_status", L"Secondary PTPV 1 Status", Labels, ParseRule::Labels, ptpStateLabels},
    {20, L"secondary_ptpv2_status", L"Secondary PTPV 2 Status", Labels, ParseRule::Labels, ptpStateLabels},
    {21, L"gnss_input_status", L"GNSS Input Status", Labels, ParseRule::Labels, gnssLockLabels},
    {22, L"output_pwr_status_ch1", L"Output PWR Status Ch 1", Labels, ParseRule::Labels, stateLabels},
    {23, L"output_pwr_status_ch2", L"Output PWR Status Ch 2", Labels, ParseRule::Labels, stateLabels},
    {24, L"output_pwr_status_ch3", L"Output PWR Status Ch 3", Labels, ParseRule::Labels, stateLabels},
    {25, L"output_pwr_status_ch4", L"Output PWR Status Ch 4", Labels, ParseRule::Labels, stateLabels},
    {26, L"gpi_status_ch1", L"GPI Status Ch 1", Labels, ParseRule::Labels, stateLabels},
    {27, L"gpi_status_ch2", L"GPI Status Ch 2", Labels, ParseRule::Labels, stateLabels},
    {28, L"gpi_status_ch3", L"GPI Status Ch 3", Labels, ParseRule::Labels, stateLabels},
    {29, L"gpi_status_ch4", L"GPI Status Ch 4", Labels, ParseRule::Labels, stateLabels},
    {30, L"gpo_status_ch1", L"GPO Status Ch 1", Labels, ParseRule::Labels, stateLabels},
    {31, L"gpo_status_ch2", L"GPO Status Ch 2", Labels, ParseRule::Labels, stateLabels},
    {32, L"gpo_status_ch3", L"GPO Status Ch 3", Labels, ParseRule::Labels, stateLabels},
    {33, L"gpo_status_ch4", L"GPO Status Ch 4", Labels, ParseRule::Labels, stateLabels},
};
// clang-format on

static_assert(std::size(statusRows) == 34);

// The clock source value of a text: the value of the position of the equal label; none when
// no label is equal.
std::optional<int> parseClockSource(std::string_view text) {
    // This is a position in the label array, not yet a value: "Sync Input (Failover Active)" is
    // found at 5 and becomes 129 below.
    const std::optional<int> position = lookupLabel(text, clockSourceLabels);
    if (!position) return std::nullopt;
    // In range because both arrays have the same length, which the assertion above enforces.
    return clockSourceValues[*position];
}

}  // namespace

// A value that is not among the record's options counts as position 0, so it is shown with the
// text of the first option.
std::wstring HBStatusSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBStatusSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, statusRows);
}

// The order of the three steps matters: the record's labels outrank the tables here, and the clock
// source must be caught before the row lookup.
std::optional<int> HBStatusSettings::tryParseText(int id, std::string_view text) const {
    if (hasOptionLabels(id)) return HBSettingsList::tryParseText(id, text);
    // Row 14 carries ParseRule::None, so without this line its labels would not be used for
    // reading a text back.
    if (id == CurrentClockSource) return parseClockSource(text);
    // The row decides which label table applies: "Idle" means 2 for the sync input status (15) but
    // 3 for the GNSS input status (21).
    return parseTextByRule(text, findTextRow(statusRows, id));
}

std::wstring HBStatusSettings::getTypeName() const {
    return L"status";
}

std::wstring HBStatusSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, statusRows, id);
}

std::wstring HBStatusSettings::getSettingName(int id) const {
    return settingNameByRow(statusRows, id);
}

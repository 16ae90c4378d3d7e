/*
 * Gives the eight device-specific settings their keys and texts, and reads texts back into values.
 * One row per setting id ties a key to a label table, and the option text, parse and key methods
 * all pass the same rows to shared helpers, so a new setting needs one new row here.
 */
#include "models/m8574_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// Label tables, entry k the text of option value k. A grouping names the sizes of the groups
// into which the engine's sixteen channels are split.
// clang-format off
constexpr const wchar_t* groupingLabels[] = {L"16", L"12,4", L"8,8", L"8,4,4", L"4,4,4,4"};
// Serves all four group settings, whose records offer values 0 to 4; five labels cover them
// exactly.
constexpr const wchar_t* groupFunctionLabels[] = {L"Party-Line w/ Auto Mix", L"Party-Line", L"Summing Bus w/ Auto Mix", L"Summing Bus", L"Pass-Thru"};

constexpr OptionTextRule Labels = OptionTextRule::Labels;

// Labels go by value, not by option position: mic_active offers 1 first, so its position 0 shows
// label 1. The odd spelling in the grp_ keys is part of the key.
constexpr SettingTextRow m8574Rows[] = {
    {0, L"channels_per_group", nullptr, Labels, ParseRule::Labels, groupingLabels},
    {1, L"auto_mix", nullptr, Labels, ParseRule::Labels, offOnLabels},
    {2, L"mic_active", nullptr, Labels, ParseRule::Labels, offOnLabels},
    {3, L"max_bus_bypass", nullptr, Labels, ParseRule::Labels, offOnLabels},
    {4, L"grp_funcation_a", nullptr, Labels, ParseRule::Labels, groupFunctionLabels},
    {5, L"grp_funcation_b", nullptr, Labels, ParseRule::Labels, groupFunctionLabels},
    {6, L"grp_funcation_c", nullptr, Labels, ParseRule::Labels, groupFunctionLabels},
    {7, L"grp_funcation_d", nullptr, Labels, ParseRule::Labels, groupFunctionLabels},
};
// clang-format on

}  // namespace

std::wstring M8574Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring M8574Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m8574Rows);
}

// The optional result leaves room for a text that yields no value.
std::optional<int> M8574Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m8574Rows);
}

std::wstring M8574Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m8574Rows, id);
}

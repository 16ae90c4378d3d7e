/*
 * Supplies keys, option texts and text parsing for the seven device-specific settings of M8488.
 * The methods hold no state of their own: they pass the list and one shared row table to common
 * helpers, so a new setting needs a row here and a record with the same id.
 */
#include "models/m8488_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr SettingTextRow m8488Rows[] = {
    {0, L"tx_out_state_ch1", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {1, L"tx_out_state_ch2", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {2, L"rx_mix_level_ch1", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
    {3, L"rx_mix_level_ch2", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
    {4, L"rx_mix_level_ch3", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
    {5, L"rx_mix_level_ch4", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
    {6, L"overall_level", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
};
// clang-format on

}  // namespace

std::wstring M8488Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring M8488Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m8488Rows);
}

// Returns an optional, so callers have to handle a text that yields no value.
std::optional<int> M8488Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m8488Rows);
}

// Receive mix ids are one above their channel number: id 5 gives "rx_mix_level_ch4".
std::wstring M8488Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m8488Rows, id);
}

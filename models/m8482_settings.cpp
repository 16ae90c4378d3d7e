/*
 * Gives the five device-specific settings of M8482 their keys and texts and reads texts back into
 * values. Display and parsing share one table of rows, found by setting id, so both directions
 * follow the same rules.
 */
#include "models/m8482_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr SettingTextRow m8482Rows[] = {
    {0, L"tx_out_state_ch1", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {1, L"tx_out_state_ch2", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {2, L"mic_to_line_out_route", nullptr, OptionTextRule::None, ParseRule::None, {}},
    {3, L"line_out_level", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
    {4, L"mic_to_line_out_level", nullptr, OptionTextRule::Integer, ParseRule::Integer, {}},
};
// clang-format on

}  // namespace

std::wstring M8482Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

// The route, id 2, has no text rule in its row, because its record carries the labels.
std::wstring M8482Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m8482Rows);
}

std::optional<int> M8482Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m8482Rows);
}

// The key is the row's second column, so id 3 gives "line_out_level".
std::wstring M8482Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m8482Rows, id);
}

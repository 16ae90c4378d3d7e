/*
 * Supplies texts, keys and names for a device-specific settings list from one constant table of
 * rows keyed by setting id. The methods pass that table to shared rule functions, so a row is the
 * single place to change how a setting reads, parses or is named.
 */
#include "models/m616_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr SettingTextRow m616Rows[] = {
    {0, L"master_level", L"Master Level", OptionTextRule::None, ParseRule::None, {}},
    {1, L"sidetone_level", L"Sidetone Level", OptionTextRule::None, ParseRule::None, {}},
    {2, L"remote_ctrl_input", L"Remote Ctrl Input", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {3, L"tally_out", L"Tally Out", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {4, L"encoder_pos", L"Encoder Position", OptionTextRule::None, ParseRule::None, {}},
    {5, L"encoder_state", L"Encoder State", OptionTextRule::None, ParseRule::None, {}},
    {6, L"encoder_color", L"Encoder Color", OptionTextRule::None, ParseRule::None, {}},
    {7, L"rx_ch1_level", L"Rx Ch1 Level", OptionTextRule::None, ParseRule::None, {}},
    {8, L"rx_ch2_level", L"Rx Ch2 Level", OptionTextRule::None, ParseRule::None, {}},
    {9, L"rx_follow_tx", L"Rx Follows Tx", OptionTextRule::None, ParseRule::None, {}},
    {10, L"main_out_state", L"Main Out State", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {11, L"inverted_mode", L"Inverted Mode", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
};
// clang-format on

}  // namespace

// Gives the text of the selected option through the inherited lookup.
std::wstring M616Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

// index is a position in the setting's options, not a device value; for inverted_mode the two
// coincide (0 "Off", 1 "On").
std::wstring M616Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m616Rows);
}

// The optional keeps a failed parse apart from 0, which is a real option ("Off").
std::optional<int> M616Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m616Rows);
}

std::wstring M616Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m616Rows, id);
}

// Gets only the rows and the id, so a label set in a list's record cannot influence this name.
std::wstring M616Settings::getSettingName(int id) const {
    return settingNameByRow(m616Rows, id);
}

/*
 * Answers text, parsing and key questions for one settings list from a single static table,
 * m713Rows. The option text, parse and key methods each pass the list itself and that table to a
 * shared helper, so a row keeps an id's key, show rule and parse rule together. getText uses no
 * table directly and goes through getCurrentOptionText.
 */
#include "models/m713_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr const wchar_t* danteMonOutputsLabels[] = {L"Off", L"Pre-Fader without Mute", L"Post-Fader without Mute", L"Pre-Fader with Mute", L"Post-Fader with Mute"};
constexpr const wchar_t* encoderDestinationLabels[] = {L"Follows Mic Input Source", L"Headset", L"Speaker", L"Dante Monitor Outputs"};

// Each row pairs a show rule with the parse rule of the same name, so change both together or a
// shown text may no longer be read back. The attenuation rows, ids 4 and 10, have no label array
// and pass {} in its place.
constexpr SettingTextRow m713Rows[] = {
    {0, L"level_control_display", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {1, L"signal_presence_display", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {2, L"dante_mon_outputs", nullptr, OptionTextRule::Labels, ParseRule::Labels, danteMonOutputsLabels},
    {3, L"follows_mic", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {4, L"dante_mon_outputs_dim", nullptr, OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {5, L"hot_mic", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {6, L"monA_call_tone", nullptr, OptionTextRule::Labels, ParseRule::Labels, offLowMediumHighLabels},
    {7, L"monB_call_tone", nullptr, OptionTextRule::Labels, ParseRule::Labels, offLowMediumHighLabels},
    {8, L"dante_mon_dim_aux_in_d", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {9, L"encoder_dest_select", nullptr, OptionTextRule::Labels, ParseRule::Labels, encoderDestinationLabels},
    {10, L"mon_ch_solo_dim", nullptr, OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
};
// clang-format on

}  // namespace

std::wstring M713Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring M713Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m713Rows);
}

std::optional<int> M713Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m713Rows);
}

std::wstring M713Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m713Rows, id);
}

#include "models/m917_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// Label tables, entry k the text of option value k. The second output mode ends in a tab
// character that belongs to the text.
// clang-format off
constexpr const wchar_t* inputButtonLabels[] = {L"A Only", L"A Or B", L"A And/Or B"};
constexpr const wchar_t* outputModeLabels[] = {L"Always Active", L"Active when Output Button Active\t"};

// The dim depth shows as an attenuation without a minus sign ("Full Mute" 255, "Off" 254).
constexpr SettingTextRow m917Rows[] = {
    {0, L"input_button", nullptr, OptionTextRule::Labels, ParseRule::Labels, inputButtonLabels},
    {1, L"output_dim", nullptr, OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {2, L"out_ch34_mode", nullptr, OptionTextRule::Labels, ParseRule::Labels, outputModeLabels},
};
// clang-format on

}  // namespace

std::wstring M917Settings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring M917Settings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m917Rows);
}

std::optional<int> M917Settings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m917Rows);
}

std::wstring M917Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m917Rows, id);
}

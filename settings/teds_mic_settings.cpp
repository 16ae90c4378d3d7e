/*
 * Turns the values of a microphone input into texts, setting keys and back. Option text, parsing
 * and key lookup all draw on tedsMicRows, so one row per id keeps the three in agreement. The
 * current text goes through getCurrentOptionText and has no rule of its own here.
 */
#include "settings/teds_mic_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr const wchar_t* inputModeLabels[] = {L"Disabled", L"CCP - TEDS Sensitivity", L"CCP - Manual Sensitivity", L"Audio Only - Manual Sensitivity"};

// The values shown by the base text are device-reported or scaled; they read back as 0.
constexpr SettingTextRow tedsMicRows[] = {
    {0, L"mic_type", nullptr, OptionTextRule::Labels, ParseRule::Labels, inputModeLabels},
    {1, L"mic_gain", nullptr, OptionTextRule::SignedDecibel, ParseRule::Integer, {}},
    {2, L"man_sensitivity", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {3, L"mic_status", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {4, L"iec_compliance", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {5, L"dbfs_db_spl", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {6, L"dbfs_mv_pa", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
};
// clang-format on

}  // namespace

std::wstring HBTedsMicSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBTedsMicSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, tedsMicRows);
}

// Just ids 0 and 1 have a parse rule that reads the text: a mode label for 0, an integer for 1.
// For ids 2 to 6 a result of 0 says nothing about the text.
std::optional<int> HBTedsMicSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, tedsMicRows);
}

std::wstring HBTedsMicSettings::getTypeName() const {
    return L"teds_mic";
}

std::wstring HBTedsMicSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, tedsMicRows, id);
}

/*
 * Gives an audio engine group's settings their texts and keys from one table, in which each row
 * joins an id to a key, a rule for showing the value and a rule for reading it back. The methods
 * hand this table to shared helpers, so a new setting mainly needs a new row.
 */
#include "settings/ae_group_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr const wchar_t* groupModeLabels[] = {
    L"Party-Line w/ Auto Mix", L"Party-Line", L"Summing Bus w/ Auto Mix", L"Summing Bus", L"Pass-Thru",
    L"IFB (1 Int-in)", L"Audio Switching (1-in/2-out)", L"IFB (3 Int-in)", L"Audio Switching (2-in/1-out)",
};

// The label is a text setting: read back as a text, never through parseText (which gives 0).
constexpr SettingTextRow aeGroupRows[] = {
    {0, L"mode", nullptr, OptionTextRule::Labels, ParseRule::Labels, groupModeLabels},
    {1, L"number_channels", nullptr, OptionTextRule::BaseText, ParseRule::Integer, {}},
    {2, L"label", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {3, L"min_channel", nullptr, OptionTextRule::BaseText, ParseRule::Integer, {}},
    {4, L"max_channel", nullptr, OptionTextRule::BaseText, ParseRule::Integer, {}},
};
// clang-format on

}  // namespace

std::wstring HBAEGroupSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBAEGroupSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, aeGroupRows);
}

std::optional<int> HBAEGroupSettings::tryParseText(int id, std::string_view text) const {
    // The row's parse rule decides how the text is read: mode is matched by the same labels that
    // show it, while the channel numbers are read as integers.
    return commonTryParseText(*this, id, text, aeGroupRows);
}

std::wstring HBAEGroupSettings::getTypeName() const {
    return L"hbae_group";
}

std::wstring HBAEGroupSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, aeGroupRows, id);
}

/*
 * Serves the QRT device-specific list by handing shared helpers one row table, so display text,
 * parsing and key for id 0 come from the same row.
 */
#include "models/qrt_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr SettingTextRow qrtRows[] = {
    {0, L"auto_subscribe", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
};
// clang-format on

}  // namespace

std::wstring QRTSettings::getText(int id) const {
    // The one lookup here that is not handed qrtRows.
    return getCurrentOptionText(id);
}

std::wstring QRTSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, qrtRows);
}

std::optional<int> QRTSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, qrtRows);
}

std::wstring QRTSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, qrtRows, id);
}

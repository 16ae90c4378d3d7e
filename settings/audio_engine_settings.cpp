/*
 * Gives the audio engine's settings their texts, keys and parsing from one row table. A row ties a
 * setting id to its key, to the rule that shows its value and to the rule that reads a text back.
 * The methods keep no state: they hand the list itself and the table to the shared row helpers.
 */
#include "settings/audio_engine_settings.h"

#include <iterator>

#include "settings/setting_text_rules.h"

namespace {

// Label tables, entry k the text of option value k. A grouping names the sizes of the groups
// into which the engine's 32 channels are split.
// clang-format off
constexpr const wchar_t* groupingLabels[] = {
    L"32", L"24, 8", L"20, 8, 4", L"16, 16", L"16, 12, 4", L"12, 12, 4, 4", L"8, 8, 8, 8",
    L"8, 8, 8, 4, 4", L"8, 8, 4, 4, 4, 4", L"4, 4, 4, 4, 4, 4, 4, 4", L"16, 8, 8", L"16, 8, 4, 4",
    L"16, 4, 4, 4, 4", L"12, 12, 8",
};
// The position is the option value, so Tone-Operated is 1; a new entry belongs at the end, or the
// values after it change meaning.
constexpr const wchar_t* detectionLabels[] = {L"Voice-Operated (VOX)", L"Tone-Operated (TOX)"};
constexpr const wchar_t* voxTimeLabels[] = {L"Short (400ms)", L"Medium (800ms)", L"Long (1200ms)"};

// The third column, the display name in other lists, is null here, as this class does not override
// getSettingName.
constexpr SettingTextRow audioEngineRows[] = {
    {0, L"channel_grouping", nullptr, OptionTextRule::Labels, ParseRule::Labels, groupingLabels},
    {1, L"number_groups", nullptr, OptionTextRule::BaseText, ParseRule::Integer, {}},
    {2, L"ifb_detection_mode", nullptr, OptionTextRule::Labels, ParseRule::Labels, detectionLabels},
    {3, L"ifb_atten", nullptr, OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {4, L"ifb_vox_min_time", nullptr, OptionTextRule::Labels, ParseRule::Labels, voxTimeLabels},
};
// clang-format on

static_assert(std::size(groupingLabels) == 14);

}  // namespace

std::wstring HBAudioEngineSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBAudioEngineSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, audioEngineRows);
}

// Uses the same rows as getOptionText, so a label edited in a table changes both the shown text
// and the text that is recognised.
std::optional<int> HBAudioEngineSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, audioEngineRows);
}

std::wstring HBAudioEngineSettings::getTypeName() const {
    return L"audio_engine";
}

std::wstring HBAudioEngineSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, audioEngineRows, id);
}

/*
 * Turns the audio-matrix settings into texts and back. One constant table maps a setting id to its
 * key and label array, and the methods hand that table to shared rule functions, so display and
 * parsing work from the same labels.
 */
#include "models/m619a_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr const wchar_t* gameAudioSourceLabels[] = {L"Dante 1/2", L"Dante 3/4", L"Stereo Line In"};
constexpr const wchar_t* commsSourceLabels[] = {L"Dante 1/2", L"Dante 3/4"};
// A single label for a single option: sidetone_src can only be index 0.
constexpr const wchar_t* sidetoneSourceLabels[] = {L"Headset Mic"};
constexpr const wchar_t* noiseSourceLabels[] = {L"Dante 1/2", L"Dante 3/4", L"White (Internally Generated)"};
// Shared by the four destination rows, ids 4 to 7; a reordering changes what the stored values
// mean in all four.
constexpr const wchar_t* destinationLabels[] = {L"None", L"Headset", L"Headphones"};

// The ids must equal those in M619A's device-specific table.
constexpr SettingTextRow m619aRows[] = {
    {0, L"game_audio_src", nullptr, OptionTextRule::Labels, ParseRule::Labels, gameAudioSourceLabels},
    {1, L"comms_src", nullptr, OptionTextRule::Labels, ParseRule::Labels, commsSourceLabels},
    {2, L"sidetone_src", nullptr, OptionTextRule::Labels, ParseRule::Labels, sidetoneSourceLabels},
    {3, L"noise_src", nullptr, OptionTextRule::Labels, ParseRule::Labels, noiseSourceLabels},
    {4, L"game_audio_dest", nullptr, OptionTextRule::Labels, ParseRule::Labels, destinationLabels},
    {5, L"comms_dest", nullptr, OptionTextRule::Labels, ParseRule::Labels, destinationLabels},
    {6, L"sidetone_dest", nullptr, OptionTextRule::Labels, ParseRule::Labels, destinationLabels},
    {7, L"noise_dest", nullptr, OptionTextRule::Labels, ParseRule::Labels, destinationLabels},
};
// clang-format on

}  // namespace

std::wstring M619ASettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring M619ASettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, m619aRows);
}

// An empty optional is distinct from 0, which is a real option, such as "None" for a destination.
std::optional<int> M619ASettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, m619aRows);
}

std::wstring M619ASettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m619aRows, id);
}

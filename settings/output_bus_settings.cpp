/*
 * Turns the settings of one output bus into shown texts and reads such texts back, driven by a
 * constexpr table with one row per setting id. The overrides hold no state of their own: they pass
 * the list and the table to the shared rule functions, which try the record's own option labels
 * first and use the row otherwise. Showing the current value goes from getText through the
 * selected option position to getOptionText.
 */
#include "settings/output_bus_settings.h"

#include "settings/setting_text_rules.h"

// clang-format off
const wchar_t* const outputChannelNames[kOutputChannelNameCount] = {
    L"Main A", L"Main B",
    L"Monitor A", L"Monitor B", L"Monitor C", L"Monitor D",
    L"Speakers A", L"Speakers B",
    L"AUX 1", L"AUX 2", L"AUX 3", L"AUX 4", L"AUX 5", L"AUX 6", L"AUX 7", L"AUX 8",
    L"Direct Out 1", L"Direct Out 2", L"Direct Out 3", L"Direct Out 4", L"Direct Out 5", L"Direct Out 6", L"Direct Out 7", L"Direct Out 8",
    L"Dante Tx Ch 1", L"Dante Tx Ch 2", L"Dante Tx Ch 3", L"Dante Tx Ch 4", L"Dante Tx Ch 5", L"Dante Tx Ch 6", L"Dante Tx Ch 7", L"Dante Tx Ch 8",
};
// clang-format on

namespace {

// Label tables, entry k is the text of option value k.
// clang-format off
constexpr const wchar_t* sourceLabels[] = {
    L"None",
    L"Ch 1", L"Ch 2", L"Ch 3", L"Ch 4", L"Ch 5", L"Ch 6", L"Ch 7", L"Ch 8",
    L"Selectable",
    L"Dante Rx Ch 1", L"Dante Rx Ch 2", L"Dante Rx Ch 3", L"Dante Rx Ch 4", L"Dante Rx Ch 5", L"Dante Rx Ch 6", L"Dante Rx Ch 7", L"Dante Rx Ch 8",
    L"1 kHz Tone", L"18 kHz Tone", L"20 kHz Tone",
};
// The position in a label table is the option value itself, so value 3 shows "Fixed -10
// (Pre-Fader)". A label inserted in the middle would shift the meaning of every value after it.
constexpr const wchar_t* signalSourceLabels[] = {L"Off", L"Fixed (Pre-Fader)", L"Adjustable (Post-Fader)", L"Fixed -10 (Pre-Fader)", L"Fixed 0 (Pre-Fader)"};
constexpr const wchar_t* compressorLabels[] = {L"Off", L"Pre-Compressor", L"Post-Compressor"};

// Rows are found by their id field, not by their place. With the Labels rules a row works both
// ways: value 18 of a source shows "1 kHz Tone", and that text reads back as 18.
constexpr SettingTextRow outputBusRows[] = {
    {0, L"left_source", L"Left Source", OptionTextRule::Labels, ParseRule::Labels, sourceLabels},
    {1, L"right_source", L"Right Source", OptionTextRule::Labels, ParseRule::Labels, sourceLabels},
    {2, L"attenuation", L"Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {3, L"signal_source", L"Signal Source", OptionTextRule::Labels, ParseRule::Labels, signalSourceLabels},
    {4, L"signal_compressor", L"Signal Compressor", OptionTextRule::Labels, ParseRule::Labels, compressorLabels},
    {5, L"file_audio_level", L"File Audio Level", OptionTextRule::Labels, ParseRule::Labels, offToHighLabels},
    {6, L"mic_audio_level", L"Mic Audio Level", OptionTextRule::Labels, ParseRule::Labels, offToHighLabels},
};
// clang-format on

}  // namespace

std::wstring HBOutputBusSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

// The row is asked only when the record itself yields no text for this position.
std::wstring HBOutputBusSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, outputBusRows);
}

std::optional<int> HBOutputBusSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, outputBusRows);
}

std::wstring HBOutputBusSettings::getTypeName() const {
    return L"output_bus";
}

// Gives a key only for an id that the loaded list holds, whereas getSettingName answers from the
// table alone.
std::wstring HBOutputBusSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, outputBusRows, id);
}

std::wstring HBOutputBusSettings::getSettingName(int id) const {
    return settingNameByRow(outputBusRows, id);
}

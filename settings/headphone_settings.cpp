/*
 * Translates headphone settings between stored values and text. One table of rows, looked up by
 * setting id, supplies the keys, names, labels and the rules for showing and parsing. Most
 * labelled settings store the label's position as their value, but gain and minimum gain store
 * other numbers, so reading and parsing each treat those two separately. Labels carried by a
 * setting's own record take precedence over the table when text is parsed. Attributes come from
 * the shared channel helpers.
 */
#include "settings/headphone_settings.h"

#include <cstdint>
#include <iterator>
#include <span>

#include "settings/channel_attribute.h"
#include "settings/setting_text_rules.h"
#include "settings/value_text.h"

namespace {

// Label tables, entry k is the text of option value k.
// clang-format off
constexpr const wchar_t* routeLabels[] = {L"Left", L"Right", L"Left and Right", L"Off"};
constexpr const wchar_t* outputModeLabels[] = {L"Level / Level", L"Level / Balance", L"Dual-Channel Monaural", L"Single-Channel Monaural"};
constexpr const wchar_t* sidetoneModeLabels[] = {L"Off", L"Main Button", L"Talkback Buttons", L"Main and Talkback Buttons"};
constexpr const wchar_t* outputRoutingLabels[] = {L"Dual-Channel Stereo", L"Dual-Channel Mono", L"Single-Channel Mono"};
constexpr const wchar_t* twoControlLabels[] = {L"Ch 1 Level / Ch 2 Level", L"Ch 1 & 2 Level / Balance", L"Ch 1 & 2 Level / Sidetone Level", L"Left Level / Right Level"};
constexpr const wchar_t* threeControlLabels[] = {
    L"Ch 1 & 2 Level / Line In Level / Sidetone Level",
    L"Ch 1 & 2 Level / Ch 3 & 4 Level / Sidetone Level",
    L"Ch 1 & 2 Level / Ch 3 & 4 Level / Line In Level",
    L"Ch 1 Level / Ch 2 Level / Line In Level",
    L"Ch 1 Level / Ch 2 Level / Ch 3 & 4 Level",
    L"Ch 1 Level / Ch 2 Level / Sidetone Level",
    L"Ch 1 & 2 Level / Balance / Line In Level",
    L"Ch 1 & 2 Level / Balance / Ch 3 & 4 Level",
    L"Ch 1 & 2 Level / Balance / Sidetone Level",
};

// Gain and minimum gain are indexed by option position; their records have the option values
// below, position for position.
constexpr const wchar_t* gainLabels[] = {L"Low", L"High"};
// These are the stored values, while the label table gives only positions: position 1, "High", is
// stored as 255.
constexpr std::int32_t gainValues[] = {0, 255};
constexpr const wchar_t* minimumGainLabels[] = {L"Full Mute", L"-40 dB"};
constexpr std::int32_t minimumGainValues[] = {0, 40};
// tryParseText uses a label's position as an index into the values, so a label without a matching
// value would read past the array. These checks stop the build instead.
static_assert(std::size(gainLabels) == std::size(gainValues));
static_assert(std::size(minimumGainLabels) == std::size(minimumGainValues));

// Each row holds the id, key, display name, rule for option text, rule for parsing, and labels.
// Label order is part of the data: under the plain Labels rule, moving a label changes the value
// it stands for. Rows with an empty label list have their text worked out from the number.
constexpr SettingTextRow headphoneRows[] = {
    {0, L"route", L"HP Route Ch 1", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {1, L"route", L"HP Route Ch 2", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {2, L"route", L"HP Route Ch 3", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {3, L"route", L"HP Route Ch 4", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {4, L"route", L"HP Route Ch 5", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {5, L"route", L"HP Route Ch 6", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {6, L"route", L"HP Route Ch 7", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {7, L"route", L"HP Route Ch 8", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {8, L"route", L"HP Route Ch 9", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {9, L"route", L"HP Route Ch 10", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {10, L"route", L"HP Route Ch 11", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {11, L"route", L"HP Route Ch 12", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {12, L"route", L"HP Route Ch 13", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {13, L"route", L"HP Route Ch 14", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {14, L"route", L"HP Route Ch 15", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {15, L"route", L"HP Route Ch 16", OptionTextRule::Labels, ParseRule::Labels, routeLabels},
    {16, L"gain", L"Gain", OptionTextRule::LabelsByPosition, ParseRule::Labels, gainLabels},
    {17, L"output_mode", L"Output Mode", OptionTextRule::Labels, ParseRule::Labels, outputModeLabels},
    {18, L"sidetone_mode", L"Sidetone Mode", OptionTextRule::Labels, ParseRule::Labels, sidetoneModeLabels},
    {19, L"minimum_gain", L"Minimum Gain", OptionTextRule::LabelsByPosition, ParseRule::Labels, minimumGainLabels},
    {20, L"sidetone_enable", L"Sidetone Enable", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {21, L"sidetone_level", L"Sidetone Level", OptionTextRule::Labels, ParseRule::Labels, offToHighLabels},
    {22, L"output_routing", L"Output Routing", OptionTextRule::Labels, ParseRule::Labels, outputRoutingLabels},
    {23, L"pot_controls_ab", L"POT Controls AB", OptionTextRule::Labels, ParseRule::Labels, twoControlLabels},
    {24, L"pot_controls_abc", L"POT Controls ABC", OptionTextRule::Labels, ParseRule::Labels, threeControlLabels},
    {25, L"dim", L"DIM", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {26, L"ch34_level", L"CH 3/4 Level", OptionTextRule::Labels, ParseRule::Labels, offToHighLabels},
    {27, L"sidetone_level_adj", L"Sidetone Level Adj", OptionTextRule::Labels, ParseRule::Labels, noYesLabels},
    {28, L"sidetone_route", L"Sidetone Route", OptionTextRule::Labels, ParseRule::Labels, offLeftRightDualLabels},
    {29, L"noise_level", L"Noise Level", OptionTextRule::Labels, ParseRule::Labels, offToHighLabels},
    {30, L"main_route", L"Main Route", OptionTextRule::Labels, ParseRule::Labels, leftRightBothLabels},
    {31, L"level_db", L"Level DB", OptionTextRule::Decibel, ParseRule::Integer, {}},
    {32, L"level_steps", L"Level Steps", OptionTextRule::Integer, ParseRule::Integer, {}},
};
// clang-format on

// The option values of an id whose labels are indexed by position; empty for every other id.
std::span<const std::int32_t> positionValues(int id) {
    // A new setting whose values differ from its label positions has to be added here as well as
    // in the table. The empty result for other ids is also how both parsers below recognise an
    // ordinary setting.
    if (id == HeadphoneGain) return gainValues;
    if (id == HeadphoneMinimumGain) return minimumGainValues;
    return {};
}

}  // namespace

std::wstring HBHeadphoneSettings::getText(int id) const {
    // A setting this list lacks gives an empty text, so the cases below can read the value without
    // checking again.
    if (!hasSetting(id)) return {};
    switch (id) {
        case HeadphoneGain:
            // Only 255 reads as "High"; any other stored value, not just 0, reads as "Low".
            return labelAt(gainLabels, getInt(id) == gainValues[1] ? 1 : 0);
        case HeadphoneMinimumGain: {
            // 0 is the full mute of this setting.
            const int value = getInt(id);
            // The stored 0 is swapped for the formatter's own full-mute marker, since here it
            // doesn't mean an attenuation of zero. A stored 40 is passed on unchanged.
            return formatAttenuation(value == 0 ? kAttenuationFullMute : value, true);
        }
        case HeadphoneDim:
            // Dim has no full-mute value of its own, so its number goes to the formatter as
            // stored, 0 included.
            return formatAttenuation(getInt(id), false);
        default:
            return getCurrentOptionText(id);
    }
}

std::wstring HBHeadphoneSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, headphoneRows);
}

int HBHeadphoneSettings::parseText(int id, std::string_view text) const {
    // For gain and minimum gain, text that can't be parsed becomes 0, which is also the value of
    // "Low" and "Full Mute". A caller that must tell the two apart needs tryParseText. Other ids
    // follow the base class.
    if (!positionValues(id).empty()) return tryParseText(id, text).value_or(0);
    return HBSettingsList::parseText(id, text);
}

std::optional<int> HBHeadphoneSettings::tryParseText(int id, std::string_view text) const {
    // When the record has its own option labels, the base class does the parsing and the position
    // mapping below is skipped. This test must come first, or the table's labels would be used
    // instead.
    if (hasOptionLabels(id)) return HBSettingsList::tryParseText(id, text);
    // For a labelled row the result is the position of the matching label, not yet the stored
    // value for every id.
    const std::optional<int> found = parseTextByRule(text, findTextRow(headphoneRows, id));
    const std::span<const std::int32_t> values = positionValues(id);
    // For ordinary settings the position already is the value: "Off" as a route is position 3 and
    // is returned as 3. A failed parse leaves here too, before the optional is read.
    if (!found || values.empty()) return found;
    // A label position of gain or minimum gain stands for the option value at that position.
    return values[static_cast<std::size_t>(*found)];
}

std::wstring HBHeadphoneSettings::getTypeName() const {
    // A device with a headphone list hands this name out through getListTypeName.
    return L"headphone";
}

std::wstring HBHeadphoneSettings::getSettingKey(int id) const {
    // The sixteen route rows share the key "route", so the row's key alone doesn't identify a
    // setting. The list itself is passed along with the rows.
    return settingKeyByRow(*this, headphoneRows, id);
}

std::wstring HBHeadphoneSettings::getSettingName(int id) const {
    // Names, unlike keys, differ for each route row, and they are looked up from the table without
    // consulting the list.
    return settingNameByRow(headphoneRows, id);
}

int HBHeadphoneSettings::getAttributeCount(int id) const {
    // The three attribute methods pass on only the id and the attribute index, so their answers
    // don't depend on the values stored in this list.
    return channelAttributeCount(id);
}

std::wstring HBHeadphoneSettings::getAttributeName(int id, int j) const {
    return channelAttributeName(id, j);
}

int HBHeadphoneSettings::getAttributeValue(int id, int j) const {
    return channelAttributeValue(id, j);
}

/*
 * Formats, parses and names the settings of a preamplifier channel whose ids 1 to 30 form five
 * equal groups of six. Arithmetic on the id gives a setting's group and its position in it, and
 * idForSource runs the same arithmetic backwards from an input source. Texts come from the row
 * table, except for gain, power and high-pass filter, which getOptionText formats itself. A gain
 * text also depends on the current power value of its group, so it can change while the gain stays
 * the same.
 */
#include "settings/mic_pre_settings.h"

#include <cstdint>
#include <iterator>

#include "settings/number_format.h"
#include "settings/setting_text_rules.h"
#include "settings/value_text.h"

namespace {

// Positions inside a source group of six settings.
enum GroupPosition : int {
    // Positions count from 1 so that 0 is free to mean "not in a group"; idForSource takes the 1
    // off again.
    NoPosition = 0,
    GainPosition = 1,
    PowerPosition = 2,
    HpfPosition = 3,
    StatusPosition = 4,
    AttenuationPosition = 5,
    LimiterPosition = 6,
};

// The row table, groupPosition, groupOfId and idForSource all depend on this layout, so a setting
// added to a group means changing the enum, this size, the last id and the rows together.
constexpr int kGroupSize = 6;
constexpr int kFirstGroupId = 1;
constexpr int kLastGroupId = 30;  // ids 31 to 36 form no source group
constexpr int kSourceId = 0;

// clang-format off
constexpr const wchar_t* sourceLabels[] = {L"Mic", L"Line", L"Headset", L"Gooseneck", L"Dante Mic", L"Dante Mic2", L"Dante Mic3", L"Dante Mic4"};
// More than an on/off pair: values 2 to 5 name auxiliary inputs, so a status must not be treated
// as a boolean.
constexpr const wchar_t* statusLabels[] = {L"Disabled", L"Enabled", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};

// XML element names of the source groups, by group.
constexpr const wchar_t* sourceGroupKeys[] = {L"mic", L"line", L"headset", L"gooseneck", L"dante_mic"};

// The source group of each input-source value.
constexpr int sourceGroupOfSource[] = {0, 1, 2, 3, 4, 4, 4, 4};

// Gain, power and hpf have no row text: the class formats them (formatGain, "%d V", "%d Hz").
constexpr SettingTextRow micPreRows[] = {
    {0, L"source", L"Input Source", OptionTextRule::Labels, ParseRule::Labels, sourceLabels},
    {1, L"gain", L"Mic Gain", OptionTextRule::None, ParseRule::Integer, {}},
    {2, L"power", L"Mic Power", OptionTextRule::None, ParseRule::Integer, {}},
    {3, L"hpf", L"Mic HPF", OptionTextRule::None, ParseRule::Integer, {}},
    {4, L"status", L"Mic Status", OptionTextRule::Labels, ParseRule::Labels, statusLabels},
    {5, L"attenuation", L"Mic Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {6, L"limiter", L"Mic Limiter", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {7, L"gain", L"Line Gain", OptionTextRule::None, ParseRule::Integer, {}},
    {8, L"power", L"Line Power", OptionTextRule::None, ParseRule::Integer, {}},
    {9, L"hpf", L"Line HPF", OptionTextRule::None, ParseRule::Integer, {}},
    {10, L"status", L"Line Status", OptionTextRule::Labels, ParseRule::Labels, statusLabels},
    {11, L"attenuation", L"Line Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {12, L"limiter", L"Line Limiter", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {13, L"gain", L"Headset Gain", OptionTextRule::None, ParseRule::Integer, {}},
    {14, L"power", L"Headset Power", OptionTextRule::None, ParseRule::Integer, {}},
    {15, L"hpf", L"Headset HPF", OptionTextRule::None, ParseRule::Integer, {}},
    {16, L"status", L"Headset Status", OptionTextRule::Labels, ParseRule::Labels, statusLabels},
    {17, L"attenuation", L"Headset Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {18, L"limiter", L"Headset Limiter", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {19, L"gain", L"Gooseneck Gain", OptionTextRule::None, ParseRule::Integer, {}},
    {20, L"power", L"Gooseneck Power", OptionTextRule::None, ParseRule::Integer, {}},
    {21, L"hpf", L"Gooseneck HPF", OptionTextRule::None, ParseRule::Integer, {}},
    {22, L"status", L"Gooseneck Status", OptionTextRule::Labels, ParseRule::Labels, statusLabels},
    {23, L"attenuation", L"Gooseneck Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {24, L"limiter", L"Gooseneck Limiter", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {25, L"gain", L"Dante Mic Gain", OptionTextRule::None, ParseRule::Integer, {}},
    {26, L"power", L"Dante Mic Power", OptionTextRule::None, ParseRule::Integer, {}},
    {27, L"hpf", L"Dante Mic HPF", OptionTextRule::None, ParseRule::Integer, {}},
    {28, L"status", L"Dante Mic Status", OptionTextRule::Labels, ParseRule::Labels, statusLabels},
    {29, L"attenuation", L"Dante Mic Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {30, L"limiter", L"Dante Mic Limiter", OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {31, nullptr, L"Unused Gain", OptionTextRule::None, ParseRule::None, {}},
    {32, nullptr, L"Unused Power", OptionTextRule::None, ParseRule::None, {}},
    {33, nullptr, L"Unused HPF", OptionTextRule::None, ParseRule::None, {}},
    {34, nullptr, L"Unused Status", OptionTextRule::None, ParseRule::None, {}},
    {35, nullptr, L"Unused Attenuation", OptionTextRule::None, ParseRule::None, {}},
    {36, nullptr, L"Unused Limiter", OptionTextRule::None, ParseRule::None, {}},
    {37, L"source_enable", L"Source Button Enable", OptionTextRule::Labels, ParseRule::Labels, disableEnableLabels},
};
// clang-format on

// The position (GainPosition .. LimiterPosition) of an id inside its source group;
// NoPosition outside ids 1 to 30.
int groupPosition(int id) {
    if (id < kFirstGroupId || id > kLastGroupId) return NoPosition;
    // Id 15 gives (15 - 1) % 6 + 1 = 3, the high-pass filter position.
    return (id - kFirstGroupId) % kGroupSize + 1;
}

// The source group of an id 1 to 30, by id alone.
int groupOfId(int id) {
    // Id 15 gives 14 / 6 = 2, the headset group. Id 0 would also land in group 0, because -1 / 6
    // rounds to 0, so callers must rule out ids outside the groups first.
    return (id - kFirstGroupId) / kGroupSize;
}

}  // namespace

std::wstring HBMicPreChanSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBMicPreChanSettings::getOptionText(int id, int index) const {
    // A text from the base class wins. The rules below only fill in an empty one, and only for a
    // setting the list holds.
    std::wstring text = HBSettingsList::getOptionText(id, index);
    if (!text.empty() || !hasSetting(id)) return text;
    const int position = groupPosition(id);
    if (position == GainPosition || position == PowerPosition || position == HpfPosition) {
        const std::optional<int> value = getOptionValueForText(id, index);
        // No value belongs to this index, so there is nothing to format and the text stays empty.
        if (!value) return {};
        switch (position) {
            // Power directly follows gain in a group, so gain 13 reads power 14. It is the current
            // power value that counts, for whichever gain option is being formatted.
            case GainPosition:
                // The power setting of the same group decides whether the offset applies.
                return formatGain(*value, getInt(id + 1));
            case PowerPosition:
                return formatPrintf(L"%d V", {*value});
            // Only the high-pass filter gets here, since the condition above lets just three
            // positions in.
            default:
                return formatPrintf(L"%d Hz", {*value});
        }
    }
    // Source, status, attenuation, limiter and the source button take their text from their row's
    // rule; ids 31 to 36 have rows with no text rule.
    return optionTextByRule(*this, id, index, findTextRow(micPreRows, id));
}

std::optional<int> HBMicPreChanSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, micPreRows);
}

std::wstring HBMicPreChanSettings::getTypeName() const {
    return L"mic_pre";
}

std::wstring HBMicPreChanSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, micPreRows, id);
}

std::wstring HBMicPreChanSettings::getSettingName(int id) const {
    return settingNameByRow(micPreRows, id);
}

// Inverse of groupPosition and groupOfId. Source 6 with the filter position maps to group 4 and
// gives 1 + 4 * 6 + 3 - 1 = 27.
int HBMicPreChanSettings::idForSource(int source, int position) const {
    // The placeholder is resolved once, before the range check, so the stored source value is
    // checked like one passed in. An unknown stored value therefore falls back to group 0 instead
    // of reading past the table.
    if (source == kMicPreCurrentSource) source = getInt(kSourceId);
    const bool known = source >= 0 && source < static_cast<int>(std::size(sourceGroupOfSource));
    const int group = known ? sourceGroupOfSource[source] : 0;
    return kFirstGroupId + group * kGroupSize + position - 1;
}

int HBMicPreChanSettings::powerIdForSource(int source) const {
    return idForSource(source, PowerPosition);
}

int HBMicPreChanSettings::hpfIdForSource(int source) const {
    return idForSource(source, HpfPosition);
}

int HBMicPreChanSettings::attenuationIdForSource(int source) const {
    return idForSource(source, AttenuationPosition);
}

int HBMicPreChanSettings::limiterIdForSource(int source) const {
    return idForSource(source, LimiterPosition);
}

// Follows setting 0 at the time of the call, so an id kept by the caller goes stale when the input
// source changes.
int HBMicPreChanSettings::gainIdForCurrentSource() const {
    return idForSource(kMicPreCurrentSource, GainPosition);
}

int HBMicPreChanSettings::getSourceGroup(int id) const {
    // The position test has to pass before groupOfId is used, which cannot tell id 0 from a member
    // of the first group. The result is a group, not a source: sources 4 to 7 all have group 4.
    if (groupPosition(id) == NoPosition || !hasSetting(id)) return kMicPreNoSourceGroup;
    return groupOfId(id);
}

// The "no group" result of getSourceGroup lies outside the five entries, so it gives an empty key
// here and needs no separate test.
std::wstring HBMicPreChanSettings::getSourceGroupKey(int group) {
    return labelAt(sourceGroupKeys, group);
}

// With a gainOffset of 10, a value of 30 reads "20 dB" with power on and "30 dB" with power off.
// Only the text changes; the stored gain is left alone.
std::wstring HBMicPreChanSettings::formatGain(int value, int powerOn) const {
    // Reduced in 64 bits, so no offset can overflow the arithmetic.
    const std::int64_t shown = powerOn != 0 ? std::int64_t{value} - gainOffset : value;
    // The unit is passed as an argument, which keeps the format string down to the number and its
    // spacing.
    return formatPrintf(L"%d %s", {shown, kDecibelUnit});
}

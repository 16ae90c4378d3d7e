/*
 * Translates between the stored integers of the alerting settings and the texts shown to users or
 * kept in configuration files. Texts come from one of three places: labels carried by the record
 * itself, the row for the setting's id in m834Rows, or hexadecimal formatting for the two colours.
 * Parsing tries the same sources, so what getText produces for a colour can be read back by
 * tryParseText. The mode 1 and mode 2 versions of a setting share one key, and the attribute
 * methods supply the number that tells them apart.
 */
#include "models/m834_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "settings/label_tables.h"
#include "settings/number_format.h"
#include "settings/setting_text_rules.h"

namespace {

constexpr int kActiveModeId = 0;
constexpr int kMode1ColourId = 4;
constexpr int kMode2ColourId = 15;
// Upper bound for the ids that have a "mode" attribute; a setting with a higher id also needs a
// place in modeOf and a row in m834Rows.
constexpr int kLastId = 24;

// Label tables; entry k is the text of option value k, except the mode labels, which are
// taken by option position.
// clang-format off
constexpr const wchar_t* modeLabels[] = {L"Mode 1", L"Mode 2"};
constexpr const wchar_t* callSourceLabels[] = {L"None", L"Tone Detect Ch1", L"Tone Detect Ch2", L"Tone Detect Ch1 & Ch2", L"UDP Commands", L"Audio Level - Channel 1", L"Audio Level - Channel 2"};
constexpr const wchar_t* visualStatusLabels[] = {L"Off", L"On when Call Active", L"Always On"};
constexpr const wchar_t* colourLabels[] = {L"Red", L"Green", L"Blue", L"Yellow", L"Cyan", L"Magenta", L"White"};
// The order follows the option values, so "Off" is value 3 and not 0; 0 is "Low".
constexpr const wchar_t* intensityLabels[] = {L"Low", L"Medium", L"High", L"Off"};
constexpr const wchar_t* timeLabels[] = {L"Follow Call", L"1 Seconds", L"2 Seconds", L"3 Seconds", L"4 Seconds", L"5 Seconds", L"6 Seconds"};
constexpr const wchar_t* visualActionLabels[] = {L"Continuous", L"Slow Flash", L"Fast Flash", L"Pulse"};
constexpr const wchar_t* audioStatusLabels[] = {L"Off", L"Low Range", L"High Range"};
constexpr const wchar_t* delayLabels[] = {L"Follow Call", L"1 Seconds", L"2 Seconds", L"3 Seconds", L"4 Seconds", L"5 Seconds", L"6 Seconds"};
constexpr const wchar_t* audioActionLabels[] = {L"Continuous", L"Continuous - Delayed Start", L"Slow Beep", L"Fast Beep", L"Pulse"};
constexpr const wchar_t* lineOutputLabels[] = {L"Off", L"Always On - Ch 1", L"Always On - Ch 2", L"On when Call Active", L"Always On - Ch 1 & Ch 2"};

// The active mode (0) and the colours (4, 15) are read back by rules of their own (see
// tryParseText); the class has no display names.
constexpr SettingTextRow m834Rows[] = {
    {0, L"active_mode", nullptr, OptionTextRule::LabelsByPosition, ParseRule::None, modeLabels},
    {1, L"mode_enable", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {2, L"call_source", nullptr, OptionTextRule::Labels, ParseRule::Labels, callSourceLabels},
    {3, L"visual_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, visualStatusLabels},
    {4, L"visual_color", nullptr, OptionTextRule::Labels, ParseRule::None, colourLabels},
    {5, L"visual_intensity", nullptr, OptionTextRule::Labels, ParseRule::Labels, intensityLabels},
    {6, L"visual_minimum_on_time", nullptr, OptionTextRule::Labels, ParseRule::Labels, timeLabels},
    {7, L"visual_action", nullptr, OptionTextRule::Labels, ParseRule::Labels, visualActionLabels},
    {8, L"audio_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, audioStatusLabels},
    {9, L"audio_delay", nullptr, OptionTextRule::Labels, ParseRule::Labels, delayLabels},
    {10, L"audio_action", nullptr, OptionTextRule::Labels, ParseRule::Labels, audioActionLabels},
    {11, L"line_output", nullptr, OptionTextRule::Labels, ParseRule::Labels, lineOutputLabels},
    {12, L"mode_enable", nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
    {13, L"call_source", nullptr, OptionTextRule::Labels, ParseRule::Labels, callSourceLabels},
    {14, L"visual_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, visualStatusLabels},
    {15, L"visual_color", nullptr, OptionTextRule::Labels, ParseRule::None, colourLabels},
    {16, L"visual_intensity", nullptr, OptionTextRule::Labels, ParseRule::Labels, intensityLabels},
    {17, L"visual_minimum_on_time", nullptr, OptionTextRule::Labels, ParseRule::Labels, timeLabels},
    {18, L"visual_action", nullptr, OptionTextRule::Labels, ParseRule::Labels, visualActionLabels},
    {19, L"audio_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, audioStatusLabels},
    {20, L"audio_delay", nullptr, OptionTextRule::Labels, ParseRule::Labels, delayLabels},
    {21, L"audio_action", nullptr, OptionTextRule::Labels, ParseRule::Labels, audioActionLabels},
    {22, L"line_output", nullptr, OptionTextRule::Labels, ParseRule::Labels, lineOutputLabels},
    {23, L"audio_minimum_on_time", nullptr, OptionTextRule::Labels, ParseRule::Labels, timeLabels},
    {24, L"audio_minimum_on_time", nullptr, OptionTextRule::Labels, ParseRule::Labels, timeLabels},
};
// clang-format on

bool isColourId(int id) {
    return id == kMode1ColourId || id == kMode2ColourId;
}

// The "mode" attribute of a setting: 1 for the settings of mode 1, 2 for those of mode 2, 0 for
// the active mode and unknown ids.
int modeOf(int id) {
    // The ids 23 and 24 follow both blocks, so each is tested by itself: 9 and 23 give 1, while 20
    // and 24 give 2.
    if ((id >= 1 && id <= 11) || id == 23) return 1;
    if ((id >= 12 && id <= 22) || id == 24) return 2;
    return 0;
}

// Plain comparisons do not depend on the locale and also work for negative char values, which must
// not be passed to std::isspace.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result -1 marks a character that is no hexadecimal digit and ends the digit loop in
// parseLeadingHex.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal number of a text: leading blanks, an optional sign and an optional
// "0x" prefix, then hexadecimal digits; 0 when there are none. A number beyond the 32-bit range
// gives INT32_MIN or INT32_MAX.
std::int32_t parseLeadingHex(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    // The increment steps past the sign whichever it is; only '-' sets the flag.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        pos += 2;
    // The limit is 2147483648, one above INT32_MAX, because the negative side reaches that far.
    // Clamping to it in each round keeps the next product near 2^35, well inside 64 bits.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size() && hexDigitValue(text[pos]) >= 0; ++pos) {
        magnitude = magnitude * 16 + hexDigitValue(text[pos]);
        if (magnitude > kLimit) magnitude = kLimit;  // stays clamped; no overflow
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    // The positive side ends one lower, so "80000000" gives 2147483647 while "-80000000" gives
    // -2147483648.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(magnitude, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::wstring M834Settings::getText(int id) const {
    if (!hasSetting(id)) return {};
    // The value is made unsigned for the %x format, and the width of 06 keeps leading zeros: 255
    // becomes "0000ff".
    if (isColourId(id)) return formatPrintf(L"%06x", {static_cast<std::uint32_t>(getInt(id))});
    return getCurrentOptionText(id);
}

// Asks the base class first and uses the class's own tables only when that gives no text. For
// setting 11 of M834, index 1 is value 3 and gives "On when Call Active". An unknown id or an
// index outside the record's options gives an empty text.
std::wstring M834Settings::getOptionText(int id, int index) const {
    std::wstring text = HBSettingsList::getOptionText(id, index);
    if (!text.empty() || !hasSetting(id)) return text;
    // Without option values of its own a record has no option to show (the colours).
    const auto record = getRecordAt(findIndex(id));
    if (!record || record->optionValues == nullptr || index < 0 || index >= record->optionCount)
        return {};
    return optionTextByRule(*this, id, index, findTextRow(m834Rows, id));
}

int M834Settings::parseText(int id, std::string_view text) const {
    // The 0 for unknown text cannot be confused with a mode, since the modes are 1 and 2.
    if (id == kActiveModeId) return tryParseText(id, text).value_or(0);
    return HBSettingsList::parseText(id, text);
}

std::optional<int> M834Settings::tryParseText(int id, std::string_view text) const {
    // Labels of the record have to be tried first: the same value can carry another text in the
    // class's tables.
    if (hasOptionLabels(id)) return HBSettingsList::tryParseText(id, text);
    if (id == kActiveModeId) {
        const std::optional<int> position = lookupLabel(text, modeLabels);
        if (!position) return std::nullopt;
        // Positions count from 0 and modes from 1: "Mode 2" is found at position 1 and gives 2.
        return *position + 1;
    }
    // A colour text is not rejected here: one without leading hexadecimal digits, such as
    // "#00ff00", gives 0 instead of an empty result.
    if (isColourId(id)) return parseLeadingHex(text);
    return parseTextByRule(text, findTextRow(m834Rows, id));
}

std::wstring M834Settings::getSettingKey(int id) const {
    return settingKeyByRow(*this, m834Rows, id);
}

// Depends on the id alone, not on whether the list holds the setting; the active mode, 0, has no
// attribute.
int M834Settings::getAttributeCount(int id) const {
    return id >= 1 && id <= kLastId ? 1 : 0;
}

std::wstring M834Settings::getAttributeName(int id, int j) const {
    return id >= 1 && id <= kLastId && j == 0 ? L"mode" : L"";
}

int M834Settings::getAttributeValue(int id, int j) const {
    return j == 0 ? modeOf(id) : 0;
}

/*
 * Shows, reads and names the button functions of a device. Texts have two sources: what the base
 * list supplies comes first, and one shared function table serves as the fallback for any id. Keys
 * and names come from the per-id rows instead, and the channel attribute is worked out from the id
 * alone. None of the methods changes the list, so they can be called in any order.
 */
#include "settings/button_settings.h"

#include "settings/channel_attribute.h"
#include "settings/setting_text_rules.h"

namespace {

// clang-format off
// Button functions, entry k is the text of function value k.
constexpr const wchar_t* buttonFunctionLabels[] = {
    L"Push to Mute",
    L"Push to Talk",
    L"Latching",
    L"Push to Talk / Tap to Latch",
    L"Disabled",
    L"Talk Disabled",
    L"Talk Disabled / Phones Tap to Latch",
    L"Push to Talk with Call",
    L"Push to Talk / Tap to Latch with Call",
    L"Push to Mute / Tap to Latch",
    L"Call",
    L"Always On",
    L"Momentary - Doesn't Mute Main Out",
    L"Latching - Doesn't Mute Main Out",
    L"Global Mic Kill",
    L"All Talk",
    L"One Only",
    L"Multiple",
    L"Momentary with 18 kHz Tone",
    L"Latching with 18 kHz Tone",
    L"Button 1 Controls Both",
};

// Keys and names of the known ids. Every id, listed here or not, shows and reads the button
// function labels (buttonFunctionRule).
constexpr SettingTextRow buttonRows[] = {
    {0, L"button", L"Button Ch 1", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {1, L"button", L"Button Ch 2", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {2, L"button", L"Button Ch 3", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {3, L"button", L"Button Ch 4", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {4, L"button", L"Button Ch 5", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {5, L"button", L"Button Ch 6", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {6, L"button", L"Button Ch 7", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {7, L"button", L"Button Ch 8", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {8, L"button", L"Button Ch 9", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {9, L"button", L"Button Ch 10", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {10, L"button", L"Button Ch 11", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {11, L"button", L"Button Ch 12", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {12, L"button", L"Button Ch 13", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {13, L"button", L"Button Ch 14", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {14, L"button", L"Button Ch 15", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {15, L"button", L"Button Ch 16", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {16, L"main", L"Main", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {17, L"talkback1", L"Talk Back 1", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {18, L"talkback2", L"talk Back 2", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {19, L"talkback3", L"talk Back 3", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {20, L"aux1", L"AUX 1", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {21, L"aux2", L"AUX 2", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
    {22, L"aux3", L"AUX 3", OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels},
};
// clang-format on

// The text rule of every id of the list.
constexpr SettingTextRow buttonFunctionRule = {
    -1, nullptr, nullptr, OptionTextRule::Labels, ParseRule::Labels, buttonFunctionLabels};

}  // namespace

// Goes through the base list's current option instead of the function table, so the order of text
// sources is decided in getOptionText alone.
std::wstring HBButtonSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

// Asks the base list first and lets any text it supplies win. An empty answer counts as "no
// label", so a label that is itself empty also leads to the function table, where function value 2
// reads "Latching".
std::wstring HBButtonSettings::getOptionText(int id, int index) const {
    std::wstring text = HBSettingsList::getOptionText(id, index);
    if (!text.empty()) return text;
    // The rule is passed directly and not looked up by id, so an id without a row, such as 23,
    // still gets a function text.
    return optionTextByRule(*this, id, index, &buttonFunctionRule);
}

// The source is chosen before parsing, unlike in getOptionText: once the id has option labels, the
// base list's answer is final, and a text it rejects is not tried against the function table.
std::optional<int> HBButtonSettings::tryParseText(int id, std::string_view text) const {
    if (hasOptionLabels(id)) return HBSettingsList::tryParseText(id, text);
    // Only the text and the rule are passed, so the result is the same for every id that gets
    // here.
    return parseTextByRule(text, &buttonFunctionRule);
}

std::wstring HBButtonSettings::getTypeName() const {
    return L"buttons";
}

// Ids 0 to 15 share the key "button", so the key alone does not identify a setting. The channel
// attribute completes it: id 4 is "button" with channel 5, while ids 16 to 22 have keys of their
// own.
std::wstring HBButtonSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, buttonRows, id);
}

// Works from the rows and the id only, so the name does not depend on what the list holds. Unlike
// the key, it is distinct for each per-channel button.
std::wstring HBButtonSettings::getSettingName(int id) const {
    return settingNameByRow(buttonRows, id);
}

// The answer turns on the id range: 15 still has one attribute, while the main button at 16 has
// none.
int HBButtonSettings::getAttributeCount(int id) const {
    return channelAttributeCount(id);
}

std::wstring HBButtonSettings::getAttributeName(int id, int j) const {
    return channelAttributeName(id, j);
}

// Id 15 gives channel 16 and id 16 gives 0, which cannot be mistaken for a channel because
// channels start at 1.
int HBButtonSettings::getAttributeValue(int id, int j) const {
    return channelAttributeValue(id, j);
}

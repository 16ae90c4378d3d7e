#pragma once

// The per-setting text rules of the list classes, as a table with one row per setting id:
// the setting's XML key, its display name, how an option is shown and how a text is read
// back. A list class keeps one constexpr table of rows and answers getOptionText,
// tryParseText, getSettingKey and getSettingName from it (docs/conventions.md shows the
// pattern); an id whose rule fits no row kind is handled in the class's override, after the
// base step and before the table is asked.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/label_tables.h"

class HBSettingsList;

// How option position i of a setting is shown; v is the option value the position stands
// for (HBSettingsList::getOptionValueForText).
enum class OptionTextRule {
    None,              // empty text
    Labels,            // the label table's entry of v (empty beyond the table)
    LabelsByPosition,  // the label table's entry of the position i itself
    Attenuation,       // formatAttenuation (v, negative clear): "Off", "Full Mute", "%d dB"
    Decibel,           // "%d %s" of v with "dB"
    SignedDecibel,     // formatDb (v, signedDisplay set): "+6 dB" for a positive v
    Integer,           // "%d" of v
    BaseText,          // the list's base getText: scale text, "%d" of the value, stored text
};

// How a text is read back into a value.
enum class ParseRule {
    None,         // no rule: no match (parseText gives -1)
    Labels,       // position of the label equal to the text (case ignored); no match when none
    Attenuation,  // parseAttenuation (text, negative clear): "Full Mute" 255, "Off" 254, number
    Integer,      // the leading integer (0 when none)
    Zero,         // always 0
};

// One setting id of a list class. key and name are null where the class has none.
struct SettingTextRow {
    int id;
    const wchar_t* key;
    const wchar_t* name;
    OptionTextRule text;
    ParseRule parse;
    LabelTable labels;
};

using SettingTextRows = std::span<const SettingTextRow>;

// The common getOptionText of a list class: the base getOptionText when it is not empty, else
// the text of the id's row (empty for an id the list does not hold or without a row).
std::wstring commonOptionText(const HBSettingsList& list, int id, int index, SettingTextRows rows);

// The common tryParseText of a list class: the base rule for a record with option labels,
// else the rule of the id's row (none without a row).
std::optional<int> commonTryParseText(const HBSettingsList& list, int id, std::string_view text,
                                      SettingTextRows rows);

// The row of an id; null when the table has none.
const SettingTextRow* findTextRow(SettingTextRows rows, int id);

// The option text of position `index` by the row's rule; empty for a null row and for an id
// the list does not hold.
std::wstring optionTextByRule(const HBSettingsList& list, int id, int index,
                              const SettingTextRow* row);

// The value of a text by the row's rule; none for a null row, ParseRule::None and a label
// rule that finds no label.
std::optional<int> parseTextByRule(std::string_view text, const SettingTextRow* row);

// The XML key of an id the list holds; empty for any other id or a row without key.
std::wstring settingKeyByRow(const HBSettingsList& list, SettingTextRows rows, int id);

// The display name of an id, by the id alone; empty where the table has none.
std::wstring settingNameByRow(SettingTextRows rows, int id);

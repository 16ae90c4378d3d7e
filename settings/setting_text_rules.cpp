/*
 * Applies the table rows of a list class to show options and to read texts back. The two common
 * functions give the record's own labels precedence and then look up the row by id; the rule
 * functions do the actual conversion. Nothing is kept between calls, and the list takes its own
 * lock inside each query.
 */
#include "settings/setting_text_rules.h"

#include <algorithm>

#include "settings/number_format.h"
#include "settings/settings_list.h"
#include "settings/value_text.h"

std::wstring commonOptionText(const HBSettingsList& list, int id, int index, SettingTextRows rows) {
    // The qualified name bypasses virtual dispatch. A plain call would reach the class's override,
    // which calls this function again without end.
    std::wstring text = list.HBSettingsList::getOptionText(id, index);
    if (!text.empty()) return text;
    return optionTextByRule(list, id, index, findTextRow(rows, id));
}

std::optional<int> commonTryParseText(const HBSettingsList& list, int id, std::string_view text,
                                      SettingTextRows rows) {
    // A record with labels is decided by the base rule alone: a text matching none of them gives
    // no value, and the row is not tried.
    if (list.hasOptionLabels(id)) return list.HBSettingsList::tryParseText(id, text);
    return parseTextByRule(text, findTextRow(rows, id));
}

// The first row with the id wins. The pointer refers into the caller's table and lives as long as
// that table.
const SettingTextRow* findTextRow(SettingTextRows rows, int id) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [id](const SettingTextRow& row) { return row.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

std::wstring optionTextByRule(const HBSettingsList& list, int id, int index,
                              const SettingTextRow* row) {
    if (row == nullptr || row->text == OptionTextRule::None || !list.hasSetting(id)) return {};
    if (row->text == OptionTextRule::BaseText) return list.HBSettingsList::getText(id);
    // Handled before the value lookup, because this rule needs neither an option value nor a
    // position within the option count.
    if (row->text == OptionTextRule::LabelsByPosition) return labelAt(row->labels, index);
    // For a record without option values this is the current value at position 0, so a free value
    // of 6 under the Decibel rule shows as 6 dB.
    const std::optional<int> value = list.getOptionValueForText(id, index);
    if (!value) return {};
    switch (row->text) {
        case OptionTextRule::Labels:
            return labelAt(row->labels, *value);
        case OptionTextRule::Attenuation:
            return formatAttenuation(*value, false);
        case OptionTextRule::Decibel:
            return formatDb(*value, false);
        case OptionTextRule::SignedDecibel:
            return formatDb(*value, true);
        case OptionTextRule::Integer:
            return formatInt(*value);
        default:
            return {};
    }
}

// Works from the row alone, so a text can be parsed even for an id the list does not hold.
std::optional<int> parseTextByRule(std::string_view text, const SettingTextRow* row) {
    if (row == nullptr) return std::nullopt;
    switch (row->parse) {
        case ParseRule::Labels:
            return lookupLabel(text, row->labels);
        case ParseRule::Attenuation:
            return parseAttenuation(text, false);
        case ParseRule::Integer:
            return parseLeadingInt(text);
        case ParseRule::Zero:
            return 0;
        default:
            return std::nullopt;
    }
}

std::wstring settingKeyByRow(const HBSettingsList& list, SettingTextRows rows, int id) {
    const SettingTextRow* row = findTextRow(rows, id);
    if (row == nullptr || row->key == nullptr || !list.hasSetting(id)) return {};
    return row->key;
}

std::wstring settingNameByRow(SettingTextRows rows, int id) {
    const SettingTextRow* row = findTextRow(rows, id);
    if (row == nullptr || row->name == nullptr) return {};
    return row->name;
}

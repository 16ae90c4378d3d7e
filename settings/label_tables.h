#pragma once

// The option-label tables shared by the settings list classes and the model parameter tables,
// and the lookups on label tables.
//
// A label table is indexed by option value: entry k is the text of value k. The tables are
// constant data, so every thread reads them without a lock. Each one serves both as a record's
// `optionLabels` pointer (it decays to OptionLabels) and as a LabelTable that knows its size.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/setting_record.h"

// A label table with its number of entries.
using LabelTable = std::span<const wchar_t* const>;

// clang-format off
inline constexpr const wchar_t* offOnLabels[] = {L"Off", L"On"};
inline constexpr const wchar_t* disableEnableLabels[] = {L"Disable", L"Enable"};
inline constexpr const wchar_t* disabledEnabledLabels[] = {L"Disabled", L"Enabled"};
inline constexpr const wchar_t* noYesLabels[] = {L"No", L"Yes"};
inline constexpr const wchar_t* leftRightBothLabels[] = {L"Left", L"Right", L"Left and Right"};
inline constexpr const wchar_t* offLeftRightDualLabels[] = {L"Off", L"Left", L"Right", L"Left and Right", L"Dual Channel"};
inline constexpr const wchar_t* offLowMediumHighLabels[] = {L"Off", L"Low", L"Medium", L"High"};
inline constexpr const wchar_t* offToHighLabels[] = {L"Off", L"Low", L"Medium Low", L"Medium", L"Medium High", L"High"};
inline constexpr const wchar_t* mainTalkbackButtonLabels[] = {L"Off", L"Main Button", L"Talkback Button", L"Main and Talkback Button"};
inline constexpr const wchar_t* micTalkbackButtonLabels[] = {L"Off", L"Mic On / Off Button", L"Talkback Button", L"Mic and Talkback Buttons"};
inline constexpr const wchar_t* tallyButtonLabels[] = {L"Off", L"Main Button", L"Talkback Button", L"Main Out Tally"};
inline constexpr const wchar_t* modeNumberLabels[] = {L"Mode 1", L"Mode 2", L"Mode 3", L"Mode 4", L"Mode 5"};
// clang-format on

// The text of entry `index` of a table; empty when the index lies outside the table (a value
// the table has no text for), never a read past its end.
std::wstring labelAt(LabelTable table, int index);

// The position of the first of `count` labels equal to a narrow text (the thread's ANSI code
// page, UTF-8), letter case ignored (ASCII only); -1 when none is equal or count is 0 or less.
int findLabelIndex(std::string_view text, OptionLabels labels, int count);
int findLabelIndex(std::string_view text, LabelTable labels);

// The same lookup for a list class's tryParseText: the position found (the option value of a
// table indexed by value), or none when no label matches.
std::optional<int> lookupLabel(std::string_view text, LabelTable labels);

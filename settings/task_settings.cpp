/*
 * Shows and reads the texts of a task list through one row table, and defines the three records
 * that command it. The option and parse methods both pass taskRows to shared helpers, so a label
 * and its reading stay in step. Only id 2 has a row.
 */
#include "settings/task_settings.h"

#include "settings/hb_msg_id.h"
#include "settings/setting_text_rules.h"

namespace {

constexpr std::int32_t taskCommandValues1[] = {0};
// The record holds just a pointer, so the count before it (2 here) must match this array's length.
constexpr std::int32_t taskCommandValues2[] = {0, 1};

constexpr SettingTextRow taskRows[] = {
    {2, nullptr, nullptr, OptionTextRule::Labels, ParseRule::Labels, offOnLabels},
};

}  // namespace

// clang-format off
const SettingRecord taskCommandTable[kTaskCommandCount] = {
    {SendTaskMsgCmdId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SendTaskMsgCmdId, 1, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, taskCommandValues1, nullptr, L"", ""},
    {SendTaskMsgCmdId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, taskCommandValues2, nullptr, L"", ""},
};
// clang-format on

std::wstring HBTaskSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBTaskSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, taskRows);
}

std::optional<int> HBTaskSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, taskRows);
}

std::wstring HBTaskSettings::getTypeName() const {
    return L"task";
}

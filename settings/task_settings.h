#pragma once

// HBTaskSettings: the task list of the M65X models (list type Task, type name "task"), carried
// by message 35 (SendTaskMsgCmdId); and taskCommandTable, the task command records.

#include "settings/setting_record.h"
#include "settings/settings_list.h"

class HBTaskSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
};

// The task command records: message id 35, engine, group and channel -1, value 0, no option
// labels. The Load Audio Files progress window sends record 1.
inline constexpr int kTaskCommandCount = 3;
extern const SettingRecord taskCommandTable[kTaskCommandCount];

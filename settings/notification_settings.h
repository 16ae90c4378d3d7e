#pragma once

// HBNotificationSettings: results a device reports with message 36 (SendNotificationId), list
// type Notification. Its type name is "task", the same as the task list's; neither list is
// written to configuration files.

#include "settings/settings_list.h"

class HBNotificationSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
};

// The five result texts of notification 1, also the texts with which the Load Audio Files
// progress window reports the result code of a file load.
extern const wchar_t* const notificationResultLabels[5];

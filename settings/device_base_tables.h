#pragma once

// The static tables of the three lists every device builds itself: local, notification and
// device-information settings.

#include "settings/setting_record.h"

inline constexpr int kLocalSettingCount = 4;
inline constexpr int kNotificationSettingCount = 2;
inline constexpr int kDeviceInfoSettingCount = 12;

extern const SettingRecord localSettingsTable[kLocalSettingCount];
extern const SettingRecord notificationSettingsTable[kNotificationSettingCount];
extern const SettingRecord deviceInfoSettingsTable[kDeviceInfoSettingCount];

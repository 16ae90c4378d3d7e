#pragma once

// SettingEvent: one change of a device's settings queued on the device's window. It names
// the settings list that changed (its category and key) and carries no value: the window reads
// the new values from the device's settings lists on the user-interface thread.

#include "settings/setting_record.h"

struct SettingEvent {
    SettingsListType category = SettingsListType::NoList;  // list type 0 to 16
    SettingsKey key;                                       // engine, group, channel; -1: none

    friend bool operator==(const SettingEvent&, const SettingEvent&) = default;
};
static_assert(sizeof(SettingEvent) == 16);

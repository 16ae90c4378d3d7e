#pragma once

// SettingEvent: one change queued on a window: the kind of settings list that changed and the
// key of that list. It carries no value: the window reads the new values from the device's
// settings lists. The definition is the same as comm/setting_event.h, which replaces this
// header once this library links the communication layer.

#include "settings/setting_record.h"

struct SettingEvent {
    SettingsListType category = SettingsListType::NoList;  // 0 to 16
    SettingsKey key;

    friend bool operator==(const SettingEvent&, const SettingEvent&) = default;
};
static_assert(sizeof(SettingEvent) == 16);

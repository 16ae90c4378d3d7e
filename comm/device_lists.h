#pragma once

// Walking the settings lists of a device in the order the messages carry them.

#include <functional>

#include "settings/harbrook_device.h"

// Calls `visit` for every existing list of the types `first` to `last` (in type order) of the
// device: a per-channel type by position from 0 up to its list count; an engine type by
// engine from 0, then (engine groups, engine channels) by group or channel from 0; a single
// list type once. The key given is the one the list was found with.
void forEachSettingsList(
    const HarbrookDevice& device, SettingsListType first, SettingsListType last,
    const std::function<void(SettingsListType, const SettingsKey&, const HBSettingsList&)>& visit);

#pragma once

// The state a bound control is in, and the rule that sets it from another setting.

#include "settings/setting_record.h"

enum class ControlState : int {
    Enabled = 0,
    Disabled = 1,
    Hidden = 2,
};

// The logical negation of a state: Enabled becomes Disabled, any other state Enabled.
inline ControlState negated(ControlState state) {
    return state == ControlState::Enabled ? ControlState::Disabled : ControlState::Enabled;
}

// A control's state follows another setting: while that setting's value lies in
// [minimum, maximum] the control takes `inRange`, otherwise its negation. A device mask other
// than 0 limits the rule to (real) devices that report one of its capability bits.
struct EnableRule {
    SettingsListType type = SettingsListType::NoList;  // NoList: no rule
    SettingsKey key{-1, 0, 0};
    int settingId = 2;
    int minimum = 0;
    int maximum = 0;
    ControlState inRange = ControlState::Enabled;
    int deviceMask = 0;
};

#pragma once

// What the announcer's console windows (DeviceDlg613, DeviceDlg63x, DeviceDlg63xA) share: the
// headphone settings they bind by id, and the rule that the routing mode can take the
// sidetone away.

#include "ui/controls/dialog_combo_box.h"

// Headphone setting ids of the controls bound by id (the minimum level also in the beltpacks
// 757A and 753A).
inline constexpr int kGainRangeSettingId = 16;     // radio group "Low", "High"
inline constexpr int kRoutingSettingId = 17;       // "Audio Sources and Routing"
inline constexpr int kSidetoneSettingId = 18;      // "Sidetone"
inline constexpr int kMinimumLevelSettingId = 19;  // radio group "Full Mute", "-40 dB"

// Routing modes 1 to 3 (indexes 0 to 2) leave potentiometer C to the sidetone; modes 4 and 5
// use it for channels 3 and 4.
inline constexpr int kLastRoutingModeWithSidetone = 2;

// Greys the sidetone combo while the routing mode leaves no potentiometer for it.
inline void applyRoutingSidetoneRule(const DialogComboBox& routing, DialogComboBox& sidetone) {
    if (sidetone.state() == ControlState::Hidden) return;
    sidetone.setState(routing.optionIndex > kLastRoutingModeWithSidetone ? ControlState::Disabled
                                                                         : ControlState::Enabled);
}

#pragma once

// What every flat device window does the same way (the pattern DeviceDlg611 shows): refresh a
// control group after its category changed, and forward the user's notifications of a group's
// controls to their commits.

#include <algorithm>
#include <span>

#include "ui/devicewindow/device_base_dlg.h"

// Refreshes the controls of a group bound from row 0 of the device's list of a type and key:
// those whose row lies below the list's current setting count, never more than the group has.
template <class Control, std::size_t Extent>
void refreshControlGroup(std::span<Control, Extent> controls, const HarbrookDevice& device,
                         SettingsListType type, const SettingsKey& key = {}) {
    const std::size_t count =
        static_cast<std::size_t>(std::max(0, device.getSettingCount(type, key)));
    for (std::size_t k = 0; k < std::min(count, controls.size()); ++k) {
        controls[k].refreshFromSetting();
    }
}

// Sends each control's user notification (a combo box's SelectionChanged, a button's Clicked)
// to its commitUserChange, then `after` when given.
template <class Control, std::size_t Extent>
void commitOnNotify(DialogCore& window, std::span<Control, Extent> controls,
                    std::span<const int> ids, ControlNotify code,
                    const std::function<void()>& after = {}) {
    for (std::size_t k = 0; k < std::min(controls.size(), ids.size()); ++k) {
        Control* control = &controls[k];
        window.setCommandHandler(ids[k], code, [control, after] {
            control->commitUserChange();
            if (after) after();
        });
    }
}

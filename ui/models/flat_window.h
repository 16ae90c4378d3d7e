#pragma once

// What every flat device window does the same way (the pattern DeviceDlg611 shows): refresh a
// control group after its category changed, and forward the user's notifications of a group's
// controls to their commits, and exchange a group with its labels and frame.

#include <algorithm>
#include <array>
#include <span>

#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"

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

// Exchanges a group of controls with their labels; the first one also with the group box,
// which thereby hides and greys with it (IDC_STATIC: a group without a frame).
template <class Control, std::size_t N>
void exchangeControlGroup(DataExchange& exchange, std::array<Control, N>& controls,
                          const int (&ids)[N], const int (&labels)[N], int groupBox) {
    for (std::size_t k = 0; k < N; ++k) {
        controls[k].exchange(exchange, ids[k]);
        controls[k].exchangeLabel(exchange, labels[k], k == 0 ? groupBox : IDC_STATIC);
    }
}

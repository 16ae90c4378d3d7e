#pragma once

// The exchange of a group of bound controls that the template frames: each control with its
// label, the first one also with the group box, which thereby hides and greys with it
// (groupBox IDC_STATIC: the box stays as it is); and greying a control by a rule.

#include <array>

#include "ui/controls/dialog_control.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"

template <class Control, std::size_t N>
void exchangeGroup(DataExchange& exchange, std::array<Control, N>& controls, const int (&ids)[N],
                   const int (&labels)[N], int groupBox) {
    for (std::size_t k = 0; k < N; ++k) {
        controls[k].exchange(exchange, ids[k]);
        controls[k].exchangeLabel(exchange, labels[k], k == 0 ? groupBox : IDC_STATIC);
    }
}

// Enables or greys a control unless it is hidden (a control the device lacks stays hidden).
inline void setGreyed(DialogControl& control, bool greyed) {
    if (control.state() == ControlState::Hidden) return;
    control.setState(greyed ? ControlState::Disabled : ControlState::Enabled);
}

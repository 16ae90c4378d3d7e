#pragma once

// What every flat device window does the same way (the pattern DeviceDlg611 shows): refresh a
// control group after its category changed, and forward the user's notifications of a group's
// controls to their commits.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "ui/controls/mic_pre_strip.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"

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

// Exchanges a group: each control with its label (IDC_STATIC: none), the first one also with
// the group box, which thereby hides and greys with it.
template <class Control, std::size_t N>
void exchangeGroup(DataExchange& exchange, std::array<Control, N>& controls, const int (&ids)[N],
                   const int (&labels)[N], int groupBox) {
    for (std::size_t k = 0; k < N; ++k) {
        controls[k].exchange(exchange, ids[k]);
        controls[k].exchangeLabel(exchange, labels[k], k == 0 ? groupBox : IDC_STATIC);
    }
}

// Sends the user's notifications of a strip's parts to the parts its layout flags bind: each
// switch to its check box (or its combo box), the gain radio buttons, gain combo or slider to
// the gain control, "+" and "-" to the gain steps.
inline void routeStripParts(DialogCore& window, DialogMicPreStrip& strip, const MicPreStripIds& ids,
                            int flags) {
    for (std::size_t which = 0; which < ids.switches.size(); ++which) {
        const int id = ids.switches[which];
        const int checkFlag = kStripPowerCheck << (4 * which);
        DialogMicPreStrip::SwitchControls* controls = &strip.switches[which];
        if (id == IDC_STATIC) continue;
        if ((flags & checkFlag) != 0) {
            window.setCommandHandler(id, [controls] { controls->check.commitUserChange(); });
        } else if ((flags & (checkFlag << 1)) != 0) {
            window.setCommandHandler(id, ControlNotify::SelectionChanged,
                                     [controls] { controls->combo.commitUserChange(); });
        }
    }
    if ((flags & kStripGainSlider) != 0 && ids.gain != IDC_STATIC) {
        window.setScrollHandler(
            ids.gain, [&strip](int code, int position) { strip.onSliderScroll(code, position); });
    } else if ((flags & kStripGainCombo) != 0 && ids.gain != IDC_STATIC) {
        window.setCommandHandler(ids.gain, ControlNotify::SelectionChanged,
                                 [&strip] { strip.gainCombo.commitUserChange(); });
    } else if ((flags & kStripGainRadio) != 0) {
        for (const int radio : ids.gainRadios) {
            if (radio == IDC_STATIC) continue;
            window.setCommandHandler(radio, [&strip] { strip.gainRadio.commitUserChange(); });
        }
    }
    if (ids.gainUp != IDC_STATIC)
        window.setCommandHandler(ids.gainUp, [&strip] { strip.gainStepUp(); });
    if (ids.gainDown != IDC_STATIC) {
        window.setCommandHandler(ids.gainDown, [&strip] { strip.gainStepDown(); });
    }
}

// Ends the group boxes framing `groups` (the unit windows of their first controls, which share
// the top of `box`) below `lastControl`, with the margin `firstLabel` keeps below the box's top,
// and shortens the window by what the boxes lost, so its margin below them stays. (The bars
// are laid out only when the window is first shown: their positions cannot measure the window
// during its initialisation.)
inline void endBoxesBelow(DeviceBaseDlg& window, std::initializer_list<DialogControl*> groups,
                          const QWidget* box, const QWidget* firstLabel,
                          const QWidget* lastControl) {
    if (box == nullptr || firstLabel == nullptr || lastControl == nullptr) return;
    const int height = DeviceBaseDlg::heightBetween(box, firstLabel, lastControl);
    const int lost = box->height() - height;
    for (DialogControl* group : groups) {
        group->setUnitWindowSize(-1, height);
    }
    window.setWindowSize(-1, window.height() - lost);
}

#pragma once

// What every flat device window does the same way (the pattern DeviceDlg611 shows): refresh a
// control group after its category changed, forward the user's notifications of a group's
// controls to their commits, exchange a group with its labels and frame, the help tool tips of
// the "?" marks, and the compaction of a window whose groups lost rows.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "ui/controls/mic_pre_strip.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/tool_tip.h"

// The help texts of the "?" marks.
inline constexpr wchar_t kRoutingModesHelpText[] =
    L"Audio Source and Routing Modes\n\nMODE\tPOT A\t\tPOT B\t\tPOT C\n"
    L"Mode 1\tCh1 L\t\tCh2 R\t\tSidetone L/R\n"
    L"Mode 2\tCh1 L / Ch2 R\tBalance L/R\tSidetone L/R\n"
    L"Mode 3\tCh1 L / Ch2 R\tCh3 L / Ch4 R\tSidetone L/R\n"
    L"Mode 4\tCh1 L\t\tCh2 R\t\tCh3 L / Ch4 R\n"
    L"Mode 5\tCh1 L/R\t\tCh2 L/R\t\tCh3 L / Ch4 R\n";
inline constexpr wchar_t kMuteLevelHelpText[] = L"0 = Full Mute\n31 = Maximum Level";

inline constexpr int kHelpTipMaxWidth = 500;
inline constexpr int kHelpTipAutoPopMs = 8000;

struct HelpTip {
    int id;  // the "?" static
    const wchar_t* text;
};

// One balloon tool tip on the window holding the help text of each "?" mark (texts up to 500
// pixels wide, shown 8 s); the marks are drawn bold. The window owns the tool tip.
ToolTip* setUpHelpTips(DialogCore& window, std::span<const HelpTip> tips);

// "Controls (A/B)" at this option index leaves the sidetone level to the potentiometer: the
// "Fixed Sidetone Level" combo is greyed then (611, 814).
inline constexpr int kControlsFixSidetone = 2;

inline void applyFixedSidetoneRule(const DialogComboBox& controls, DialogComboBox& level) {
    if (level.state() == ControlState::Hidden) return;
    level.setState(controls.optionIndex == kControlsFixSidetone ? ControlState::Disabled
                                                                : ControlState::Enabled);
}

// Compaction. A group's frame (the unit window of its first control) ends as far below the
// last control that stays visible as the group's first label lies below the frame's top.
void shrinkGroupBox(DialogControl& first, const QWidget* firstLabel, const QWidget* lastVisible);
// The window's height reaches to the lowest frame and its width to the rightmost visible one,
// with the margins the upper and the leftmost frame have.
void fitWindowToBoxes(DeviceBaseDlg& window, const QWidget* upper, const QWidget* lowest,
                      const QWidget* leftmost, const QWidget* rightmost);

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

// Attaches a strip to the device's mic-pre list at `list` as channel `channel`; false, the strip
// left unattached, when the device has no such list.
inline bool attachStrip(DialogMicPreStrip& strip, HBBaseDlg* owner, HarbrookDevice* device,
                        int list, int channel, int layoutFlags) {
    if (list < 0 || static_cast<std::size_t>(list) >= device->micPreLists.size()) return false;
    auto* settings = dynamic_cast<HBMicPreChanSettings*>(
        device->micPreLists[static_cast<std::size_t>(list)].get());
    if (settings == nullptr) return false;
    strip.attach(owner, device, settings, channel, layoutFlags);
    return true;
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
    if (ids.gainUp != IDC_STATIC) {
        window.setCommandHandler(ids.gainUp, [&strip] { strip.gainStepUp(); });
    }
    if (ids.gainDown != IDC_STATIC) {
        window.setCommandHandler(ids.gainDown, [&strip] { strip.gainStepDown(); });
    }
}

// Ends the frames of `groups` (which share their top) below `lastControl` (shrinkGroupBox) and
// shortens the window by what the frames lost, so its margin below them stays: the bars are
// laid out only when the window is first shown, so during its initialisation their positions
// cannot measure the window.
inline void endBoxesBelow(DeviceBaseDlg& window, std::initializer_list<DialogControl*> groups,
                          const QWidget* firstLabel, const QWidget* lastControl) {
    if (groups.size() == 0) return;
    const QWidget* box = (*groups.begin())->unitWindow();
    if (box == nullptr) return;
    const int before = box->height();
    for (DialogControl* group : groups) {
        shrinkGroupBox(*group, firstLabel, lastControl);
    }
    window.setWindowSize(-1, window.height() - (before - box->height()));
}

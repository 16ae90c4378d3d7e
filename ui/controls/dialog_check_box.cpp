/*
 * Keeps a check box's "On" or "Off" caption in step with its option index. State changes,
 * refreshes and commits each run the base class first and rewrite the caption afterwards, so it
 * reflects the index the base left behind.
 */
#include "ui/controls/dialog_check_box.h"

#include "ui/framework/data_exchange.h"
#include "ui/framework/widget_text.h"

void DialogCheckBox::applyCaption() {
    // In any other mode the caption is left alone.
    if (captionMode == kCaptionOnOff)
        setWidgetText(controlWindow(), optionIndex != 0 ? L"On" : L"Off");
}

void DialogCheckBox::setState(ControlState state) {
    DialogControl::setState(state);
    if (state == ControlState::Disabled && captionMode == kCaptionOnOff && optionIndex == 1) {
        setValueAndCommit(0);  // commits, which rewrites the caption
        return;
    }
    applyCaption();
}

void DialogCheckBox::refreshFromSetting() {
    DialogControl::refreshFromSetting();
    applyCaption();
}

void DialogCheckBox::commitUserChange() {
    DialogControl::commitUserChange();
    applyCaption();
}

void DialogCheckBox::reloadOptions() {
    if (controlWindow() != nullptr) updateLabel();
}

void DialogCheckBox::exchange(DataExchange& exchange, int id) {
    bindWindow(exchange, id);
    exchange.check(id, optionIndex);
}

void DialogCheckBox::attachWithCaptionMode(HBBaseDlg* owner, HarbrookDevice* device,
                                           SettingsListType type, int mode, int settingId,
                                           ControlState initial, SettingsKey key) {
    // The mode must be set before setState, which reads it to write the caption and to clear a
    // ticked box that starts Disabled.
    captionMode = mode;
    bind(owner, device, type, settingId, key);
    setState(initial);
}

/*
 * Draws a setting's option index as a bitmap on one or two labels. The base class loads the index,
 * and the overrides then call show, which writes straight to the labels without the owner's data
 * exchange. The position of a resource id in bitmaps_ is the option index it stands for, so the
 * order of the addBitmap calls matters.
 */
#include "ui/controls/dialog_picture.h"

#include "ui/framework/bitmaps.h"
#include "ui/framework/data_exchange.h"

void DialogPicture::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                           int settingId, ControlState initial, SettingsKey key) {
    bind(owner, device, type, settingId, key);
    // Set before any commit can run: a change is still stored in the list, but sendSetting returns
    // early.
    sendingSuppressed = 1;
    if (picture_ != nullptr) setControlWindow(picture_);
    setState(initial);
    setupToolTip();
}

void DialogPicture::exchange(DataExchange& exchange, int id) {
    if (picture_ == nullptr) {
        // The cast gives null for a control that is not a QLabel; the next exchange then tries
        // again.
        picture_ = qobject_cast<QLabel*>(exchange.control(id));
        if (controlWindow() == nullptr) setControlWindow(picture_);
    }
}

void DialogPicture::exchangeSecond(DataExchange& exchange, int id) {
    if (second_ == nullptr) second_ = qobject_cast<QLabel*>(exchange.control(id));
}

void DialogPicture::showResource(QLabel* picture, int resourceId) {
    if (picture == nullptr) return;
    // A bitmap that cannot be loaded shows nothing.
    picture->setPixmap(loadBitmap(resourceId));
}

void DialogPicture::show(int index) {
    // An index without a bitmap leaves the current picture standing.
    if (index < 0 || index >= static_cast<int>(bitmaps_.size())) return;
    showResource(picture_, bitmaps_[static_cast<std::size_t>(index)]);
    if (second_ != nullptr && bitmaps_.size() >= 2) {
        // Index 0 puts bitmap 1 in the second picture; any other index, including 2 or more, puts
        // bitmap 0 there.
        showResource(second_, index == 0 ? bitmaps_[1] : bitmaps_[0]);
    }
}

void DialogPicture::setState(ControlState state) {
    DialogControl::setState(state);
    // Resource id 0 means no disabled bitmap is set, and the last picture then stays while
    // disabled.
    if (disabledBitmap_ != 0) {
        if (state == ControlState::Disabled) {
            showResource(picture_, disabledBitmap_);
            showResource(second_, disabledBitmap_);
        } else {
            show(optionIndex);
        }
    }
    // The base refresh draws only for a bound setting; this also draws an unbound picture when it
    // is enabled.
    if (picture_ != nullptr && state == ControlState::Enabled) show(optionIndex);
}

void DialogPicture::refreshFromSetting() {
    DialogControl::refreshFromSetting();
    show(optionIndex);
}

void DialogPicture::commitUserChange() {
    DialogControl::commitUserChange();
    show(optionIndex);
}

int DialogPicture::toggleLocalFlag() {
    if (toggleMode != 1) return toggleState;
    const int flag = DialogControl::toggleLocalFlag();
    // optionIndex is untouched, so the next refresh ends the flip and shows the setting's bitmap
    // again.
    show(flag);
    return flag;
}

void DialogPicture::addBitmap(int resourceId) {
    bitmaps_.push_back(resourceId);
}

void DialogPicture::setDisabledBitmap(int resourceId) {
    disabledBitmap_ = resourceId;
}

void DialogPicture::selectBitmap(int index, bool force) {
    // Forcing redraws the same index, which is needed when a toggle or the disabled bitmap has
    // replaced it on screen.
    if (index == optionIndex && !force) return;
    optionIndex = index;
    show(index);
}

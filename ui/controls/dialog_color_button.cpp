/*
 * Shows a colour setting as an icon on a push button and lets the user replace it. The value is
 * held in rawValue; showColor derives the swatch from it, and a commit updates rawValue, the
 * swatch and the stored setting in that order.
 */
#include "ui/controls/dialog_color_button.h"

#include <QPixmap>

#include "settings/trace.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/shell.h"

void DialogColorButton::exchange(DataExchange& exchange, int id) {
    // The QPointer becomes null when its button is destroyed, so a later exchange looks the button
    // up again.
    if (button_ == nullptr) {
        button_ = qobject_cast<QPushButton*>(exchange.control(id));
        if (controlWindow() == nullptr) setControlWindow(button_);
    }
}

void DialogColorButton::attachColor(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                                    int settingId, ControlState initial) {
    bind(owner, device, type, settingId, SettingsKey{});
    setState(initial);
}

void DialogColorButton::showColor(std::uint32_t value) {
    // Drops the top byte, so a raw value of -1 shows as 0xFFFFFF, white.
    shown_ = value & 0xFFFFFF;
    if (button_ == nullptr) return;
    // A button 24 high gets a 28 by 14 swatch; the floor of 8 keeps it visible on very low
    // buttons.
    const int side = std::max(8, button_->height() - 10);
    QPixmap swatch(side * 2, side);
    swatch.fill(colorFromRgbValue(shown_));
    button_->setIcon(QIcon(swatch));
    button_->setIconSize(swatch.size());
}

void DialogColorButton::setState(ControlState state) {
    DialogControl::setState(state);
    if (state == ControlState::Enabled) showColor(static_cast<std::uint32_t>(rawValue));
}

void DialogColorButton::refreshFromSetting() {
    DialogControl::refreshFromSetting();
    showColor(static_cast<std::uint32_t>(rawValue));
}

void DialogColorButton::commitUserChange() {
    if (owner() != nullptr) owner()->updateData(true);
    const std::optional<std::uint32_t> chosen =
        chooseColor(button_, static_cast<std::uint32_t>(rawValue));
    // An empty optional means cancelled; black is 0 and still counts as a choice.
    if (!chosen) return;
    rawValue = static_cast<int>(*chosen);
    showColor(*chosen);
    storeInt(rawValue);
    debugPrintf("RGB Color Selected: Red: %d, Green: %d, Blue: %d\n", rawValue & 0xFF,
                (rawValue >> 8) & 0xFF, (rawValue >> 16) & 0xFF);
}

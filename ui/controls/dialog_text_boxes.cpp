/*
 * Shows settings as text in two kinds of field, with bold type while the current option is a
 * listed one. exchange() ties a box to its widget and moves valueText between the two, so it has
 * to run before attach() for the fonts to come from a real widget. attach() then binds the setting
 * and applies the first state. A commit reads the typed text back through the owner and stores it
 * only after a range check.
 */
#include "ui/controls/dialog_text_boxes.h"

#include <QLineEdit>

#include "settings/trace.h"
#include "ui/controls/decimal_filter.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/replace_control.h"

void BoldValueFont::takeFonts(QWidget* edit) {
    if (edit == nullptr) return;
    normal_ = edit->font();
    bold_ = normal_;
    bold_.setWeight(QFont::Bold);
}

void BoldValueFont::apply(QWidget* edit, int optionIndex) const {
    // Without bold positions the widget's font is left as it is.
    if (edit == nullptr || positions_.empty()) return;
    const bool bold =
        std::find(positions_.begin(), positions_.end(), optionIndex) != positions_.end();
    edit->setFont(bold ? bold_ : normal_);
    edit->update();
}

// --- DialogDecimalBox ----------------------------------------------------------------------

void DialogDecimalBox::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                              int settingId, ControlState initial, SettingsKey key) {
    bind(owner, device, type, settingId, key);
    if (edit_ != nullptr) setControlWindow(edit_);
    fonts_.takeFonts(edit_);
    setState(initial);
    setupToolTip();
}

void DialogDecimalBox::exchange(DataExchange& exchange, int id) {
    if (edit_ == nullptr) {
        // edit_ is a QPointer, so it turns null if Qt destroys the widget, and the next exchange
        // builds a new one. The decimals and maximum are copied just here; changing them on the
        // box later does not reach an existing edit.
        auto* edit = replaceControl<DecimalEditCtrl>(exchange.window(), id);
        if (edit != nullptr) {
            edit->decimals = decimals;
            edit->maximum = maximum;
            edit_ = edit;
            setControlWindow(edit);
        }
    }
    exchange.text(id, valueText);
}

void DialogDecimalBox::commitUserChange() {
    const std::wstring stored = loadText();
    if (owner() != nullptr) owner()->updateData(true);
    const DecimalEditCtrl* edit = edit_;
    const double typed = edit != nullptr ? decimalValue(edit->text().toStdWString()) : 0.0;
    const double top = edit != nullptr ? edit->maximum : maximum;
    // Both bounds are included: with the defaults 0.0 and 99.9, a typed 99.9 passes and 100 does
    // not. The change test compares text, not numbers, so "5" and "5.0" count as different.
    if (typed >= minimum && typed <= top && valueText != stored) storeText(valueText);
}

void DialogDecimalBox::updateValueText() {
    DialogControl::updateValueText();
    fonts_.apply(edit_, optionIndex);
}

void DialogDecimalBox::addBoldValue(int position) {
    fonts_.addPosition(position);
    // Runs the font choice again, so a position added after attach shows at once.
    updateValueText();
}

// --- DialogStatusBox -------------------------------------------------------------------------

void DialogStatusBox::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                             int settingId, ControlState initial, SettingsKey key) {
    bind(owner, device, type, settingId, key);
    sendingSuppressed = 1;
    fonts_.takeFonts(controlWindow());
    setState(initial);
    setupToolTip();
}

void DialogStatusBox::exchange(DataExchange& exchange, int id) {
    if (QWidget* window = bindWindow(exchange, id)) {
        if (auto* edit = qobject_cast<QLineEdit*>(window)) edit->setReadOnly(true);
    }
    exchange.text(id, valueText);
}

void DialogStatusBox::updateValueText() {
    DialogControl::updateValueText();
    fonts_.apply(controlWindow(), optionIndex);
}

void DialogStatusBox::addBoldValue(int position) {
    fonts_.addPosition(position);
    updateValueText();
}

/*
 * Fills a combo box with the option texts of its bound setting and selects the current one. The
 * list is rebuilt on enabling and on reloadOptions, and the exchange then carries the selected
 * index.
 */
#include "ui/controls/dialog_combo_box.h"

#include <QAbstractItemView>
#include <algorithm>

#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/qt_text.h"

namespace {

constexpr int kDropDownMargin = 40;

}  // namespace

void DialogComboBox::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                            int settingId, ControlState initial, SettingsKey key) {
    attachTo(combo_, owner, device, type, settingId, initial, key);
}

void DialogComboBox::setState(ControlState state) {
    DialogControl::setState(state);
    if (combo_ != nullptr && state == ControlState::Enabled) fillList();
}

void DialogComboBox::reloadOptions() {
    if (combo_ != nullptr) combo_->clear();
    updateLabel();
    fillList();
}

void DialogComboBox::exchange(DataExchange& exchange, int id) {
    // The cast gives null if the control is not a combo box, and fillList then does nothing.
    if (combo_ == nullptr) setComboWindow(qobject_cast<QComboBox*>(exchange.control(id)));
    exchange.comboIndex(id, optionIndex);
}

void DialogComboBox::setComboWindow(QComboBox* combo) {
    combo_ = combo;
    setControlWindow(combo);
}

void DialogComboBox::fillList() {
    const HBSettingsList* list = settingsList();
    if (list == nullptr || combo_ == nullptr) return;
    // Removing from the end keeps the remaining indexes valid.
    for (int i = combo_->count() - 1; i >= 0; --i) {
        combo_->removeItem(i);
    }
    int widest = 0;
    const int count = list->getOptionCount(settingId());
    for (int i = 0; i < count; ++i) {
        const std::wstring text = list->getOptionText(settingId(), i);
        combo_->addItem(toQString(text));
        if (owner() != nullptr) widest = std::max(widest, owner()->textWidth(text));
    }
    // An index outside the list selects nothing: with three options, 3 becomes -1.
    combo_->setCurrentIndex(optionIndex >= 0 && optionIndex < combo_->count() ? optionIndex : -1);
    // Widens only the drop-down, not the closed box: at width 100 with a widest text of 90, the
    // view gets at least 130.
    if (combo_->width() < widest + kDropDownMargin) {
        combo_->view()->setMinimumWidth(widest + kDropDownMargin);
    }
}

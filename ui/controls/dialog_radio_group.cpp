/*
 * Shows a setting's options as radio buttons, where a button's position in buttons_ is compared
 * with optionIndex to find the checked one. exchangeButtons binds the buttons and moves the index;
 * entering Enabled then labels them and checks the selected one.
 */
#include "ui/controls/dialog_radio_group.h"

#include "ui/framework/data_exchange.h"
#include "ui/framework/qt_text.h"

QAbstractButton* DialogRadioGroup::button(int index) const {
    if (index < 0 || index >= kMaxButtons) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void DialogRadioGroup::setState(ControlState state) {
    DialogControl::setState(state);
    // The base handles only the control window, normally the first button; the loop covers the
    // whole group.
    for (const QPointer<QAbstractButton>& b : buttons_) {
        applyState(b, state);
    }
    // Has to follow the loop, which enables every button: in mode 1 checkSelected disables the
    // unselected ones again. Labelling also replaces the setting's label that the base may have
    // written on the first button.
    if (state == ControlState::Enabled) {
        labelButtons();
        checkSelected();
    }
}

void DialogRadioGroup::refreshFromSetting() {
    DialogControl::refreshFromSetting();
    checkSelected();
}

void DialogRadioGroup::exchange(DataExchange& exchange, int id) {
    const int ids[] = {id};
    exchangeButtons(exchange, ids);
}

void DialogRadioGroup::exchangeButtons(DataExchange& exchange, std::span<const int> ids) {
    // Cutting the ids keeps the loop inside buttons_.
    if (ids.size() > kMaxButtons) ids = ids.first(kMaxButtons);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (buttons_[i] == nullptr) {
            buttons_[i] = qobject_cast<QAbstractButton*>(exchange.control(ids[i]));
        }
    }
    if (controlWindow() == nullptr) setControlWindow(buttons_[0]);
    exchange.radio(ids, optionIndex);
}

void DialogRadioGroup::labelButtons() {
    const HBSettingsList* list = settingsList();
    if (list == nullptr) return;
    const int count = list->getOptionCount(settingId());
    for (int i = 0; i < count && i < kMaxButtons; ++i) {
        QAbstractButton* b = button(i);
        if (b == nullptr) continue;
        // With 4 options and reverse set, button 0 gets text 3 and button 3 gets text 0.
        const std::wstring text =
            list->getOptionText(settingId(), reverse != 0 ? count - 1 - i : i);
        if (!text.empty()) b->setText(toQString(text));
    }
}

void DialogRadioGroup::checkSelected() {
    for (int i = 0; i < kMaxButtons; ++i) {
        QAbstractButton* b = button(i);
        if (b == nullptr) continue;
        const bool selected = i == optionIndex;
        setButtonChecked(b, selected);
        if (mode == 1) b->setEnabled(selected);
    }
}

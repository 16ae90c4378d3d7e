#pragma once

// DialogRadioGroup: up to 10 radio buttons bound to a setting with options; the option index
// is the checked button. The buttons are labelled with the option texts (in reverse order with
// the reverse flag); in mode 1 only the checked button is enabled.

#include <QAbstractButton>
#include <QPointer>
#include <array>
#include <span>

#include "ui/controls/dialog_control.h"

class DialogRadioGroup : public DialogControl {
public:
    static constexpr int kMaxButtons = 10;

    void setState(ControlState state) override;
    void refreshFromSetting() override;
    // The first button's id; the group's buttons are given by exchangeButtons.
    void exchange(DataExchange& exchange, int id) override;
    // Binds the buttons of the ids (at most 10, in option order) and moves the checked index.
    void exchangeButtons(DataExchange& exchange, std::span<const int> ids);

    void labelButtons();
    void checkSelected();
    QAbstractButton* button(int index) const;

    int reverse = 0;
    int mode = 0;

private:
    std::array<QPointer<QAbstractButton>, kMaxButtons> buttons_{};
};

#pragma once

// The two edit-field kinds that show a setting as text:
// - DialogDecimalBox: a DecimalEditCtrl the user types a number into; a committed text
//   within [minimum, maximum] that differs from the stored text is stored and sent;
// - DialogStatusBox: a read-only edit that shows a setting and never sends.
// Both show the text in bold while the option index is one of their bold positions.

#include <QFont>
#include <QPointer>
#include <vector>

#include "ui/controls/decimal_edit.h"
#include "ui/controls/dialog_control.h"

class QLineEdit;

// The bold-value font rule shared by both kinds.
class BoldValueFont {
public:
    // Takes the edit's font as the normal font and makes the bold copy (weight 700).
    void takeFonts(QWidget* edit);
    void addPosition(int position) { positions_.push_back(position); }
    // Bold while `optionIndex` is a listed position, else normal; nothing without positions.
    void apply(QWidget* edit, int optionIndex) const;

private:
    std::vector<int> positions_;
    QFont normal_;
    QFont bold_;
};

class DialogDecimalBox : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    void commitUserChange() override;
    void updateValueText() override;
    // Binds the template's edit (replaced by a DecimalEditCtrl at the same place the first
    // time) and moves the value text.
    void exchange(DataExchange& exchange, int id) override;

    void addBoldValue(int position);
    DecimalEditCtrl* edit() const { return edit_; }

    double minimum = 0.0;
    // The edit's number of decimals and maximum (kept when the edit is made later).
    int decimals = 1;
    double maximum = 99.9;

private:
    QPointer<DecimalEditCtrl> edit_;
    BoldValueFont fonts_;
};

class DialogStatusBox : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    void updateValueText() override;
    void exchange(DataExchange& exchange, int id) override;

    void addBoldValue(int position);

private:
    BoldValueFont fonts_;
};

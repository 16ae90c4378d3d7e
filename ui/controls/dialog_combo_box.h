#pragma once

// DialogComboBox: a drop-down list bound to a setting with options; the option index is the
// selected entry. The list is filled from the setting's option texts whenever the control is
// enabled; the drop-down is widened to the widest text + 40 pixels when the combo is narrower.

#include <QComboBox>
#include <QPointer>

#include "ui/controls/dialog_control.h"

class DialogComboBox : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    void setState(ControlState state) override;
    void reloadOptions() override;
    void exchange(DataExchange& exchange, int id) override;

    void setComboWindow(QComboBox* combo);
    QComboBox* combo() const { return combo_; }

private:
    void fillList();

    QPointer<QComboBox> combo_;
};

#pragma once

// DialogCheckBox: a check box (or push-like check box) bound to an on/off setting; the option
// index is the check state. In caption mode 1 the caption reads "On" or "Off"; disabling a
// ticked box in that mode clears it, stores and sends 0.

#include "ui/controls/dialog_control.h"

// The caption mode of a check box that reads "On" or "Off" after its value.
inline constexpr int kCaptionOnOff = 1;

class DialogCheckBox : public DialogControl {
public:
    void setState(ControlState state) override;
    void refreshFromSetting() override;
    void commitUserChange() override;
    void reloadOptions() override;
    void exchange(DataExchange& exchange, int id) override;

    void attachWithCaptionMode(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                               int captionMode, int settingId, ControlState initial,
                               SettingsKey key = {});

    int captionMode = 0;  // 0: the template's caption; kCaptionOnOff

private:
    void applyCaption();
};

#pragma once

// DeviceDlg834: the window of the alerting unit 834 (template 143): two alert modes side by
// side (call source, visual alert, audio alert), the active mode and a switch that disables
// mode 2, all device-specific settings. While mode 2 is disabled it cannot be the active one;
// older firmware offers fewer call sources and line outputs and no audio minimum on time.

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_color_button.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/models/table_window.h"

class DeviceDlg834 : public TableWindow {
public:
    explicit DeviceDlg834(QWidget* parent = nullptr);

    bool onVersionInfo() override;

    std::array<DialogComboBox, 20> combos;  // device-specific rows 4 to 23
    DialogRadioGroup activeMode;            // setting 0
    std::array<DialogColorButton, 2> colors;
    std::array<DialogCheckBox, 1> disableMode2;  // setting 12

private:
    void applyMode2Rule();

    // The rule made mode 1 active in the device model, which the device's answer to the switch
    // may not bear out.
    bool fellBack_ = false;
};

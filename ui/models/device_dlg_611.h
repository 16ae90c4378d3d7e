#pragma once

// DeviceDlg611: the window of the announcer's console 611 (template 194), the worked example
// of a flat device window (docs/device-windows.md): one microphone strip (mic-pre channel 0,
// phantom power as a check box, gain as five radio buttons) and three combo-box groups (the
// headphone, button and system lists), with one rule: "Fixed Sidetone Level" is greyed while
// "Controls (A/B)" has option index 2.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlg611 : public TableWindow {
public:
    // Made by the window factory; the factory sets the device and the response callback
    // before create().
    explicit DeviceDlg611(QWidget* parent = nullptr);

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 4> headphone;  // routing, controls, sidetone mode, level
    std::array<DialogComboBox, 2> buttons;    // main, talkback
    std::array<DialogComboBox, 3> system;     // operating mode, output source, backlight
};

#pragma once

// DeviceDlg63xA: the window of the announcer's consoles 638A, 632A and 635A (template 209): one
// microphone strip (phantom power, gain slider with "+" and "–"), the headphone group (routing
// mode and sidetone) with the gain range and minimum level bound by setting id, the button and
// system groups, and the routing-modes help mark. The routing mode can take the sidetone away;
// a model with fewer than five system settings gets shorter lower boxes.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class ToolTip;

class DeviceDlg63xA : public TableWindow {
public:
    explicit DeviceDlg63xA(QWidget* parent = nullptr);

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 2> headphone;  // routing, sidetone
    std::array<DialogComboBox, 4> buttons;    // mic on/off, talkback 1 to 3
    std::array<DialogComboBox, 5> system;     // operating mode, backlight, relays, aux output
    DialogRadioGroup gainRange;
    DialogRadioGroup minimumLevel;
    ToolTip* helpToolTip = nullptr;  // owned by the window

protected:
    void bindMore() override;
    void afterStartUp() override;
};

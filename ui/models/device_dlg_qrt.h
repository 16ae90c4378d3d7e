#pragma once

// DeviceDlgQRT: the window of the audio interface QRT-01 (template 154): the headset
// microphone's gain as a slider, the sidetone level and gain range of the headphone output,
// the sidebar button, the LED intensity and the automatic subscription.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlgQRT : public TableWindow {
public:
    explicit DeviceDlgQRT(QWidget* parent = nullptr);

    static constexpr int kGainRangeId = 16;  // the headphone setting of the gain range

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 1> headphone;  // sidetone level
    std::array<DialogComboBox, 1> buttons;    // sidebar
    std::array<DialogComboBox, 1> system;     // LED intensity
    std::array<DialogComboBox, 1> specific;   // auto subscribe
    DialogRadioGroup gainRange;
};

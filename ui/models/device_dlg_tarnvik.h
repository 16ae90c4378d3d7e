#pragma once

// DeviceDlgTarnvik: the window of the Tarnvik audio interface "Solna" (template 172): the
// microphone input with phantom power and a gain slider, and the sources of the two tally
// outputs.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlgTarnvik : public TableWindow {
public:
    explicit DeviceDlgTarnvik(QWidget* parent = nullptr);

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 2> tally;  // output 1 and 2 sources
};

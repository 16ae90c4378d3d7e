#pragma once

// DeviceDlg863x: the window of the announcer consoles 8637, 8638 and 8635 (template 260),
// devices controlled through their HTTP interface: the microphone input with phantom power,
// limiter and a gain slider, and the device's primary and management addresses, each with a
// button that opens it in the web browser.

#include <array>

#include "ui/controls/dialog_text_boxes.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlg863x : public TableWindow {
public:
    explicit DeviceDlg863x(QWidget* parent = nullptr);

    DialogMicPreStrip strip;
    std::array<DialogStatusBox, 2> addresses;  // primary, management
};

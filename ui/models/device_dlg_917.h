#pragma once

// DeviceDlg917: the window of the stereo level control 917 (template 259): three choices of
// the device-specific list, the button routing of the input, the button dim and the mode of
// stereo pair B.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/models/table_window.h"

class DeviceDlg917 : public TableWindow {
public:
    explicit DeviceDlg917(QWidget* parent = nullptr);

    std::array<DialogComboBox, 3> specific;  // device-specific rows 0 to 2
};

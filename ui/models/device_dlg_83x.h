#pragma once

// The windows of the visual indicator unit 837 (DeviceDlg837, template 185) and the GPI
// interface 838 (DeviceDlg838, template 247). Their outputs follow the device's own logic or an
// on/off button in the window; while the device's logic drives an output its button is greyed
// and stored as off (as the device does), and the window's lamps show the outputs' status.

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_color_button.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/models/table_window.h"

class DeviceDlg837 : public TableWindow {
public:
    explicit DeviceDlg837(QWidget* parent = nullptr);

    // Control source, minimum on time, on intensity, on action, off intensity (rows 0 to 4).
    std::array<DialogComboBox, 5> config;
    std::array<DialogColorButton, 2> colors;  // on colour, off colour
    std::array<DialogCheckBox, 1> button;     // the indicator's on/off button (system row 0)
    DialogPicture lamp;                       // the indicator's status (status row 0)

private:
    int controlSource() const;
    void applyIndicatorRule();
    void onControlSourceChosen();
    void applyConfigRule();
};

class DeviceDlg838 : public TableWindow {
public:
    explicit DeviceDlg838(QWidget* parent = nullptr);

    // The button mode at which a GPI's push button drives it.
    static constexpr int kManualMode = 2;

    std::array<DialogComboBox, 2> modes;    // button modes of GPI 1 and 2 (button list)
    std::array<DialogCheckBox, 2> buttons;  // push buttons of GPI 1 and 2 (system list)
    std::array<DialogComboBox, 2> buses;    // sources of output buses 0 and 1
    std::array<DialogPicture, 2> lamps;     // GPI status (status rows 0 and 1)

private:
    void applyGpiRule();
    void onModeChosen();
};

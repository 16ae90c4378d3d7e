#pragma once

// DeviceDlg832: the sheet window of the GPO interface 832, with the pages "General" (template
// 253: each GPO's button mode and on/off button, the Dante transmitter sources and the GPO
// status lamps) and "GPO Settings" (template 254: each GPO's type), made with the window. A
// GPO's on/off button works only while its button mode is manual (value kManualMode).

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/table_page.h"

class DevicePage832Gen : public TablePage {
public:
    static constexpr int kManualMode = 2;

    DevicePage832Gen();

    std::array<DialogComboBox, 2> modes;    // button list
    std::array<DialogCheckBox, 2> buttons;  // system rows 2 and 3
    std::array<DialogComboBox, 2> buses;    // output-bus list r, row 0
    std::array<DialogPicture, 2> lamps;     // status list

private:
    // GPO n is manual while the button list's setting n holds kManualMode.
    std::array<bool, 2> manualOutputs() const;
    void applyRefreshInterlock();
};

class DevicePage832Gpo : public TablePage {
public:
    DevicePage832Gpo();

    std::array<DialogComboBox, 2> types;
};

class DeviceDlg832 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg832(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage832Gen* general;
    DevicePage832Gpo* gpo;
};

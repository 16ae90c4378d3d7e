#pragma once

// DeviceDlg878D: the sheet window of the audio interface 878D, with the pages "General"
// (template 199: nominal levels and the source of each output bus) and "GPO" (template 200:
// each GPO's source and its on/off button), made with the window. A GPO's button works only
// while the GPO is under manual control (source value 0); otherwise the page keeps it off.

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/table_page.h"

class DevicePage878DGen : public TablePage {
public:
    DevicePage878DGen();

    std::array<DialogComboBox, 2> levels;
    std::array<DialogComboBox, 4> buses;  // output-bus list r, row 0
};

class DevicePage878DGpo : public TablePage {
public:
    static constexpr int kManualSource = 0;
    // The system settings of the GPOs' sources.
    static constexpr int kSourceSettings[] = {21, 22};

    DevicePage878DGpo();

    // Below firmware 1.2 the reduced source options; always leaves the version step to the
    // window (2).
    PageAnswer versionFlags() override;

    std::array<DialogComboBox, 2> sources;
    std::array<DialogCheckBox, 2> buttons;

private:
    bool isManual(int gpo) {
        return sources[static_cast<std::size_t>(gpo)].loadInt() == kManualSource;
    }
    std::array<bool, 2> manualOutputs();
    // After a user change: each button enabled exactly while its GPO is manual.
    void applyButtonInterlock();
    // After a refresh: a GPO not under manual control is off (locally, nothing sent).
    void applyRefreshInterlock();
};

class DeviceDlg878D : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg878D(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage878DGen* general;
    DevicePage878DGpo* gpo;
};

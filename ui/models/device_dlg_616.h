#pragma once

// DeviceDlg616: the sheet window of the talent console 616 (frame template 171), with the
// pages "General" (template 179: the microphone strip with its gain slider and the headphone,
// talkback-button and system groups) and "Tally Outputs" (template 181: each tally output's
// source, the operating mode and the outputs' on/off buttons), made with the window.
//
// The General page also holds the device-specific switch that the Capabilities command shows
// as " Last-Mic-Lock-On Bypass"; that command is offered only to devices reporting
// "Device Specific 1". From firmware 1.1 on the device is asked for its capabilities.
// A tally output's button works only while the output is under manual control; otherwise the
// page keeps the output off.

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/strip_groups_page.h"
#include "ui/models/table_page.h"

class DevicePage616Gen : public StripGroupsPage {
public:
    static constexpr std::uint32_t kDeviceSpecific1 = 0x1;  // capability bit

    DevicePage616Gen();

    // From firmware 1.1: device-information command and item 5 after the version, asked now
    // (1); older: 0.
    PageAnswer versionFlags() override;
    // The Capabilities command follows "Device Specific 1"; the window's own step runs too (2).
    PageAnswer settingsReadFlags() override;
    // The capability check box with the device-specific switch.
    void showPageCapabilities() override;

    DialogCheckBox deviceSpecific;  // device-specific row 0; no window on the page
};

class DevicePage616Tally : public TablePage {
public:
    // Positions in `configuration`.
    static constexpr int kOutput1Source = 0;
    static constexpr int kOutput2Source = 1;
    static constexpr int kOperatingMode = 2;
    static constexpr int kManual = 0;  // the source and mode value of manual control

    DevicePage616Tally();

    std::array<DialogComboBox, 3> configuration;  // system rows 3 to 5
    std::array<DialogCheckBox, 2> buttons;        // system rows 6 and 7

private:
    // Output 1 is manual while its source is; output 2 while its source and the mode are.
    std::array<bool, 2> manualOutputs() const;
    // "Output 2 Source" works only while the operating mode is manual.
    void applySourceRule();
    void applyButtonInterlock();
    void applyRefreshInterlock();
};

class DeviceDlg616 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg616(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage616Gen* general;
    DevicePage616Tally* tally;
};

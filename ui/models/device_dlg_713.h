#pragma once

// DeviceDlg71x: the sheet window of the intercom station 713, with the pages "General"
// (template 107: microphone input, headset, speaker, system and Dante monitor outputs) and
// "Channel Specific" (template 148: eight channel columns of seven combo boxes), made with the
// window.
//
// The General page keeps the Dante aux input from being chosen as microphone source while
// "Dante Aux In as Mic In Source" is off, and moves the source off it when that switch goes
// off. Older firmware hides or narrows controls on both pages.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/channel_grid_page.h"
#include "ui/models/table_page.h"

class DevicePage71xSys : public TablePage {
public:
    static constexpr int kSourceSetting = 0;       // mic-pre setting of "Source"
    static constexpr int kAuxAllowedSetting = 28;  // mic-pre: the aux input may be the source
    static constexpr int kAuxSourceIndex = 2;      // the option index of the aux input
    static constexpr int kAuxSourceValue = 4;      // the value of the aux input

    DevicePage71xSys();

    PageAnswer versionFlags() override;

    std::array<DialogComboBox, 6> micPre;
    std::array<DialogComboBox, 2> headphone;
    std::array<DialogComboBox, 5> system;
    std::array<DialogComboBox, 8> deviceSpecific;
    // Whether the aux input interlock applies (off for good below firmware 2.0).
    bool auxSourceCheck = true;

private:
    HBSettingsList* micPreList() const;
    void onSourceChosen();
    // The aux input is no longer allowed while it is the source: the first source instead.
    void enforceAuxSource();
};

class DevicePage71xChan : public ChannelGridPage {
public:
    static constexpr int kButtonMode = 0;
    static constexpr int kHeadsetRouting = 1;
    static constexpr int kButtonFunction = 3;
    static constexpr int kListenMode = 5;
    static constexpr int kButtonFunctionFixed = 3;

    DevicePage71xChan();
    PageAnswer versionFlags() override;

protected:
    void onCellCommitted(int channel, int column) override;
    void afterChannelRefresh(int channel) override;

private:
    void applyButtonModeRule(int channel);
};

class DeviceDlg71x : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg71x(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage71xSys* general;
    DevicePage71xChan* channels;
};

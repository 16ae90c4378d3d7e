#pragma once

// DeviceDlg8448: the sheet window of the intercom station 8448, with the pages "General"
// (template 187: the microphone strip and the headphone, button and system groups) and
// "Channel Specific" (template 186: four channel columns of four combo boxes), made with the
// window. Firmware below 2.0 offers two "Button Function" options.

#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/channel_grid_page.h"
#include "ui/models/strip_groups_page.h"

class DevicePage8448Gen : public StripGroupsPage {
public:
    DevicePage8448Gen();
};

class DevicePage8448Chan : public ChannelGridPage {
public:
    static constexpr int kButtonFunction = 1;

    DevicePage8448Chan();
    // Below firmware 2.0 the reduced "Button Function" options; always leaves the version step
    // to the window (2).
    PageAnswer versionFlags() override;
};

class DeviceDlg8448 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg8448(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage8448Gen* general;
    DevicePage8448Chan* channels;
};

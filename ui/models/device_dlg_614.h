#pragma once

// DeviceDlg614: the sheet window of the interpreter's console 614, with the pages "General"
// (template 190: the microphone strip and the headphone, button and system groups) and
// "Interpret" (template 192: two channel columns of six combo boxes), made with the window.

#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/channel_grid_page.h"
#include "ui/models/strip_groups_page.h"

class DevicePage614Gen : public StripGroupsPage {
public:
    DevicePage614Gen();
    // The standard capability box of the window.
    void showPageCapabilities() override;
};

class DevicePage614Chan : public ChannelGridPage {
public:
    DevicePage614Chan();
};

class DeviceDlg614 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg614(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage614Gen* general;
    DevicePage614Chan* channels;
};

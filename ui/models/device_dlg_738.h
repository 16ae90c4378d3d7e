#pragma once

// The sheet windows of the talk stations, two pages each ("General", "Channel Specific"):
// - DeviceDlg738 (model 738): pages on templates 182 and 184, made with the window.
// - DeviceDlg738A (models 737A and 738A): pages made when the window initialises, since the
//   channel page's template depends on the model: 184 (four channels) for a 738A, 231 (two
//   channels) otherwise; the General page on template 213.
// The sheet owns the pages (they are its child windows) and frees them with the window.

#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/device_page_738.h"

class DeviceDlg738 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg738(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage738Gen* general;
    DevicePage738Chan* channels;
};

class DeviceDlg738A : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg738A(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Null until the window initialised with a device.
    DevicePage738Gen* general = nullptr;
    DevicePage738Chan* channels = nullptr;
};

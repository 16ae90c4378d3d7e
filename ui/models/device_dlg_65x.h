#pragma once

// DeviceDlg65x: the sheet window of the announcer's consoles 657, 658 and 655, with the pages
// "General" and "Talkback Channels", made when the window initialises on the templates of the
// model's input-channel count (2, 4 or 6). The sheet owns the pages and frees them with the
// window.

#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/device_page_65x.h"

class DeviceDlg65x : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg65x(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Null until the window initialised with a device of a known input count.
    DevicePage65xGen* general = nullptr;
    DevicePage65xChan* channels = nullptr;
};

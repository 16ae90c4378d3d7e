#pragma once

// What every sheet device window does the same way once its pages are in the sheet: the
// sheet and device-window set-up, then the settings into every page.

#include "ui/devicebase/device_base_sheet_dlg.h"

inline void finishSheetWindow(DeviceBaseSheetDlg& window) {
    window.DeviceBaseSheetDlg::OnInitDialog();
    window.updateData(false);
}

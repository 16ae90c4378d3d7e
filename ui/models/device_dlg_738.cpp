#include "ui/models/device_dlg_738.h"

#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "res/dialogs/device_sheet_frame_dialog.h"

namespace {

// The end of every sheet window's initialisation once its pages are in the sheet: the sheet
// and device-window set-up, then the settings into every page.
void finishSheet(DeviceBaseSheetDlg& window) {
    window.DeviceBaseSheetDlg::OnInitDialog();
    window.updateData(false);
}

}  // namespace

DeviceDlg738::DeviceDlg738(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage738Gen(kDevice738GeneralTemplate)),
      channels(new DevicePage738Chan(kDevice738ChannelTemplate)) {
    addPage(general);
    addPage(channels);
}

bool DeviceDlg738::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheet(*this);
    return true;
}

DeviceDlg738A::DeviceDlg738A(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent) {}

bool DeviceDlg738A::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    general = new DevicePage738Gen(kDevice738AGeneralTemplate);
    channels = new DevicePage738Chan(device->isModel(L"738A") ? kDevice738ChannelTemplate
                                                              : kDevice737AChannelTemplate);
    addPage(general);
    addPage(channels);
    finishSheet(*this);
    return true;
}

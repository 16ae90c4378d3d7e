/*
 * Builds two sheet windows, each with a general and a channel page. One creates and adds its pages
 * in the constructor, while the other waits for OnInitDialog, because its channel template depends
 * on the device's model. In both, finishSheetWindow runs last, after the pages were added, and is
 * skipped when no device is set.
 */
#include "ui/models/device_dlg_738.h"

#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/models/sheet_window.h"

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
    finishSheetWindow(*this);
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
    finishSheetWindow(*this);
    return true;
}

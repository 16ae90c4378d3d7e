/*
 * Picks the page templates by the device's input-channel count, which is why the pages are made in
 * OnInitDialog and not in the constructor.
 */
#include "ui/models/device_dlg_65x.h"

#include "res/dialogs/device_65x_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/models/sheet_window.h"

DeviceDlg65x::DeviceDlg65x(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(kDevice65xFrameTemplate), parent) {}

bool DeviceDlg65x::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    const int inputs = device->getInputChannelCount();
    // No catalogue model has another input count; such a window stays without pages.
    if (device65xGeneralTemplate(inputs) >= 0) {
        general = new DevicePage65xGen(device65xGeneralTemplate(inputs));
        channels = new DevicePage65xChan(device65xChannelTemplate(inputs));
        addPage(general);
        addPage(channels);
    }
    // Runs for an unknown input count too: the frame is finished, and both page pointers stay
    // null.
    finishSheetWindow(*this);
    return true;
}

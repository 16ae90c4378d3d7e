#include "ui/models/device_dlg_chan_strip.h"

#include <algorithm>

#include "comm/device_request.h"
#include "comm/vendor_message_ids.h"
#include "ui/models/eight_strip_window.h"
#include "ui/models/flat_window.h"

DeviceDlgChanStrip::DeviceDlgChanStrip(QWidget* parent)
    : TableWindow(registerDeviceViewDialog(), parent) {
    for (int k = 0; k < k8StripCount; ++k) {
        routeEightStrip(*this, strips8[static_cast<std::size_t>(k)], k, false);
    }
    table.unit(eightStripUnit(strips8, kStripLayout, false, attached_));
}

// The window ends at the last strip shown.
void DeviceDlgChanStrip::afterStartUp() {
    for (int k = attached_; k < k8StripCount; ++k) {
        hideEightStrip(*this, k);
    }
    if (attached_ > 0 && attached_ < k8StripCount) {
        setWindowSize(widthToRightOf(item(k8StripGroup), item(k8StripGroup + attached_ - 1)), -1);
    }
}

// A legacy device answers only the per-channel messages: ask each channel for its state, then
// switch the device's events on. Any other device sends all its settings at once.
void DeviceDlgChanStrip::refreshDevice() {
    if (device == nullptr || !device->legacyMicPre || device->isModel(L"8553")) {
        DeviceBaseDlg::refreshDevice();
        return;
    }
    for (int channel = 0; channel < device->getMicPreChannelCount(); ++channel) {
        if (const MicPreStatus* snapshot = device->getMicPreSnapshot(channel)) {
            sendCommand(GetChannelInfoId, channelInfoData(*snapshot), true);
        }
    }
    enableNotifications(true);
}

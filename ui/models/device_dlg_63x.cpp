/*
 * Shows one microphone strip and a gain range that only newer firmware has. The window starts up
 * as if the range were there; onVersionInfo takes it away for older firmware. The flag
 * gainRangeShown then steers both the window's width and the way refreshDevice reads the device.
 */
#include "ui/models/device_dlg_63x.h"

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_63x_dialog.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int k63xStripLayout = kStripGainSlider | kStripPowerCheck | kStripFilterCheck;
constexpr FirmwareVersion kGainRangeFirmware{2, 2, 0};
constexpr int kMicChannel = 0;

MicPreStripIds strip63xIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k63xPhantom;
    ids.switches[DialogMicPreStrip::Filter] = k63xFilter;
    ids.gain = k63xGainSlider;
    ids.gainText = k63xGainText;
    ids.gainUp = k63xGainUp;
    ids.gainDown = k63xGainDown;
    return ids;
}

}  // namespace

DeviceDlg63x::DeviceDlg63x(QWidget* parent) : TableWindow(registerDevice63xDialog(), parent) {
    table.strip(strip, strip63xIds(), k63xStripLayout, {.channel = kMicChannel});
    table.radios(gainRange, SettingsListType::Headphone, kGainRangeSettingId, k63xGainRange,
                 k63xGainRangeLabel, k63xHeadphoneGroup);
}

void DeviceDlg63x::bindMore() {
    gainRangeShown = true;
}

void DeviceDlg63x::afterStartUp() {
    fitWidth();
}

// Firmware with the gain range reads every setting; older firmware knows only the microphone
// channel's information, and events.
void DeviceDlg63x::refreshDevice() {
    if (gainRangeShown) {
        DeviceBaseDlg::refreshDevice();
        return;
    }
    // Without a snapshot the request falls back to channel 0. The channel number travels as a
    // single byte.
    const MicPreStatus* snapshot = device->getMicPreSnapshot(kMicChannel);
    const auto channel =
        static_cast<std::uint8_t>(snapshot != nullptr ? snapshot->channel.load() : kMicChannel);
    sendCommand(GetChannelInfoId, {channel}, true);
    // This path bypasses the base class's refresh, so it has to turn on the events itself.
    enableNotifications(true);
}

bool DeviceDlg63x::onVersionInfo() {
    // Version 2.1 loses the range, 2.2.0 itself keeps it. The flag is cleared before fitWidth,
    // which reads it.
    if (device->getFirmwareVersion().version < kGainRangeFirmware) {
        gainRangeShown = false;
        gainRange.setState(ControlState::Hidden);
        fitWidth();
    }
    return false;
}

// The window ends at the right of the headphone box, or of the strip without the gain range.
void DeviceDlg63x::fitWidth() {
    // This local widget hides the member of the same name. Without the gain range both arguments
    // are the strip's box, so its own right edge sets the width.
    QWidget* strip = item(k63xMicGroup);
    setWindowSize(widthToRightOf(strip, gainRangeShown ? item(k63xHeadphoneGroup) : strip), -1);
}

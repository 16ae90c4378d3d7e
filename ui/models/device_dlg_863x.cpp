/*
 * Declares one unmetered microphone strip and two address boxes to the table and gives each
 * address its open button. The primary button goes through openSt2110Interface, while the other
 * reads the management address from the device's stored info at the moment of the click.
 */
#include "ui/models/device_dlg_863x.h"

#include "res/dialogs/device_863x_dialog.h"
#include "settings/device_info_settings.h"

namespace {

constexpr int kStripLayout = kStripGainSlider | kStripPowerCheck | kStripLimiterCheck;

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    // Of the strip's switches only power and limiter get ids here, matching the two checks in
    // kStripLayout.
    ids.switches[DialogMicPreStrip::Power] = k863xPhantom;
    ids.switches[DialogMicPreStrip::Limiter] = k863xLimiter;
    ids.gain = k863xGainSlider;
    ids.sliderMaximum = k863xSliderMarks[0];
    ids.sliderMinimum = k863xSliderMarks[1];
    ids.gainText = k863xGainText;
    ids.gainUp = k863xGainUp;
    ids.gainDown = k863xGainDown;
    return ids;
}

}  // namespace

DeviceDlg863x::DeviceDlg863x(QWidget* parent) : TableWindow(registerDevice863xDialog(), parent) {
    table.strip(strip, stripIds(), kStripLayout, {.metered = false});
    table.group(std::span(addresses), SettingsListType::DeviceInfo, k863xAddresses,
                k863xAddressLabels, k863xNetworkGroup, {.firstRow = DeviceInfoNetworkIpAddress});
    setCommandHandler(k863xOpenPrimary, [this] { openSt2110Interface(); });
    // Opened whatever the text holds; openInBrowser leaves an empty address alone.
    setCommandHandler(k863xOpenManagement, [this] {
        // The button can be pressed in a window without a device, which has no list to read.
        if (device == nullptr) return;
        openInBrowser(device->deviceInfoList->getStoredText(DeviceInfoNetworkMgmtIpAddress), L"");
    });
}

#include "ui/models/device_dlg_863x.h"

#include "res/dialogs/device_863x_dialog.h"
#include "settings/device_info_settings.h"
#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripLayout = kStripGainSlider | kStripPowerCheck | kStripLimiterCheck;

MicPreStripIds stripIds() {
    MicPreStripIds ids;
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

DeviceDlg863x::DeviceDlg863x(QWidget* parent) : DeviceBaseDlg(registerDevice863xDialog(), parent) {
    routeStripParts(*this, strip, stripIds(), kStripLayout);
    setCommandHandler(k863xOpenPrimary, [this] { openSt2110Interface(); });
    // Opened whatever the text holds; openInBrowser leaves an empty address alone.
    setCommandHandler(k863xOpenManagement, [this] {
        if (device == nullptr) return;
        openInBrowser(device->deviceInfoList->getStoredText(DeviceInfoNetworkMgmtIpAddress), L"");
    });
}

void DeviceDlg863x::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    exchangeControlGroup(exchange, addresses, k863xAddresses, k863xAddressLabels,
                         k863xNetworkGroup);
}

bool DeviceDlg863x::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    attachStrip(strip, this, device, 0, 0, kStripLayout);
    bindControlArray(this, device, std::span(addresses), SettingsListType::DeviceInfo, {},
                     DeviceInfoNetworkIpAddress);
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg863x::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (category == SettingsListType::MicPre && key.channel == 0) {
        strip.refresh();
    } else if (category == SettingsListType::DeviceInfo) {
        // Both boxes, whatever the list's count.
        for (DialogStatusBox& box : addresses) {
            box.refreshFromSetting();
        }
    }
    setRefreshPending();
}

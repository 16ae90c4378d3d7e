/*
 * Runs up to eight preamp strips whose mute boxes and meters appear in stages. The constructor
 * registers the strips, their scales and the meter refresh with the table. After start-up the
 * spare strips, the mute boxes and the meters are hidden; once the settings are read, each
 * capability found reveals its controls. metersShown_ carries the meter result to the refresh
 * callback.
 */
#include "ui/models/device_dlg_85xx.h"

#include <algorithm>

#include "models/device_option.h"
#include "settings/device_info_settings.h"
#include "ui/devicewindow/meter_state.h"
#include "ui/models/eight_strip_window.h"
#include "ui/models/flat_window.h"

namespace {

constexpr FirmwareVersion kDeviceInfoFirmware{2, 0, 0};  // from here the 8553 reports capabilities

}  // namespace

DeviceDlg85xx::DeviceDlg85xx(QWidget* parent) : TableWindow(registerDevice85xxDialog(), parent) {
    for (int k = 0; k < k8StripCount; ++k) {
        routeEightStrip(*this, strips8[static_cast<std::size_t>(k)], k, true);
    }
    // The unit receives attached_, which no method of this class assigns; afterStartUp hides the
    // strips from that index on.
    table.unit(eightStripUnit(strips8, kStripLayout, true, attached_, this, k85xxMeter));
    table.unit({[this](DataExchange& exchange) {
                    for (std::size_t k = 0; k < strips8.size(); ++k) {
                        strips8[k].meter.exchangeParts(
                            exchange, IDC_STATIC, IDC_STATIC,
                            {k85xxScaleTop[k], k85xxScaleMiddle[k], k85xxScaleBottom[k]});
                    }
                },
                {},
                [this](SettingsListType category, const SettingsKey&) {
                    // Only once the device is known to meter: the switch's refresh would show
                    // the hidden meters of a device that cannot.
                    if (category == SettingsListType::System && hasModelOption(OptionAudioMeter) &&
                        metersShown_) {
                        readMeterState();
                        updateMeterStrips();
                    }
                }});
}

void DeviceDlg85xx::bindMore() {
    meterCheckBox().attachWithCaptionMode(this, device, SettingsListType::System, 0, kMeterSwitchId,
                                          ControlState::Enabled);
    updateMeterStrips();
}

// Strips past the channel count hide; mute and meters wait for the capabilities.
void DeviceDlg85xx::afterStartUp() {
    // With five strips attached, indexes 5, 6 and 7 are hidden.
    for (int k = attached_; k < k8StripCount; ++k) {
        hideEightStrip(*this, k);
    }
    for (DialogMicPreStrip* strip : strips()) {
        strip->switches[DialogMicPreStrip::Attenuation].check.setState(ControlState::Hidden);
    }
    layoutMeters(false);
}

// The 8613A asks as every device does; an 8553 reports its capabilities from firmware 2.0 on.
bool DeviceDlg85xx::onVersionInfo() {
    // A null device also takes the base path, so the version check below has a device to read.
    if (device == nullptr || device->isModel(L"8613A")) return DeviceBaseDlg::onVersionInfo();
    // Firmware 1.9 returns false and requests nothing; 2.0.0 itself passes, because the comparison
    // is strict.
    if (device->getFirmwareVersion().version < kDeviceInfoFirmware) return false;
    requestDeviceInfo(DeviceInfoCapabilities);
    return true;
}

void DeviceDlg85xx::onSettingsRead() {
    DeviceBaseDlg::onSettingsRead();
    if (hasCapability(kCapabilityMute)) {
        for (DialogMicPreStrip* strip : strips()) {
            strip->switches[DialogMicPreStrip::Attenuation].check.setState(ControlState::Enabled);
        }
    }
    if (hasCapability(kCapabilityLevelMeter)) layoutMeters(true);
    setRefreshPending();
}

void DeviceDlg85xx::layoutMeters(bool capable) {
    metersShown_ = capable;
    if (!capable) {
        // The meter switch is cleared as well, so a device that cannot meter does not keep it on.
        setMeterOn(0);
        meterState.store(MeterStateNotCapable);
    } else {
        // A capable device starts from the switch: any nonzero meterOn() gives the on state.
        meterState.store(meterOn() != 0 ? MeterStateOn : MeterStateOff);
    }
    for (DialogMicPreStrip* strip : strips()) {
        strip->gainSlider.alignTo(strip->gainSlider.controlWindow(),
                                  capable ? kAlignRightHalf : kAlignHCenter);
        strip->meter.setState(capable ? ControlState::Enabled : ControlState::Hidden);
        if (QWidget* unit = item(k85xxScaleUnit[strip->channel()])) unit->setVisible(capable);
    }
}

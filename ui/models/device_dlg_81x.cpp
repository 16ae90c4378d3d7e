/*
 * Describes one strip and three setting groups for ComboGroupWindow and adapts them to a beltpack
 * that does not meter. The constructor registers the sidetone rule, bindMore binds the meter
 * switch, and afterStartUp hides the meter and centres the gain controls. onVersionInfo picks the
 * talkback options by firmware and decides whether capabilities are requested. Both it and
 * onSettingsRead can mark a refresh as pending.
 */
#include "ui/models/device_dlg_81x.h"

#include "models/device_option.h"
#include "models/firmware_options.h"
#include "res/dialogs/device_81x_dialog.h"
#include "settings/device_info_settings.h"
#include "ui/controls/control_binding.h"
#include "ui/devicewindow/meter_state.h"
#include "ui/models/flat_window.h"

namespace {

// These two are positions in the groups list of spec81x, so reordering that list means changing
// them as well.
constexpr std::size_t k81xHeadphoneCombos = 0;
constexpr std::size_t k81xButtonCombos = 1;
// This and the sidetone level are positions inside the headphone group's combos, counted from 0.
constexpr std::size_t k81xControls = 1;  // "Controls (A/B)" in the headphone group
constexpr std::size_t k81xSidetoneLevel = 3;

constexpr int k81xMeterSwitchRow = 1;  // the meter switch box (no window): system row 1
constexpr int k81xTemplateCaption = 0;

// Firmware below 2.0 knows the older talkback actions; from 2.4 it reports its capabilities.
constexpr FirmwareVersion kTalkbackOptionsFirmware{2, 0, 0};
constexpr FirmwareVersion kCapabilitiesFirmware{2, 4, 0};
constexpr int kTalkbackSwap = 1;
constexpr int k81xOlderOptions = 1;

ComboWindowSpec spec81x() {
    ComboWindowSpec spec;
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k81xPhantom, k81xGainRadios);
    // radioStripIds is given only the power and gain ids, so the filter and meter ids are added
    // afterwards.
    spec.stripIds.switches[DialogMicPreStrip::Filter] = k81xFilter;
    spec.stripIds.meter = k81xMeter;
    spec.groups = {
        {SettingsListType::Headphone, k81xHeadphone, k81xHeadphoneLabels, k81xHeadphoneGroup},
        {SettingsListType::Buttons, k81xButtons, k81xButtonLabels, k81xButtonGroup},
        {SettingsListType::System, k81xSystem, k81xSystemLabels, k81xSystemGroup},
    };
    return spec;
}

}  // namespace

DeviceDlg81x::DeviceDlg81x(QWidget* parent)
    : ComboGroupWindow(registerDevice81xDialog(), spec81x(), parent) {
    table.rule(SettingsListType::Headphone, [this] { applySidetoneRule(); },
               {k81xHeadphone[k81xControls]});
}

void DeviceDlg81x::doDataExchange(DataExchange& exchange) {
    ComboGroupWindow::doDataExchange(exchange);
    // The strip's frame is the gain buttons' unit window: they are centred in it.
    strip.gainRadio.exchangeLabel(exchange, IDC_STATIC, k81xMicGroup);
    strip.meter.exchangeLabel(exchange, k81xMeterUnit);
    strip.meter.exchangeParts(exchange, IDC_STATIC, IDC_STATIC,
                              {k81xMeterScale[0], k81xMeterScale[1], k81xMeterScale[2]});
}

void DeviceDlg81x::bindMore() {
    bindControlArrayWithMode(this, device, std::span(&meterCheckBox(), 1), SettingsListType::System,
                             k81xTemplateCaption, {}, k81xMeterSwitchRow);
    updateMeterStrips();
}

// The beltpack cannot meter: the meter stays hidden and the gain buttons with their label
// move to the middle of the strip's frame.
void DeviceDlg81x::afterStartUp() {
    setMeterOn(0);
    meterState.store(MeterStateNotCapable);
    for (DialogMicPreStrip* metered : strips()) {
        metered->meter.setState(ControlState::Hidden);
    }
    for (const int id : spec_.stripIds.gainRadios) {
        strip.gainRadio.alignTo(item(id), kAlignHCenter);
    }
    strip.gainRadio.alignTo(item(k81xGainLabel), kAlignHCenter);
}

// Firmware 1.9 gets the older talkback options and returns false; 2.0 up to just below 2.4 changes
// nothing and returns false; 2.4 and later requests capabilities and returns true.
bool DeviceDlg81x::onVersionInfo() {
    const FirmwareVersion version = device->getFirmwareVersion().version;
    if (version < kTalkbackOptionsFirmware) {
        applyFirmwareOptions(*device, kTalkbackSwap, k81xOlderOptions);
        // The talkback combo reloads its options only after applyFirmwareOptions has run, or it
        // would not pick up the older set.
        group(k81xButtonCombos)[0].reloadOptions();
        setRefreshPending();
    }
    if (version < kCapabilitiesFirmware) return false;
    // fetch_or adds the two bits and keeps the options already set; this is done before the
    // request goes out.
    device->options.fetch_or(OptionDeviceInfoCommand | OptionAskCapabilities);
    requestDeviceInfo(DeviceInfoCapabilities);
    return true;
}

void DeviceDlg81x::onSettingsRead() {
    DeviceBaseDlg::onSettingsRead();
    setRefreshPending();
}

// The controls combo decides and the level combo follows, so the order of the two arguments
// matters.
void DeviceDlg81x::applySidetoneRule() {
    std::span<DialogComboBox> headphone = group(k81xHeadphoneCombos);
    applyFixedSidetoneRule(headphone[k81xControls], headphone[k81xSidetoneLevel]);
}

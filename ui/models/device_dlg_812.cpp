/*
 * Describes two microphone strips and three setting groups for ComboGroupWindow, then adds
 * metering for the main strip. bindMore stores the off state and binds the two extra system check
 * boxes before the meter strips are first updated. After that, limiter changes and mic-pre reports
 * refresh the strip's meter states, while system reports read the meter state again.
 */
#include "ui/models/device_dlg_812.h"

#include "res/dialogs/device_812_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicebase/strip_meters.h"
#include "ui/devicewindow/meter_state.h"

namespace {

// The system rows of the meter switch and of the second base check box; neither has a window.
constexpr int kMeterSwitchRow = 1;
constexpr int kSecondSwitchRow = 2;
constexpr int kTemplateCaption = 0;

MicPreStripIds mainMicIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k812Phantom;
    ids.switches[DialogMicPreStrip::Limiter] = k812Limiter;
    ids.gain = k812GainSlider;
    ids.gainText = k812GainText;
    ids.gainUp = k812GainUp;
    ids.gainDown = k812GainDown;
    ids.meter = k812Meter;
    ids.lamp = k812LimiterLamp;
    ids.lampLabel = k812LimiterLampLabel;
    return ids;
}

ComboWindowSpec spec812() {
    ComboWindowSpec spec;
    // These flags name the slider, power and limiter, the parts for which mainMicIds supplies ids;
    // a new part needs both.
    spec.stripFlags = kStripGainSlider | kStripPowerCheck | kStripLimiterCheck;
    spec.stripIds = mainMicIds();
    spec.secondStripFlags = kStripGainRadio | kStripPowerCheck;
    spec.secondStripIds = radioStripIds(k812ElectretPower, k812GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k812Headphone, k812HeadphoneLabels, k812HeadphoneGroup},
        {SettingsListType::Buttons, k812Buttons, k812ButtonLabels, k812ButtonGroup},
        {SettingsListType::System, k812System, k812SystemLabels, k812SystemGroup},
    };
    return spec;
}

}  // namespace

DeviceDlg812::DeviceDlg812(QWidget* parent)
    : ComboGroupWindow(registerDevice812Dialog(), spec812(), parent) {
    // The commit comes first, so the meter states are refreshed after the limiter change and not
    // before it.
    setCommandHandler(k812Limiter, [this] {
        strip.switches[DialogMicPreStrip::Limiter].check.commitUserChange();
        updateStripMeterStates();
    });
}

void DeviceDlg812::doDataExchange(DataExchange& exchange) {
    ComboGroupWindow::doDataExchange(exchange);
    strip.meter.exchangeLabel(exchange, k812MeterUnit);
    strip.meter.exchangeParts(exchange, IDC_STATIC, IDC_STATIC,
                              {k812MeterScale[0], k812MeterScale[1], k812MeterScale[2]});
}

// Metering starts off; the main microphone's strip alone is metered, with its limiter lamp.
void DeviceDlg812::bindMore() {
    meterState.store(MeterStateOff);
    // The binding call takes a span, so the single check box is passed as an array of one,
    // starting at the given system row.
    bindControlArrayWithMode(this, device, std::span(&meterCheckBox(), 1), SettingsListType::System,
                             kTemplateCaption, {}, kMeterSwitchRow);
    bindControlArrayWithMode(this, device, std::span(&secondCheckBox(), 1),
                             SettingsListType::System, kTemplateCaption, {}, kSecondSwitchRow);
    setStrips({&strip});
    device->displayFlags.fetch_or(kDisplayLimiterLamps);
    updateMeterStrips();
}

// The base class handles the report first. For a system report the meter state is read before the
// strips are updated, since the meter switch may be what changed.
void DeviceDlg812::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    ComboGroupWindow::onCategoryChanged(category, key);
    if (category == SettingsListType::MicPre) {
        updateStripMeterStates();
    } else if (category == SettingsListType::System) {
        readMeterState();
        updateMeterStrips();
    }
}

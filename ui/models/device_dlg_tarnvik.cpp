#include "ui/models/device_dlg_tarnvik.h"

#include "res/dialogs/device_tarnvik_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripLayout = kStripGainSlider | kStripPowerCheck;

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = kTarnvikPhantom;
    ids.gain = kTarnvikGainSlider;
    ids.gainText = kTarnvikGainText;
    ids.gainUp = kTarnvikGainUp;
    ids.gainDown = kTarnvikGainDown;
    return ids;
}

}  // namespace

DeviceDlgTarnvik::DeviceDlgTarnvik(QWidget* parent)
    : DeviceBaseDlg(registerDeviceTarnvikDialog(), parent) {
    setCommandHandler(kTarnvikPhantom, [this] {
        strip.switches[DialogMicPreStrip::Power].check.commitUserChange();
    });
    setCommandHandler(kTarnvikGainUp, [this] { strip.gainStepUp(); });
    setCommandHandler(kTarnvikGainDown, [this] { strip.gainStepDown(); });
    setScrollHandler(kTarnvikGainSlider,
                     [this](int code, int position) { strip.onSliderScroll(code, position); });
    commitOnNotify(*this, std::span(tally), kTarnvikTally, ControlNotify::SelectionChanged);
}

void DeviceDlgTarnvik::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    exchangeControlGroup(exchange, tally, kTarnvikTally, kTarnvikTallyLabels, kTarnvikTallyGroup);
}

bool DeviceDlgTarnvik::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    attachStrip(strip, this, device, 0, 0, kStripLayout);
    bindControlArray(this, device, std::span(tally), SettingsListType::System, {});
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlgTarnvik::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (category == SettingsListType::MicPre && key.channel == 0) {
        strip.refresh();
    } else if (category == SettingsListType::System) {
        refreshControlGroup(std::span(tally), *device, category);
    }
    setRefreshPending();
}

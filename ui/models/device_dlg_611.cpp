#include "ui/models/device_dlg_611.h"

#include "res/dialogs/device_611_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripLayout = kStripGainRadio | kStripPowerCheck;
constexpr int kSidetoneLevel = 3;  // position of "Fixed Sidetone Level" in its group

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k611Phantom;
    std::copy(std::begin(k611GainRadios), std::end(k611GainRadios), ids.gainRadios.begin());
    return ids;
}

}  // namespace

DeviceDlg611::DeviceDlg611(QWidget* parent) : DeviceBaseDlg(registerDevice611Dialog(), parent) {
    routeStripParts(*this, strip, stripIds(), kStripLayout);
    commitOnNotify(*this, std::span(headphone), k611Headphone, ControlNotify::SelectionChanged);
    setCommandHandler(k611Headphone[1], ControlNotify::SelectionChanged, [this] {
        headphone[1].commitUserChange();
        applySidetoneRule();
    });
    commitOnNotify(*this, std::span(buttons), k611Buttons, ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(system), k611System, ControlNotify::SelectionChanged);
}

void DeviceDlg611::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    exchangeControlGroup(exchange, headphone, k611Headphone, k611HeadphoneLabels,
                         k611HeadphoneGroup);
    exchangeControlGroup(exchange, buttons, k611Buttons, k611ButtonLabels, k611ButtonGroup);
    exchangeControlGroup(exchange, system, k611System, k611SystemLabels, k611SystemGroup);
}

bool DeviceDlg611::OnInitDialog() {
    Dialog::OnInitDialog();  // the first exchange binds the template's controls
    if (device == nullptr) return true;
    if (attachStrip(strip, this, device, 0, 0, kStripLayout)) {
        setStrips({&strip});
    }
    bindControlArray(this, device, std::span(headphone), SettingsListType::Headphone, {});
    bindControlArray(this, device, std::span(buttons), SettingsListType::Buttons, {});
    bindControlArray(this, device, std::span(system), SettingsListType::System, {});
    applySidetoneRule();
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg611::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    switch (category) {
        case SettingsListType::MicPre:
            if (key.channel == 0) strip.refresh();
            break;
        case SettingsListType::Headphone:
            refreshControlGroup(std::span(headphone), *device, category);
            applySidetoneRule();
            break;
        case SettingsListType::Buttons:
            refreshControlGroup(std::span(buttons), *device, category);
            break;
        case SettingsListType::System:
            refreshControlGroup(std::span(system), *device, category);
            break;
        default:
            break;
    }
    setRefreshPending();
}

void DeviceDlg611::applySidetoneRule() {
    applyFixedSidetoneRule(headphone[1], headphone[kSidetoneLevel]);
}

#include "ui/models/device_dlg_qrt.h"

#include "res/dialogs/device_qrt_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

namespace {

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.gain = kQrtGainSlider;
    ids.gainText = kQrtGainText;
    ids.gainUp = kQrtGainUp;
    ids.gainDown = kQrtGainDown;
    return ids;
}

}  // namespace

DeviceDlgQRT::DeviceDlgQRT(QWidget* parent) : DeviceBaseDlg(registerDeviceQrtDialog(), parent) {
    setCommandHandler(kQrtGainUp, [this] { strip.gainStepUp(); });
    setCommandHandler(kQrtGainDown, [this] { strip.gainStepDown(); });
    setScrollHandler(kQrtGainSlider,
                     [this](int code, int position) { strip.onSliderScroll(code, position); });
    constexpr auto selection = ControlNotify::SelectionChanged;
    commitOnNotify(*this, std::span(headphone), std::span(&kQrtSidetoneLevel, 1), selection);
    commitOnNotify(*this, std::span(buttons), std::span(&kQrtSidebar, 1), selection);
    commitOnNotify(*this, std::span(system), std::span(&kQrtLedIntensity, 1), selection);
    commitOnNotify(*this, std::span(specific), std::span(&kQrtAutoSubscribe, 1), selection);
    for (const int radio : kQrtGainRange) {
        setCommandHandler(radio, [this] { gainRange.commitUserChange(); });
    }
}

void DeviceDlgQRT::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    headphone[0].exchange(exchange, kQrtSidetoneLevel);
    headphone[0].exchangeLabel(exchange, kQrtSidetoneLevelLabel, kQrtHeadphoneGroup);
    gainRange.exchangeButtons(exchange, kQrtGainRange);
    gainRange.exchangeLabel(exchange, IDC_STATIC, kQrtGainRangeGroup);
    buttons[0].exchange(exchange, kQrtSidebar);
    buttons[0].exchangeLabel(exchange, kQrtSidebarLabel, kQrtButtonGroup);
    system[0].exchange(exchange, kQrtLedIntensity);
    system[0].exchangeLabel(exchange, kQrtLedIntensityLabel, kQrtSystemGroup);
    specific[0].exchange(exchange, kQrtAutoSubscribe);
    specific[0].exchangeLabel(exchange, kQrtAutoSubscribeLabel);
}

bool DeviceDlgQRT::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    attachStrip(strip, this, device, 0, 0, kStripGainSlider);
    bindControlArray(this, device, std::span(headphone), SettingsListType::Headphone, {});
    gainRange.attach(this, device, SettingsListType::Headphone, kGainRangeId,
                     ControlState::Enabled);
    bindControlArray(this, device, std::span(buttons), SettingsListType::Buttons, {});
    bindControlArray(this, device, std::span(system), SettingsListType::System, {});
    bindControlArray(this, device, std::span(specific), SettingsListType::DeviceSpecific, {});
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlgQRT::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    switch (category) {
        case SettingsListType::MicPre:
            if (key.channel == 0) strip.refresh();
            break;
        case SettingsListType::Headphone:
            refreshControlGroup(std::span(headphone), *device, category);
            gainRange.refreshFromSetting();
            break;
        case SettingsListType::Buttons:
            refreshControlGroup(std::span(buttons), *device, category);
            break;
        case SettingsListType::System:
            refreshControlGroup(std::span(system), *device, category);
            break;
        case SettingsListType::DeviceSpecific:
            refreshControlGroup(std::span(specific), *device, category);
            break;
        default:
            break;
    }
    setRefreshPending();
}

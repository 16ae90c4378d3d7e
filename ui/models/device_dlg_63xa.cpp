#include "ui/models/device_dlg_63xa.h"

#include "res/dialogs/device_63xa_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripLayout = kStripGainSlider | kStripPowerCheck;
constexpr std::size_t kRouting = 0;
constexpr std::size_t kSidetone = 1;
constexpr std::size_t kLastRelayRow = 3;  // "Relay Ouput 2": the lower boxes end below it

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k63xAPhantom;
    ids.gain = k63xAGainSlider;
    ids.gainText = k63xAGainText;
    ids.gainUp = k63xAGainUp;
    ids.gainDown = k63xAGainDown;
    return ids;
}

}  // namespace

DeviceDlg63xA::DeviceDlg63xA(QWidget* parent) : DeviceBaseDlg(registerDevice63xADialog(), parent) {
    routeStripParts(*this, strip, stripIds(), kStripLayout);
    commitOnNotify(*this, std::span(headphone), k63xAHeadphone, ControlNotify::SelectionChanged);
    setCommandHandler(k63xAHeadphone[kRouting], ControlNotify::SelectionChanged, [this] {
        headphone[kRouting].commitUserChange();
        applyRoutingSidetoneRule(headphone[kRouting], headphone[kSidetone]);
    });
    commitOnNotify(*this, std::span(buttons), k63xAButtons, ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(system), k63xASystem, ControlNotify::SelectionChanged);
    for (const int radio : k63xAGainRange) {
        setCommandHandler(radio, [this] { gainRange.commitUserChange(); });
    }
    for (const int radio : k63xAMinimumLevel) {
        setCommandHandler(radio, [this] { minimumLevel.commitUserChange(); });
    }
}

void DeviceDlg63xA::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    exchangeControlGroup(exchange, headphone, k63xAHeadphone, k63xAHeadphoneLabels,
                         k63xAHeadphoneGroup);
    gainRange.exchangeButtons(exchange, k63xAGainRange);
    gainRange.exchangeLabel(exchange, IDC_STATIC, k63xAGainRangeGroup);
    minimumLevel.exchangeButtons(exchange, k63xAMinimumLevel);
    minimumLevel.exchangeLabel(exchange, IDC_STATIC, k63xAMinimumLevelGroup);
    exchangeControlGroup(exchange, buttons, k63xAButtons, k63xAButtonLabels, k63xAButtonGroup);
    exchangeControlGroup(exchange, system, k63xASystem, k63xASystemLabels, k63xASystemGroup);
}

bool DeviceDlg63xA::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    constexpr HelpTip kHelp[] = {{k63xAHelpMark, kRoutingModesHelpText}};
    helpToolTip = setUpHelpTips(*this, kHelp);
    if (attachStrip(strip, this, device, 0, 0, kStripLayout)) {
        setStrips({&strip});
    }
    bindControlArray(this, device, std::span(headphone), SettingsListType::Headphone, {});
    gainRange.attach(this, device, SettingsListType::Headphone, kGainRangeSettingId,
                     ControlState::Enabled);
    minimumLevel.attach(this, device, SettingsListType::Headphone, kMinimumLevelSettingId,
                        ControlState::Enabled);
    bindControlArray(this, device, std::span(buttons), SettingsListType::Buttons, {});
    bindControlArray(this, device, std::span(system), SettingsListType::System, {});
    DeviceBaseDlg::OnInitDialog();
    compactLowerBoxes();
    updateData(false);
    return true;
}

void DeviceDlg63xA::onCategoryChanged(SettingsListType category, const SettingsKey&) {
    switch (category) {
        case SettingsListType::MicPre:
            strip.refresh();
            break;
        case SettingsListType::Headphone:
            for (DialogComboBox& control : headphone) {
                control.refreshFromSetting();
            }
            gainRange.refreshFromSetting();
            minimumLevel.refreshFromSetting();
            applyRoutingSidetoneRule(headphone[kRouting], headphone[kSidetone]);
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

// Without the fifth system setting both lower boxes end below "Relay Ouput 2".
void DeviceDlg63xA::compactLowerBoxes() {
    if (device->getSettingCount(SettingsListType::System, {}) >= static_cast<int>(system.size())) {
        return;
    }
    endBoxesBelow(*this, {&system[0], &buttons[0]}, item(k63xASystemLabels[0]),
                  item(k63xASystem[kLastRelayRow]));
}

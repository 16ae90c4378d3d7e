#include "ui/models/device_dlg_613.h"

#include <algorithm>

#include "models/device_option.h"
#include "models/firmware_options.h"
#include "res/dialogs/device_613_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripLayout = kStripGainRadio | kStripPowerCheck | kStripFilterCheck;

// Firmware below these versions has the older option lists.
constexpr FirmwareVersion kMainButtonOptions613{1, 4, 0};
constexpr FirmwareVersion kMainButtonOptions{1, 2, 0};
constexpr FirmwareVersion kRemoteInputOptions{1, 4, 0};
constexpr FirmwareVersion kBacklightOptions{1, 5, 0};

// The option swaps of the model (variant 1: the older firmware's options).
constexpr int kMainButtonSwap = 1;
constexpr int kRemoteInputSwap = 2;
constexpr int kBacklightSwap = 3;
constexpr int kOlderOptions = 1;

// The device-information item with the capabilities; capability 0x1: the device has the
// newer remote-control input options.
constexpr int kCapabilitiesItem = 5;
constexpr std::uint32_t kNewRemoteInputs = 0x1;

constexpr int kRemoteInput1Row = 1;
constexpr int kBacklightRow = 3;

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k613Phantom;
    ids.switches[DialogMicPreStrip::Filter] = k613Filter;
    std::copy(std::begin(k613GainRadios), std::end(k613GainRadios), ids.gainRadios.begin());
    return ids;
}

}  // namespace

DeviceDlg613::DeviceDlg613(QWidget* parent) : DeviceBaseDlg(registerDevice613Dialog(), parent) {
    routeStripParts(*this, strip, stripIds(), kStripLayout);
    setCommandHandler(k613Routing, ControlNotify::SelectionChanged, [this] {
        routing.commitUserChange();
        applySidetoneRule();
    });
    setCommandHandler(k613Sidetone, ControlNotify::SelectionChanged,
                      [this] { sidetone.commitUserChange(); });
    for (const int radio : k613GainRange) {
        setCommandHandler(radio, [this] { gainRange.commitUserChange(); });
    }
    for (const int radio : k613MinimumLevel) {
        setCommandHandler(radio, [this] { minimumLevel.commitUserChange(); });
    }
    commitOnNotify(*this, std::span(buttons), k613Buttons, ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(system), k613System, ControlNotify::SelectionChanged);
}

void DeviceDlg613::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds());
    routing.exchange(exchange, k613Routing);
    sidetone.exchange(exchange, k613Sidetone);
    sidetone.exchangeLabel(exchange, k613SidetoneLabel);
    gainRange.exchangeButtons(exchange, k613GainRange);
    gainRange.exchangeLabel(exchange, IDC_STATIC, k613GainRangeGroup);
    minimumLevel.exchangeButtons(exchange, k613MinimumLevel);
    minimumLevel.exchangeLabel(exchange, IDC_STATIC, k613MinimumLevelGroup);
    exchangeControlGroup(exchange, buttons, k613Buttons, k613ButtonLabels, k613ButtonGroup);
    exchangeControlGroup(exchange, system, k613System, k613SystemLabels, k613SystemGroup);
}

bool DeviceDlg613::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    if (isPlain613()) {
        showItem(k613HelpMark, false);
    } else {
        constexpr HelpTip kHelp[] = {{k613HelpMark, kRoutingModesHelpText}};
        helpToolTip = setUpHelpTips(*this, kHelp);
    }
    if (attachStrip(strip, this, device, 0, 0, kStripLayout)) {
        setStrips({&strip});
    }
    routing.attach(this, device, SettingsListType::Headphone, kRoutingSettingId,
                   ControlState::Enabled);
    sidetone.attach(this, device, SettingsListType::Headphone, kSidetoneSettingId,
                    ControlState::Enabled);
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

bool DeviceDlg613::onVersionInfo() {
    const FirmwareVersion version = device->getFirmwareVersion().version;
    const bool plain613 = isPlain613();
    bool changed = false;
    bool reading = false;
    if (version < (plain613 ? kMainButtonOptions613 : kMainButtonOptions)) {
        changed |= applyFirmwareOptions(*device, kMainButtonSwap, kOlderOptions);
        buttons[0].reloadOptions();
    }
    if (!plain613) {
        if (version < kRemoteInputOptions) {
            changed |= applyFirmwareOptions(*device, kRemoteInputSwap, kOlderOptions);
            system[kRemoteInput1Row].reloadOptions();
        } else {
            device->options.fetch_or(OptionDeviceInfoCommand | OptionAskCapabilities);
            requestDeviceInfo(kCapabilitiesItem);
            reading = true;
        }
        if (version < kBacklightOptions) {
            changed |= applyFirmwareOptions(*device, kBacklightSwap, kOlderOptions);
            system[kBacklightRow].reloadOptions();
        }
    }
    if (changed) setRefreshPending();
    return reading;
}

void DeviceDlg613::onSettingsRead() {
    DeviceBaseDlg::onSettingsRead();
    if (isPlain613() || hasCapability(kNewRemoteInputs)) return;
    if (applyFirmwareOptions(*device, kRemoteInputSwap, kOlderOptions)) {
        system[kRemoteInput1Row].reloadOptions();
        setRefreshPending();
    }
}

void DeviceDlg613::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    switch (category) {
        case SettingsListType::MicPre:
            if (key.channel == 0) strip.refresh();
            break;
        case SettingsListType::Headphone:
            routing.refreshFromSetting();
            sidetone.refreshFromSetting();
            gainRange.refreshFromSetting();
            minimumLevel.refreshFromSetting();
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

bool DeviceDlg613::isPlain613() const {
    return device->isModel(L"613");
}

void DeviceDlg613::applySidetoneRule() {
    if (!isPlain613()) applyRoutingSidetoneRule(routing, sidetone);
}

// The button and system boxes end below the last row the model has of either list.
void DeviceDlg613::compactLowerBoxes() {
    if (device->buttonList == nullptr) return;
    const int rows = std::max(device->getSettingCount(SettingsListType::System, {}),
                              device->getSettingCount(SettingsListType::Buttons, {}));
    if (rows < 1 || rows >= static_cast<int>(buttons.size())) return;
    endBoxesBelow(*this, {&buttons[0], &system[0]}, item(k613ButtonLabels[0]),
                  item(k613Buttons[static_cast<std::size_t>(rows) - 1]));
}

/*
 * Registers the strip, headphone controls and two row groups in the constructor, then adjusts them
 * to the model and firmware. onVersionInfo swaps in older options by version, or requests the
 * capabilities when the version alone does not settle the remote-input choice; onSettingsRead then
 * makes that choice from the capability bit. Both call setRefreshPending after a swap that reports
 * a change.
 */
#include "ui/models/device_dlg_613.h"

#include <algorithm>

#include "models/device_option.h"
#include "models/firmware_options.h"
#include "res/dialogs/device_613_dialog.h"
#include "settings/device_info_settings.h"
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
constexpr std::uint32_t kNewRemoteInputs = 0x1;

// These rows index `system` directly, so they must follow the order of k613System.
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

DeviceDlg613::DeviceDlg613(QWidget* parent) : TableWindow(registerDevice613Dialog(), parent) {
    constexpr SettingsListType kHeadphone = SettingsListType::Headphone;
    table.strip(strip, stripIds(), kStripLayout);
    table.setting(routing, kHeadphone, kRoutingSettingId, k613Routing);
    table.setting(sidetone, kHeadphone, kSidetoneSettingId, k613Sidetone, k613SidetoneLabel);
    table.radios(gainRange, kHeadphone, kGainRangeSettingId, k613GainRange, IDC_STATIC,
                 k613GainRangeGroup);
    table.radios(minimumLevel, kHeadphone, kMinimumLevelSettingId, k613MinimumLevel, IDC_STATIC,
                 k613MinimumLevelGroup);
    table.group(std::span(buttons), SettingsListType::Buttons, k613Buttons, k613ButtonLabels,
                k613ButtonGroup);
    table.group(std::span(system), SettingsListType::System, k613System, k613SystemLabels,
                k613SystemGroup);
    table.rule(kHeadphone, [this] { applySidetoneRule(); }, {k613Routing});
}

// On the plain 613 helpToolTip stays null, so code that uses it must check.
void DeviceDlg613::bindMore() {
    if (isPlain613()) {
        showItem(k613HelpMark, false);
    } else {
        constexpr HelpTip kHelp[] = {{k613HelpMark, kRoutingModesHelpText}};
        helpToolTip = setUpHelpTips(*this, kHelp);
    }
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
            // The |= makes the call even when changed is already true; a short-circuiting || would
            // skip this swap.
            changed |= applyFirmwareOptions(*device, kRemoteInputSwap, kOlderOptions);
            system[kRemoteInput1Row].reloadOptions();
        } else {
            // The option bits are added before the request is made; fetch_or keeps the bits
            // already set.
            device->options.fetch_or(OptionDeviceInfoCommand | OptionAskCapabilities);
            requestDeviceInfo(DeviceInfoCapabilities);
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

bool DeviceDlg613::isPlain613() const {
    return device->isModel(L"613");
}

void DeviceDlg613::applySidetoneRule() {
    // The model is tested when the rule runs, because the constructor that registers the rule has
    // no device yet.
    if (!isPlain613()) applyRoutingSidetoneRule(routing, sidetone);
}

void DeviceDlg613::afterStartUp() {
    if (device->buttonList == nullptr) return;
    // The longer list decides: with 2 system rows and 1 button row, rows is 2 and the boxes end
    // below k613Buttons[1].
    const int rows = std::max(device->getSettingCount(SettingsListType::System, {}),
                              device->getSettingCount(SettingsListType::Buttons, {}));
    // Zero rows would make the index rows - 1 wrap around; with four or more there is nothing to
    // shrink.
    if (rows < 1 || rows >= static_cast<int>(buttons.size())) return;
    endBoxesBelow(*this, {&buttons[0], &system[0]}, item(k613ButtonLabels[0]),
                  item(k613Buttons[static_cast<std::size_t>(rows) - 1]));
}

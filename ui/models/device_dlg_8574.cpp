#include "ui/models/device_dlg_8574.h"

#include "res/dialogs/device_8574_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/device_boxes.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/message_box.h"
#include "ui/models/flat_window.h"

namespace {

constexpr std::size_t kChannelsPerGroup = 0;
constexpr std::size_t kAutoMix = 1;
constexpr std::size_t kGroupA = 2;
constexpr int kGroupCount = 4;
constexpr int kChannelsPerGroupId = 0;
constexpr FirmwareVersion kGroupFunctionFirmware{2, 0, 0};
// The two switches have no window of their own.
constexpr int kSwitchIds[] = {IDC_STATIC, IDC_STATIC};

constexpr wchar_t kChannelGroupsText[] =
    L"Changing group configuration will reset the Dante Channel Labels and may cause audio "
    L"routes to be unsubscribed.\n\nProceed?";
constexpr wchar_t kChannelGroupsTitle[] = L"Channel Groups";

// How many of the groups A to D are enabled for a channels-per-group value; -1 leaves them.
int enabledGroups(int channelsPerGroup) {
    switch (channelsPerGroup) {
        case 0:
            return 1;
        case 1:
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

DeviceDlg8574::DeviceDlg8574(QWidget* parent) : TableWindow(registerDevice8574Dialog(), parent) {
    table.group(std::span(system), SettingsListType::DeviceSpecific, k8574Combos, k8574Labels,
                k8574SystemGroup);
    table.group(std::span(switches), SettingsListType::DeviceSpecific, kSwitchIds, {}, IDC_STATIC,
                GroupRows{{}, static_cast<int>(std::size(k8574Combos))});
    table.rule(SettingsListType::DeviceSpecific, [this] { applyGroupRule(); });
    // The channels per group commit only after the user's yes.
    setCommandHandler(k8574Combos[kChannelsPerGroup], ControlNotify::SelectionChanged,
                      [this] { confirmChannelGroups(); });
}

void DeviceDlg8574::afterStartUp() {
    layout(LayoutFull);
    applyGroupRule();
}

// The 8574 (not the 8574A) has group functions from firmware 2.0 on.
bool DeviceDlg8574::onVersionInfo() {
    if (device != nullptr && device->isModel(L"8574") &&
        device->getFirmwareVersion().version < kGroupFunctionFirmware) {
        layout(LayoutReduced);
        setRefreshPending();
    }
    return DeviceBaseDlg::onVersionInfo();
}

void DeviceDlg8574::showCapabilities() {
    DeviceCapabilitiesCheckDlg box(&switches[0], &switches[1], this);
    setCapabilitiesBox(&box);
    box.doModal();
    setCapabilitiesBox(nullptr);
}

// Yes: the new choice goes to the device. No: the combo box returns to the device's choice and
// nothing is stored or sent.
void DeviceDlg8574::confirmChannelGroups() {
    DialogComboBox& channels = system[kChannelsPerGroup];
    if (messageBox(this, kChannelGroupsText, kChannelGroupsTitle, MessageBoxIcon::Question,
                   MessageBoxButtons::YesNo) == IDYES) {
        channels.commitUserChange();
        applyGroupRule();
        return;
    }
    updateData(true);
    channels.refreshFromSetting();
    updateData(false);
}

void DeviceDlg8574::applyGroupRule() {
    if (groupLayout_ != LayoutFull || device == nullptr || device->deviceSpecificList == nullptr ||
        device->deviceSpecificList->findIndex(kChannelsPerGroupId) < 0) {
        return;
    }
    const int enabled = enabledGroups(device->deviceSpecificList->getInt(kChannelsPerGroupId));
    if (enabled < 0) return;
    for (int g = 0; g < kGroupCount; ++g) {
        DialogComboBox& function = system[kGroupA + static_cast<std::size_t>(g)];
        if (function.state() == ControlState::Hidden) continue;
        function.setState(g < enabled ? ControlState::Enabled : ControlState::Disabled);
    }
}

// Full: "Auto Mix" hidden and the group functions moved up into its row. Reduced: "Auto Mix"
// alone, the group functions hidden. The "System" box and the window end below the last row.
void DeviceDlg8574::layout(int mode) {
    if (mode == groupLayout_) return;
    groupLayout_ = mode;
    QWidget* box = item(k8574SystemGroup);
    captureLayout(box, box);
    int lastCombo = k8574Combos[kAutoMix];
    if (mode == LayoutReduced) {
        system[kAutoMix].setState(ControlState::Enabled);
        for (std::size_t k = kGroupA; k < system.size(); ++k) {
            system[k].setState(ControlState::Hidden);
        }
    } else {
        system[kAutoMix].setState(ControlState::Hidden);
        const QPoint shift = item(k8574Labels[kAutoMix])->pos() - item(k8574Labels[0])->pos();
        for (std::size_t k = kGroupA; k < system.size(); ++k) {
            for (const int id : {k8574Labels[k], k8574Combos[k]}) {
                QWidget* control = item(id);
                control->move(control->pos() - shift);
            }
        }
        lastCombo = k8574Combos[system.size() - 1];
    }
    const int boxHeight = heightBetween(box, item(k8574Labels[0]), item(lastCombo));
    system[kChannelsPerGroup].setUnitWindowSize(-1, boxHeight);
    setWindowSize(-1, topMargin + bottomMargin + boxHeight);
}

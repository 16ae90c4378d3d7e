#include "ui/models/device_dlg_834.h"

#include <utility>

#include "res/dialogs/device_834_dialog.h"
#include "ui/controls/control_binding.h"

namespace {

constexpr int kActiveModeId = 0;
constexpr int kDisableMode2Id = 12;
constexpr int kColorIds[] = {4, 15};
constexpr int kFirstComboRow = 4;
constexpr int kCallSourceIds[] = {2, 13};
constexpr int kLineOutIds[] = {11, 22};
// Combo positions (row - 4) of the call sources, line outputs and audio minimum on times.
constexpr std::size_t kCallSourceCombos[] = {0, 10};
constexpr std::size_t kLineOutCombos[] = {6, 16};
constexpr std::size_t kAudioMinimumCombos[] = {9, 19};
// Only the audio minimum on times exchange their labels.
constexpr auto kComboLabels = [] {
    std::array<int, std::size(k834Combos)> labels{};
    labels.fill(IDC_STATIC);
    for (std::size_t m = 0; m < 2; ++m) {
        labels[kAudioMinimumCombos[m]] = k834AudioMinimumLabels[m];
    }
    return labels;
}();

constexpr FirmwareVersion kCallSourceFirmware{1, 2, 0};  // below: two call sources
constexpr FirmwareVersion kCurrentOptionsFirmware{1, 3, 0};
constexpr std::uint32_t kAudioMinimumVersion = 0x302;  // 2.3 as minor << 8 | major

constexpr std::int32_t kTwoCallSources[] = {1, 2};
constexpr std::int32_t kThreeCallSources[] = {1, 2, 3};
constexpr std::int32_t kOldLineOutputs[] = {0, 3, 1, 2};

}  // namespace

DeviceDlg834::DeviceDlg834(QWidget* parent) : TableWindow(registerDevice834Dialog(), parent) {
    table.group(std::span(combos), SettingsListType::DeviceSpecific, k834Combos, kComboLabels,
                IDC_STATIC, GroupRows{{}, kFirstComboRow});
    table.radios(activeMode, SettingsListType::DeviceSpecific, kActiveModeId, k834ActiveMode);
    for (std::size_t m = 0; m < 2; ++m) {
        table.setting(colors[m], SettingsListType::DeviceSpecific, kColorIds[m], k834Colors[m]);
    }
    table.setting(disableMode2[0], SettingsListType::DeviceSpecific, kDisableMode2Id,
                  k834DisableMode2);
    table.rule(SettingsListType::DeviceSpecific, [this] { applyMode2Rule(); }, {k834DisableMode2});
}

// Older firmware: fewer call sources (and, below 1.2, other line outputs); below 2.3 no audio
// minimum on time.
bool DeviceDlg834::onVersionInfo() {
    const FirmwareVersion version = device->getFirmwareVersion().version;
    HBSettingsList* list = device->deviceSpecificList.get();
    if (version < kCurrentOptionsFirmware) {
        const bool oldest = version < kCallSourceFirmware;
        for (std::size_t m = 0; m < 2; ++m) {
            if (list != nullptr) {
                if (oldest) {
                    list->setOptionValues(kCallSourceIds[m], kTwoCallSources,
                                          static_cast<int>(std::size(kTwoCallSources)), L"");
                    list->setOptionValues(kLineOutIds[m], kOldLineOutputs,
                                          static_cast<int>(std::size(kOldLineOutputs)), L"");
                } else {
                    list->setOptionValues(kCallSourceIds[m], kThreeCallSources,
                                          static_cast<int>(std::size(kThreeCallSources)), L"");
                }
            }
            combos[kCallSourceCombos[m]].reloadOptions();
            if (oldest) combos[kLineOutCombos[m]].reloadOptions();
        }
    }
    if (compareDeviceVersion(kAudioMinimumVersion) < 0) {
        for (const std::size_t k : kAudioMinimumCombos) {
            combos[k].setState(ControlState::Hidden);
        }
    }
    setRefreshPending();
    return false;
}

// While "Disable Mode 2" is checked mode 2 cannot be active: the active mode falls back to 1
// in the device model (the device does the same; nothing is sent) and "Mode 2" is greyed. Once
// the switch is off again (the device refused it, or it was turned off) the window cannot tell
// which mode the device kept: it reads the device's settings.
void DeviceDlg834::applyMode2Rule() {
    HBSettingsList* list = device->deviceSpecificList.get();
    const bool disabled = disableMode2[0].optionIndex != 0;
    if (disabled && list != nullptr && list->getInt(kActiveModeId) == 2) {
        list->setInt(kActiveModeId, 1);
        activeMode.refreshFromSetting();
        fellBack_ = true;
    } else if (!disabled && std::exchange(fellBack_, false) && linkTakesChanges(*device)) {
        refreshDevice();
    }
    if (QWidget* mode2 = item(k834ActiveMode[1])) mode2->setEnabled(!disabled);
}

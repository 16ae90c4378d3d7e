#include "ui/models/device_dlg_8577a01.h"

#include <cstdio>

#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

namespace {

constexpr wchar_t kGroupLetters[] = L"ABCDEFGH";
constexpr int kGroupCountId = 1;  // the engine's number of groups
constexpr int kModeId = 0;        // a group's operating mode
constexpr int kFirstChannelId = 1;
constexpr int kLabelRow = 2;

SettingsKey groupKey(int group) {
    return {0, group, 0};
}

}  // namespace

DeviceDlg8577A01::DeviceDlg8577A01(QWidget* parent)
    : DeviceBaseDlg(registerDevice8577A01Dialog(), parent) {}

void DeviceDlg8577A01::doDataExchange(DataExchange& exchange) {
    channelsPerGroup[0].exchange(exchange, k8577ChannelsPerGroup);
    channelsPerGroup[0].exchangeLabel(exchange, k8577ChannelsPerGroupLabel, k8577GroupBox);
    for (std::size_t g = 0; g < letters.size(); ++g) {
        letters[g].exchange(exchange, k8577Letters[g]);
        labels[g].exchange(exchange, k8577Labels[g]);
        modes[g].exchange(exchange, k8577Modes[g]);
    }
}

std::wstring DeviceDlg8577A01::derivedLabel(int mode, int value) {
    const wchar_t* format = nullptr;
    int divisor = 1;
    switch (mode) {
        case 5:
            format = L"IFB1-%d", divisor = 2;
            break;
        case 6:
            format = L"SW1-%d", divisor = 2;
            break;
        case 7:
            format = L"IFB1-%d", divisor = 4;
            break;
        case 8:
            format = L"SW1-%d", divisor = 4;
            break;
        default:
            return {};
    }
    wchar_t text[32];
    std::swprintf(text, std::size(text), format, value / divisor);
    return text;
}

int DeviceDlg8577A01::groupsInUse() const {
    int count = device->getEngineGroupCount();
    const HBSettingsList* engine =
        device->getSettingsList(SettingsListType::AudioEngine, {0, 0, 0});
    if (count != 1 && engine != nullptr && engine->findIndex(kGroupCountId) >= 0) {
        count = engine->getInt(kGroupCountId);
    }
    return std::clamp(count, 0, k8577GroupCount);
}

bool DeviceDlg8577A01::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArray(this, device, std::span(channelsPerGroup), SettingsListType::AudioEngine,
                     groupKey(0));
    for (int g = 0; g < k8577GroupCount; ++g) {
        const auto k = static_cast<std::size_t>(g);
        letters[k].attach(this, device, SettingsListType::EngineGroup, -1, ControlState::Enabled);
        letters[k].valueText = std::wstring(1, kGroupLetters[g]);
        bindControlArray(this, device, std::span(labels).subspan(k, 1),
                         SettingsListType::EngineGroup, groupKey(g), kLabelRow);
        bindControlArray(this, device, std::span(modes).subspan(k, 1),
                         SettingsListType::EngineGroup, groupKey(g));
    }
    DeviceBaseDlg::OnInitDialog();
    applyGroups();
    updateData(false);
    return true;
}

void DeviceDlg8577A01::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (category == SettingsListType::AudioEngine) {
        channelsPerGroup[0].refreshFromSetting();
        applyGroups();
    } else if (category == SettingsListType::EngineGroup && key.group >= 0 &&
               key.group < k8577GroupCount) {
        labels[static_cast<std::size_t>(key.group)].refreshFromSetting();
        modes[static_cast<std::size_t>(key.group)].refreshFromSetting();
        applyGroups();
    }
    setRefreshPending(1);
}

// The rows of the groups in use, their derived labels, and the frame and window ending below
// the last row shown.
void DeviceDlg8577A01::applyGroups() {
    const int count = groupsInUse();
    for (int g = 0; g < k8577GroupCount; ++g) {
        const auto k = static_cast<std::size_t>(g);
        const ControlState state = g < count ? ControlState::Enabled : ControlState::Hidden;
        letters[k].setState(state);
        labels[k].setState(state);
        modes[k].setState(state);
        const HBSettingsList* group =
            device->getSettingsList(SettingsListType::EngineGroup, groupKey(g));
        if (g >= count || group == nullptr || group->findIndex(kModeId) < 0) continue;
        const std::wstring derived =
            derivedLabel(group->getInt(kModeId), group->getInt(kFirstChannelId));
        if (!derived.empty()) labels[k].valueText = derived;
    }
    const QWidget* last = count > 0 ? item(k8577Letters[count - 1]) : item(k8577ChannelsPerGroup);
    shrinkGroupBox(channelsPerGroup[0], item(k8577ChannelsPerGroupLabel), last);
    const QWidget* box = item(k8577GroupBox);
    fitWindowToBoxes(*this, box, box, box, box);
}

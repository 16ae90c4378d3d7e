/*
 * Shows an engine's groups by combining boxes bound to the device's lists with texts worked out
 * here. bind attaches the boxes and stores the device, refresh re-reads the boxes a change
 * touches, and both end in apply, which hides unused rows and replaces some labels. The order
 * matters: re-reading a label box brings back the list's own text, so the derived label has to be
 * written afterwards.
 */
#include "ui/models/engine_groups.h"

#include <algorithm>
#include <cstdio>

#include "settings/harbrook_device.h"
#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"

namespace {

constexpr int kGroupCountId = 1;  // audio-engine list: the engine's number of groups
constexpr int kModeId = 0;        // engine-group list: the group's operating mode
constexpr int kChannelsId = 1;    // engine-group list: the group's channel count
constexpr int kLabelRow = 2;

}  // namespace

// Only the pointer to the letters is kept, so the text must outlive this object and hold at least
// eight characters.
EngineGroups::EngineGroups(int engine, const wchar_t* letters)
    : engine_(engine), letterText_(letters) {}

void EngineGroups::exchange(DataExchange& exchange) {
    channelsPerGroup[0].exchange(exchange, k8577ChannelsPerGroup);
    channelsPerGroup[0].exchangeLabel(exchange, k8577ChannelsPerGroupLabel, k8577GroupBox);
    for (std::size_t g = 0; g < letters.size(); ++g) {
        letters[g].exchange(exchange, k8577Letters[g]);
        labels[g].exchange(exchange, k8577Labels[g]);
        modes[g].exchange(exchange, k8577Modes[g]);
    }
}

// Integer division drops any remainder: mode 5 with 16 channels gives "IFB1-8", mode 7 with 16
// gives "IFB1-4", and mode 6 with 7 gives "SW1-3".
std::wstring EngineGroups::derivedLabel(int mode, int value) {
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

// Starts from the device's count and lets the engine's own list override it, unless the device
// reports exactly one group. The clamp keeps the result usable as a row limit: a list value of 12
// becomes 8.
int EngineGroups::groupsInUse() const {
    if (device_ == nullptr) return 0;
    int count = device_->getEngineGroupCount();
    const HBSettingsList* engine =
        device_->getSettingsList(SettingsListType::AudioEngine, groupKey(0));
    if (count != 1 && engine != nullptr && engine->findIndex(kGroupCountId) >= 0) {
        count = engine->getInt(kGroupCountId);
    }
    return std::clamp(count, 0, k8577GroupCount);
}

void EngineGroups::bind(HBBaseDlg* owner, HarbrookDevice* device) {
    device_ = device;
    bindControlArray(owner, device, std::span(channelsPerGroup), SettingsListType::AudioEngine,
                     groupKey(0));
    for (int g = 0; g < k8577GroupCount; ++g) {
        const auto k = static_cast<std::size_t>(g);
        // The letter is not read from a list; its text is set directly on the next line.
        letters[k].attach(owner, device, SettingsListType::EngineGroup, -1, ControlState::Enabled);
        letters[k].valueText = std::wstring(1, letterText_[g]);
        // Each group has its own settings key, so the boxes are bound one at a time through spans
        // of length one.
        bindControlArray(owner, device, std::span(labels).subspan(k, 1),
                         SettingsListType::EngineGroup, groupKey(g), kLabelRow);
        bindControlArray(owner, device, std::span(modes).subspan(k, 1),
                         SettingsListType::EngineGroup, groupKey(g));
    }
    apply();
}

// True means the change belongs to this engine, even if its category or group number matches no
// box here and nothing is re-read.
bool EngineGroups::refresh(SettingsListType category, const SettingsKey& key) {
    if (device_ == nullptr || key.engine != engine_) return false;
    if (category == SettingsListType::AudioEngine) {
        channelsPerGroup[0].refreshFromSetting();
    } else if (category == SettingsListType::EngineGroup && key.group >= 0 &&
               key.group < k8577GroupCount) {
        labels[static_cast<std::size_t>(key.group)].refreshFromSetting();
        modes[static_cast<std::size_t>(key.group)].refreshFromSetting();
    } else {
        return true;
    }
    // An engine change can alter the group count, and a group change has just overwritten a
    // derived label, so both need the rows worked out again.
    apply();
    return true;
}

ControlUnit EngineGroups::unit() {
    return {[this](DataExchange& exchange) { this->exchange(exchange); },
            [this](HBBaseDlg* owner, HarbrookDevice* device) { bind(owner, device); },
            [this](SettingsListType category, const SettingsKey& key) { refresh(category, key); }};
}

void EngineGroups::apply() {
    const int count = groupsInUse();
    for (int g = 0; g < k8577GroupCount; ++g) {
        const auto k = static_cast<std::size_t>(g);
        const ControlState state = g < count ? ControlState::Enabled : ControlState::Hidden;
        letters[k].setState(state);
        labels[k].setState(state);
        modes[k].setState(state);
        const HBSettingsList* group =
            device_->getSettingsList(SettingsListType::EngineGroup, groupKey(g));
        // Rows out of use, and groups whose list is absent or lacks a mode, keep the label text
        // they have.
        if (g >= count || group == nullptr || group->findIndex(kModeId) < 0) continue;
        const std::wstring derived =
            derivedLabel(group->getInt(kModeId), group->getInt(kChannelsId));
        // An empty result leaves the list's text in place, so a group that leaves an IFB or switch
        // mode shows its own label again after a refresh.
        if (!derived.empty()) labels[k].valueText = derived;
    }
}

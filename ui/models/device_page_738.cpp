#include "ui/models/device_page_738.h"

#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"

namespace {

constexpr SettingsKey kFirstList{-1, -1, 0};

HarbrookDevice* deviceOf(const DeviceBasePage& page) {
    return page.parentDlg() != nullptr ? page.parentDlg()->device : nullptr;
}

}  // namespace

// --- DevicePage738Gen ---------------------------------------------------------------------

DevicePage738Gen::DevicePage738Gen(int templateId)
    : DeviceBasePage((registerDevice738GeneralDialogs(), templateId)) {
    commitOnNotify(*this, std::span(micPre).subspan<1>(), std::span(&k738PreampGain, 1),
                   ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(system), k738System, ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(monitor), k738Monitor, ControlNotify::SelectionChanged);
}

void DevicePage738Gen::doDataExchange(DataExchange& exchange) {
    micPre[1].exchange(exchange, k738PreampGain);
    micPre[1].exchangeLabel(exchange, k738PreampGainLabel, k738MicGroup);
    exchangeGroup(exchange, system, k738System, k738SystemLabels, k738SystemGroup);
    exchangeGroup(exchange, monitor, k738Monitor, k738MonitorLabels, k738MonitorGroup);
}

bool DevicePage738Gen::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    bindControlArray(parentDlg(), device, std::span(micPre), SettingsListType::MicPre, kFirstList);
    bindControlArray(parentDlg(), device, std::span(system), SettingsListType::System, {});
    bindControlArray(parentDlg(), device, std::span(monitor), SettingsListType::OutputBus,
                     kFirstList);
    updateData(false);
    return true;
}

void DevicePage738Gen::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return;
    switch (category) {
        case SettingsListType::MicPre:
            refreshControlGroup(std::span(micPre), *device, category, key);
            break;
        case SettingsListType::OutputBus: {
            // The report names the bus number; the list is found by it.
            const int bus = device->findOutputBus(key.channel);
            if (bus >= 0) refreshControlGroup(std::span(monitor), *device, category, {-1, -1, bus});
            break;
        }
        case SettingsListType::System:
            refreshControlGroup(std::span(system), *device, category);
            break;
        default:
            break;
    }
    parentDlg()->setRefreshPending();
}

// --- DevicePage738Chan --------------------------------------------------------------------

DevicePage738Chan::DevicePage738Chan(int templateId)
    : ChannelGridPage((registerDevice738ChannelDialogs(), templateId), kChannels, kColumns,
                      std::span(&k738ChannelCombos[0][0], kChannels * kColumns),
                      k738ChannelLabelBase, true) {}

// Also the rule's first run: the page is activated right after it is bound.
bool DevicePage738Chan::OnSetActive() {
    applyMonitorSourceRule();
    return ChannelGridPage::OnSetActive();
}

void DevicePage738Chan::afterSettingChanged() {
    applyMonitorSourceRule();
}

void DevicePage738Chan::onCellCommitted(int channel, int column) {
    if (channel == kChannels - 1 && column == kButtonAction) applyButtonActionRule();
}

void DevicePage738Chan::afterChannelRefresh(int channel) {
    if (channel == kChannels - 1) applyButtonActionRule();
}

void DevicePage738Chan::applyButtonActionRule() {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr || !device->isModel(L"738A")) return;
    const int last = kChannels - 1;
    const bool greyed = cell(last, kButtonAction).loadInt() == kButtonActionExclusive;
    for (int j = 0; j < kColumns; ++j) {
        if (j != kButtonAction) setGreyed(cell(last, j), greyed);
    }
}

void DevicePage738Chan::applyMonitorSourceRule() {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr || !device->isModel(L"738")) return;
    const HBSettingsList* bus = device->getSettingsList(SettingsListType::OutputBus, kFirstList);
    if (bus == nullptr || !bus->hasSetting(0)) return;
    const bool greyed = bus->getInt(0) == kMonitorSourceChannel4;
    for (int j = 0; j < kColumns; ++j) {
        if (j != kChannelStatusSignal) setGreyed(cell(kChannels - 1, j), greyed);
    }
    parentDlg()->setRefreshPending();
}

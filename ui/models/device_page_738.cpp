/*
 * Implements the general page and the channel grid page of the talk-station sheets. The general
 * page binds its combo boxes to fixed settings lists and refreshes the monitor group when an
 * output bus reports. The channel page greys cells of its last channel by one of two rules, chosen
 * by the device model, and runs them again after commits, refreshes or setting changes so that the
 * greying follows the stored values.
 */
#include "ui/models/device_page_738.h"

#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"

namespace {

// The third field picks the list, here the first; the bus report handler builds a key of the same
// shape from the index it finds.
constexpr SettingsKey k738FirstList{-1, -1, 0};

// The mic-pre rows: row 0 is bound without a window.
constexpr int k738MicPreIds[] = {IDC_STATIC, k738PreampGain};
constexpr int k738MicPreLabels[] = {IDC_STATIC, k738PreampGainLabel};

}  // namespace

// --- DevicePage738Gen ---------------------------------------------------------------------

DevicePage738Gen::DevicePage738Gen(int templateId)
    : TablePage((registerDevice738GeneralDialogs(), templateId)) {
    table.group(std::span(micPre), SettingsListType::MicPre, k738MicPreIds, k738MicPreLabels,
                IDC_STATIC, {.key = k738FirstList});
    // The frame hides and greys with the row that has a window.
    table.unit({[this](DataExchange& exchange) {
                    micPre[1].exchangeLabel(exchange, IDC_STATIC, k738MicGroup);
                },
                {},
                {}});
    table.group(std::span(system), SettingsListType::System, k738System, k738SystemLabels,
                k738SystemGroup);
    table.group(std::span(monitor), SettingsListType::OutputBus, k738Monitor, k738MonitorLabels,
                k738MonitorGroup, {.key = k738FirstList});
    // An output-bus report names the bus number; its list is found by it.
    table.unit({{}, {}, [this](SettingsListType category, const SettingsKey& key) {
                    HarbrookDevice* device = table.device();
                    if (category != SettingsListType::OutputBus) return;
                    // A negative result means that the reported bus matches no list, and the
                    // report is then ignored.
                    const int bus = device->findOutputBus(key.channel);
                    if (bus >= 0) {
                        refreshControlGroup(std::span(monitor), *device, category, {-1, -1, bus});
                    }
                }});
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

// Only the action cell of the last channel can change the outcome of the rule.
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
    // With the value 4 in column 0 of channel index 3, columns 1 to 6 turn grey; another value
    // releases them. The action cell is skipped so that the user can still choose a different
    // action.
    const bool greyed = cell(last, kButtonAction).loadInt() == kButtonActionExclusive;
    for (int j = 0; j < kColumns; ++j) {
        if (j != kButtonAction) setGreyed(cell(last, j), greyed);
    }
}

void DevicePage738Chan::applyMonitorSourceRule() {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr || !device->isModel(L"738")) return;
    const HBSettingsList* bus = device->getSettingsList(SettingsListType::OutputBus, k738FirstList);
    // Without the list or its setting 0 there is no source to judge by, so the cells keep their
    // present state.
    if (bus == nullptr || !bus->hasSetting(0)) return;
    // The value 9 greys columns 0 to 4 and 6 of the last channel and leaves column 5, the status
    // signal, as it is.
    const bool greyed = bus->getInt(0) == kMonitorSourceChannel4;
    for (int j = 0; j < kColumns; ++j) {
        if (j != kChannelStatusSignal) setGreyed(cell(kChannels - 1, j), greyed);
    }
    parentDlg()->setRefreshPending();
}

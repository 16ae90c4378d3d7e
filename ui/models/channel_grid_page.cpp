#include "ui/models/channel_grid_page.h"

#include <algorithm>

#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"

ChannelGridPage::ChannelGridPage(int templateId, int channels, int columns,
                                 std::span<const int> comboIds, int labelBase, bool countFromModel)
    : DeviceBasePage(templateId),
      channels_(channels),
      columns_(columns),
      comboIds_(comboIds),
      labelBase_(labelBase),
      countFromModel_(countFromModel),
      channelCount_(channels),
      cells_(static_cast<std::size_t>(channels * columns)) {
    for (int c = 0; c < channels_; ++c) {
        for (int j = 0; j < columns_; ++j) {
            setCommandHandler(comboIds_[static_cast<std::size_t>(c * columns_ + j)],
                              ControlNotify::SelectionChanged, [this, c, j] {
                                  cell(c, j).commitUserChange();
                                  onCellCommitted(c, j);
                              });
        }
    }
}

HarbrookDevice* ChannelGridPage::pageDevice() const {
    return parentDlg() != nullptr ? parentDlg()->device : nullptr;
}

void ChannelGridPage::doDataExchange(DataExchange& exchange) {
    // A template with fewer channel columns has no windows for the others.
    for (int c = 0; c < channelCount_; ++c) {
        for (int j = 0; j < columns_; ++j) {
            cell(c, j).exchange(exchange, comboIds_[static_cast<std::size_t>(c * columns_ + j)]);
            cell(c, j).exchangeLabel(exchange, labelBase_ + 10 * c + j);
        }
    }
}

bool ChannelGridPage::OnInitDialog() {
    HarbrookDevice* device = pageDevice();
    if (device != nullptr && countFromModel_) {
        channelCount_ = std::clamp(device->getInputChannelCount(), 0, channels_);
    }
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    if (device == nullptr) return true;
    for (int c = 0; c < channels_; ++c) {
        const SettingsKey key{-1, -1, c};
        const HBSettingsList* list =
            c < channelCount_ ? device->getSettingsList(SettingsListType::InputChannel, key)
                              : nullptr;
        const int count = list != nullptr ? list->getCount() : 0;
        for (int j = 0; j < columns_; ++j) {
            const bool shown = j < count;
            cell(c, j).attach(parentDlg(), device, SettingsListType::InputChannel,
                              shown ? list->getIdAt(j) : kPlaceholderSetting,
                              shown ? ControlState::Enabled : ControlState::Hidden, key);
        }
        afterChannelRefresh(c);
    }
    updateData(false);
    return true;
}

void ChannelGridPage::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr) return;
    if (category == SettingsListType::InputChannel && key.channel >= 0 && key.channel < channels_) {
        const int count = std::min(columns_, device->getSettingCount(category, key));
        for (int j = 0; j < count; ++j) {
            cell(key.channel, j).refreshFromSetting();
        }
        afterChannelRefresh(key.channel);
    }
    parentDlg()->setRefreshPending(1);
}

void ChannelGridPage::onCellCommitted(int, int) {}

void ChannelGridPage::afterChannelRefresh(int) {}


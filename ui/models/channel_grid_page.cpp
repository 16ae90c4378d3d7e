#include "ui/models/channel_grid_page.h"

#include <algorithm>

#include "ui/devicebase/device_base_dlg.h"

ChannelGridPage::ChannelGridPage(int templateId, int channels, int columns,
                                 std::span<const int> comboIds, int labelBase, bool countFromModel)
    : DeviceBasePage(templateId),
      grid_(channels, columns, comboIds, labelBase),
      countFromModel_(countFromModel),
      channelCount_(channels) {
    grid_.commitOnSelection(*this, [this](int c, int j) { onCellCommitted(c, j); });
}

HarbrookDevice* ChannelGridPage::pageDevice() const {
    return parentDlg() != nullptr ? parentDlg()->device : nullptr;
}

void ChannelGridPage::doDataExchange(DataExchange& exchange) {
    grid_.exchange(exchange, channelCount_);
}

bool ChannelGridPage::OnInitDialog() {
    HarbrookDevice* device = pageDevice();
    if (device != nullptr && countFromModel_) {
        channelCount_ = std::clamp(device->getInputChannelCount(), 0, channels());
    }
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    if (device == nullptr) return true;
    grid_.bind(parentDlg(), *device, channelCount_);
    for (int c = 0; c < channels(); ++c) {
        afterChannelRefresh(c);
    }
    updateData(false);
    return true;
}

void ChannelGridPage::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr) return;
    const int channel = grid_.refresh(*device, category, key);
    if (channel >= 0) afterChannelRefresh(channel);
    parentDlg()->setRefreshPending();
}

void ChannelGridPage::onCellCommitted(int, int) {}

void ChannelGridPage::afterChannelRefresh(int) {}

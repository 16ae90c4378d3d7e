/*
 * Puts a ChannelGrid into a table page and passes its commits and refreshes on to two virtual
 * hooks that do nothing by default. The channel count can follow the device's model; without a
 * device it stays at the full grid.
 */
#include "ui/models/channel_grid_page.h"

#include <algorithm>

#include "ui/devicebase/device_base_dlg.h"

ChannelGridPage::ChannelGridPage(int templateId, int channels, int columns,
                                 std::span<const int> comboIds, int labelBase, bool countFromModel)
    : TablePage(templateId),
      grid_(channels, columns, comboIds, labelBase),
      countFromModel_(countFromModel),
      channelCount_(channels) {
    grid_.commitOnSelection(*this, [this](int c, int j) { onCellCommitted(c, j); });
    table.unit(grid_.unit([this](int c) { afterChannelRefresh(c); }));
}

bool ChannelGridPage::OnInitDialog() {
    // The count is known before the first exchange binds the template's controls.
    HarbrookDevice* device = pageDevice();
    if (device != nullptr && countFromModel_) {
        // In a grid of 4, a model with 6 input channels gives 4, and one with 2 leaves the last
        // two channels hidden.
        channelCount_ = std::clamp(device->getInputChannelCount(), 0, channels());
        grid_.showChannels(channelCount_);
    }
    return TablePage::OnInitDialog();
}

void ChannelGridPage::onCellCommitted(int, int) {}

void ChannelGridPage::afterChannelRefresh(int) {}

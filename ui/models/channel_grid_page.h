#pragma once

// ChannelGridPage: a property page that shows the input-channel lists (type 1) as a grid
// (ChannelGrid), one column of combo boxes per channel, stated as a unit of the page's table.
// Pages add their rules in onCellCommitted and afterChannelRefresh.

#include <span>

#include "ui/models/channel_grid.h"
#include "ui/models/control_groups.h"
#include "ui/models/table_page.h"

class ChannelGridPage : public TablePage {
public:
    // The setting a hidden cell is bound to.
    static constexpr int kPlaceholderSetting = ChannelGrid::kPlaceholderSetting;

    // `comboIds` holds the template's combo ids channel by channel (channels x columns);
    // label ids are labelBase + 10 c + j. With `countFromModel` the page shows the model's
    // input-channel count (at most `channels`), else all `channels`.
    ChannelGridPage(int templateId, int channels, int columns, std::span<const int> comboIds,
                    int labelBase, bool countFromModel);

    bool OnInitDialog() override;

    DialogComboBox& cell(int channel, int column) { return grid_.cell(channel, column); }
    int channels() const { return grid_.channels(); }
    int columns() const { return grid_.columns(); }
    // The channels exchanged and bound: all until OnInitDialog, then the model's count when
    // the page follows the model.
    int channelCount() const { return channelCount_; }

protected:
    // After the user's choice in a cell was committed.
    virtual void onCellCommitted(int channel, int column);
    // After a channel's column was refreshed from the device (and after binding).
    virtual void afterChannelRefresh(int channel);

private:
    ChannelGrid grid_;
    bool countFromModel_;
    int channelCount_;
};

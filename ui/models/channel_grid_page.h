#pragma once

// ChannelGridPage: a property page that shows the input-channel lists (type 1) as a grid, one
// column of combo boxes per channel: the combo of channel c and row j shows position j of
// input-channel list c ({-1, -1, c}). Cells of channels the page does not show, and rows past
// a channel's list, are bound to the placeholder setting and hidden. A refresh of a channel's
// list refreshes its column; every user choice is committed (sent). Pages add their rules in
// onCellCommitted and afterChannelRefresh.

#include <span>
#include <vector>

#include "ui/controls/dialog_combo_box.h"
#include "ui/devicewindow/device_base_page.h"
#include "ui/models/control_groups.h"

class ChannelGridPage : public DeviceBasePage {
public:
    // The setting a hidden cell is bound to.
    static constexpr int kPlaceholderSetting = 25;

    // `comboIds` holds the template's combo ids channel by channel (channels x columns);
    // label ids are labelBase + 10 c + j. With `countFromModel` the page shows the model's
    // input-channel count (at most `channels`), else all `channels`.
    ChannelGridPage(int templateId, int channels, int columns, std::span<const int> comboIds,
                    int labelBase, bool countFromModel);

    void doDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;

    DialogComboBox& cell(int channel, int column) {
        return cells_[static_cast<std::size_t>(channel * columns_ + column)];
    }
    int channels() const { return channels_; }
    int columns() const { return columns_; }
    // The channels exchanged and bound: all until OnInitDialog, then the model's count when
    // the page follows the model.
    int channelCount() const { return channelCount_; }

protected:
    HarbrookDevice* pageDevice() const;
    // After the user's choice in a cell was committed.
    virtual void onCellCommitted(int channel, int column);
    // After a channel's column was refreshed from the device (and after binding).
    virtual void afterChannelRefresh(int channel);

private:
    int channels_;
    int columns_;
    std::span<const int> comboIds_;
    int labelBase_;
    bool countFromModel_;
    int channelCount_;
    std::vector<DialogComboBox> cells_;
};

#pragma once

// ChannelGrid: the input-channel lists (type 1) shown as a grid of combo boxes, one column per
// channel: the combo of channel c and row j shows position j of input-channel list c
// ({-1, -1, c}). Cells of channels not shown, and rows past a channel's list, are bound to the
// placeholder setting and hidden. Every user choice is committed (sent); a refresh of a
// channel's list refreshes its column. The grid pages and the scrolling grid of the 8467 state
// one as a unit of their ControlTable.

#include <functional>
#include <span>
#include <vector>

#include "settings/setting_record.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/models/control_table.h"

class ChannelGrid {
public:
    // The setting a hidden cell is bound to.
    static constexpr int kPlaceholderSetting = 25;

    // `comboIds` holds the template's combo ids channel by channel (channels x columns); label
    // ids are labelBase + 10 c + j.
    ChannelGrid(int channels, int columns, std::span<const int> comboIds, int labelBase);

    // Routes each cell's selection change in `window` to the cell's commit, then `committed`.
    void commitOnSelection(DialogCore& window,
                           std::function<void(int channel, int column)> committed);
    // Shows the first `count` channels (all until set): the others are not exchanged (a
    // template with fewer channel columns has no windows for them) and are bound hidden.
    void showChannels(int count) { shownChannels_ = count; }
    // The grid as a table unit: its exchange, its binding (then `refreshed` runs for every
    // channel) and the refresh of a channel's column up to its list's count (then `refreshed`
    // runs for that channel).
    ControlUnit unit(std::function<void(int channel)> refreshed);

    DialogComboBox& cell(int channel, int column) {
        return cells_[static_cast<std::size_t>(channel * columns_ + column)];
    }
    int channels() const { return channels_; }
    int columns() const { return columns_; }

private:
    int comboId(int channel, int column) const {
        return comboIds_[static_cast<std::size_t>(channel * columns_ + column)];
    }

    void exchange(DataExchange& exchange);
    void bind(HBBaseDlg* owner, HarbrookDevice& device);
    // Returns the channel refreshed, or -1.
    int refresh(SettingsListType category, const SettingsKey& key);

    int channels_;
    int columns_;
    int shownChannels_;
    HarbrookDevice* device_ = nullptr;
    std::span<const int> comboIds_;
    int labelBase_;
    std::vector<DialogComboBox> cells_;
};

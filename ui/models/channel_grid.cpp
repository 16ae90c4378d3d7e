/*
 * Keeps a block of combo boxes tied to the device's input-channel lists. The owner wires the cells
 * with commitOnSelection and puts the result of unit in its table, whose calls then reach
 * exchange, bind and refresh. bind stores the device and chooses each cell's setting; until it has
 * run, refresh returns -1. The handlers and the unit hold a pointer to the grid, so the grid must
 * stay at its address while they are in use.
 */
#include "ui/models/channel_grid.h"

#include <algorithm>

#include "settings/harbrook_device.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_core.h"

// Cells lie channel by channel: with 4 columns, channel 1, column 2 is index 6 in both cells_ and
// comboIds_. The ids are only viewed through the span, so their array must outlive the grid.
ChannelGrid::ChannelGrid(int channels, int columns, std::span<const int> comboIds, int labelBase)
    : channels_(channels),
      columns_(columns),
      shownChannels_(channels),
      comboIds_(comboIds),
      labelBase_(labelBase),
      cells_(static_cast<std::size_t>(channels * columns)) {}

void ChannelGrid::commitOnSelection(DialogCore& window, std::function<void(int, int)> committed) {
    for (int c = 0; c < channels_; ++c) {
        for (int j = 0; j < columns_; ++j) {
            window.setCommandHandler(comboId(c, j), ControlNotify::SelectionChanged,
                                     [this, c, j, committed] {
                                         cell(c, j).commitUserChange();
                                         committed(c, j);
                                     });
        }
    }
}

ControlUnit ChannelGrid::unit(std::function<void(int)> refreshed) {
    return ControlUnit{[this](DataExchange& exchange) { this->exchange(exchange); },
                       [this, refreshed](HBBaseDlg* owner, HarbrookDevice* device) {
                           bind(owner, *device);
                           for (int c = 0; c < channels_; ++c) {
                               refreshed(c);
                           }
                       },
                       [this, refreshed](SettingsListType category, const SettingsKey& key) {
                           const int channel = refresh(category, key);
                           if (channel >= 0) refreshed(channel);
                       }};
}

void ChannelGrid::exchange(DataExchange& exchange) {
    for (int c = 0; c < std::min(shownChannels_, channels_); ++c) {
        for (int j = 0; j < columns_; ++j) {
            cell(c, j).exchange(exchange, comboId(c, j));
            // With labelBase 1000, channel 2, row 3 has label 1023; more than 10 rows would run
            // into the next channel's ids.
            cell(c, j).exchangeLabel(exchange, labelBase_ + 10 * c + j);
        }
    }
}

void ChannelGrid::bind(HBBaseDlg* owner, HarbrookDevice& device) {
    device_ = &device;
    for (int c = 0; c < channels_; ++c) {
        const SettingsKey key{-1, -1, c};
        const HBSettingsList* list =
            c < shownChannels_ ? device.getSettingsList(SettingsListType::InputChannel, key)
                               : nullptr;
        const int count = list != nullptr ? list->getCount() : 0;
        for (int j = 0; j < columns_; ++j) {
            // A list of 3 settings in a grid of 5 rows fills cells 0 to 2 and hides 3 and 4. A
            // channel that is not shown has count 0, so its whole column is hidden.
            const bool shown = j < count;
            cell(c, j).attach(owner, &device, SettingsListType::InputChannel,
                              shown ? list->getIdAt(j) : kPlaceholderSetting,
                              shown ? ControlState::Enabled : ControlState::Hidden, key);
        }
    }
}

int ChannelGrid::refresh(SettingsListType category, const SettingsKey& key) {
    if (device_ == nullptr || category != SettingsListType::InputChannel || key.channel < 0 ||
        key.channel >= channels_) {
        return -1;
    }
    // The list may be longer than the grid has cells for, so the smaller count limits the loop.
    const int count = std::min(columns_, device_->getSettingCount(category, key));
    for (int j = 0; j < count; ++j) {
        cell(key.channel, j).refreshFromSetting();
    }
    return key.channel;
}

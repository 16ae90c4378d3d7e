#pragma once

// The two pages of the talk-station sheets (DeviceDlg738, DeviceDlg738A):
// - DevicePage738Gen "General": the preamplifier gain (mic-pre list 0, row 1; row 0 is bound
//   without a window), the monitor output (output-bus list 0, rows 0 to 4) and the system
//   settings (rows 0 to 4), one combo box per row.
// - DevicePage738Chan "Channel Specific": one column of seven combo boxes per input channel,
//   row j of channel c bound to position j of input-channel list c, with the two models'
//   rules greying channel 4 (below).

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/models/channel_grid_page.h"
#include "ui/models/table_page.h"

class DevicePage738Gen : public TablePage {
public:
    // Template 182 (738) or 213 (737A, 738A).
    explicit DevicePage738Gen(int templateId);

    std::array<DialogComboBox, 2> micPre;  // rows 0 and 1; only row 1 has a window
    std::array<DialogComboBox, 5> system;
    std::array<DialogComboBox, 5> monitor;  // output-bus list 0
};

class DevicePage738Chan : public ChannelGridPage {
public:
    static constexpr int kChannels = 4;
    static constexpr int kColumns = 7;
    // Positions of the input-channel list.
    static constexpr int kButtonAction = 0;
    static constexpr int kChannelStatusSignal = 5;
    // The value of channel 4's "Button Action" (738A) that greys the rest of channel 4.
    static constexpr int kButtonActionExclusive = 4;
    // The value of output-bus setting 0 (738) that greys channel 4.
    static constexpr int kMonitorSourceChannel4 = 9;

    // Template 184 (four channels) or 231 (two channels); the model's input-channel count.
    explicit DevicePage738Chan(int templateId);

    bool OnSetActive() override;
    void afterSettingChanged() override;

protected:
    void onCellCommitted(int channel, int column) override;
    void afterChannelRefresh(int channel) override;

private:
    // 738A: channel 4's "Button Action" at kButtonActionExclusive greys its other six.
    void applyButtonActionRule();
    // 738: output-bus setting 0 at kMonitorSourceChannel4 greys channel 4 but its status.
    void applyMonitorSourceRule();
};

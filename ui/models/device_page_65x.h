#pragma once

// The two pages of the announcer's consoles 657, 658 and 655 (DeviceDlg65x):
// - DevicePage65xGen "General": the microphone strip of mic-pre channel 0 (source, P48 and
//   limiter combo boxes, gain slider with its text and step buttons, level meter with limiter
//   lamp), the fourteen system settings, the main button's mode and the momentary "Activate
//   Main Output" button (never shown: no model has its list). Older firmware narrows two
//   system option lists and has no limiter control.
// - DevicePage65xChan "Talkback Channels": one column of seven combo boxes per input channel
//   of the model (two, four or six); a channel's "Button Mode" is greyed while its "Button
//   Function" holds kButtonFunctionFixed.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/controls/momentary_button.h"
#include "ui/models/channel_grid_page.h"
#include "ui/models/table_page.h"

class DevicePage65xGen : public TablePage {
public:
    static constexpr int kStripLayout = kStripGainSlider | kStripPowerCombo | kStripLimiterCombo;
    // The list type of the momentary button's setting.
    static constexpr auto kMomentaryList = static_cast<SettingsListType>(13);

    // Template 166, 168 or 160.
    explicit DevicePage65xGen(int templateId);

    PageAnswer versionFlags() override;
    PageAnswer settingsReadFlags() override;
    void showPageCapabilities() override;

    // The lines of the capability box: the meter state, and the FPGA build when reported.
    std::vector<std::wstring> capabilityLines() const;

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 14> system;
    std::array<DialogComboBox, 4> buttons;  // only row 0 has a window
    DialogMomentaryButton activateMain;

protected:
    // The momentary button, the meter check boxes and the metered strip.
    void bindMore() override;

private:
    void onSourceChosen();
    // Commits whichever of a switch's two parts has a window.
    void commitSwitch(DialogMicPreStrip::Switch which);
};

class DevicePage65xChan : public ChannelGridPage {
public:
    static constexpr int kButtonMode = 3;
    static constexpr int kButtonFunction = 4;
    static constexpr int kButtonFunctionFixed = 3;

    // Template 164, 167 or 161; the model's input-channel count.
    explicit DevicePage65xChan(int templateId);

protected:
    void onCellCommitted(int channel, int column) override;
    void afterChannelRefresh(int channel) override;

private:
    void applyButtonModeRule(int channel);
};

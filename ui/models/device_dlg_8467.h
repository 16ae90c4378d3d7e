#pragma once

// DeviceDlg8467: the sheet window of the intercom station 8467, with the pages "General"
// (template 201: talk audio, headset, speaker, system and monitor outputs) and "Channel
// Specific" (template 203), made with the window. The twelve channels do not fit on a page:
// "Channel Specific" embeds a grid (template 208, twelve channel columns of eight combo boxes)
// that scrolls horizontally inside the page's frame. Firmware below 1.3 has the older "LED
// Intensity" texts and a two-option "Hot Mic".

#include <QPointer>
#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/devicebase/device_base_page.h"
#include "ui/devicebase/device_base_scroll_dlg.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/channel_grid.h"
#include "ui/models/control_table.h"
#include "ui/models/table_page.h"

class DevicePage8467Gen : public TablePage {
public:
    static constexpr int kLedIntensityRow = 2;  // system list
    static constexpr int kHotMicRow = 3;        // device-specific list

    DevicePage8467Gen();

    // Below firmware 1.3 the older option lists; always leaves the version step to the window.
    PageAnswer versionFlags() override;

    std::array<DialogComboBox, 5> micPre;
    std::array<DialogComboBox, 1> headphone;
    std::array<DialogComboBox, 6> system;
    std::array<DialogComboBox, 9> deviceSpecific;
};

// The scrolling grid: channel c, row j shows position j of input-channel list c. A channel's
// "Button Mode" is greyed while its "Button Function" holds the value 3.
class DevicePage8467ChanCtrl : public DeviceBaseScrollDlg {
public:
    static constexpr int kButtonMode = 0;
    static constexpr int kButtonFunction = 3;
    static constexpr int kButtonFunctionFixed = 3;

    explicit DevicePage8467ChanCtrl(QWidget* parent);

    void doDataExchange(DataExchange& exchange) override { table_.exchange(exchange); }
    bool OnInitDialog() override;
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;

    ChannelGrid grid;

private:
    void applyButtonModeRule(int channel);

    ControlTable table_{*this};
};

// The page: the grid placed on its frame.
class DevicePage8467Chan : public DeviceBasePage {
public:
    DevicePage8467Chan();

    bool OnInitDialog() override;
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;
    // The grid's exchange, in the same direction.
    void updateControls(bool save) override;

    // Made by OnInitDialog; a child window of the page that deletes itself with its window.
    QPointer<DevicePage8467ChanCtrl> grid;
};

class DeviceDlg8467 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg8467(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage8467Gen* general;
    DevicePage8467Chan* channels;
};

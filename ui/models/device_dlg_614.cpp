/*
 * Builds a sheet of two pages, one with a strip and three groups, the other with a grid of combo
 * boxes per channel, and finishes the sheet once the dialog is initialised with a device.
 */
#include "ui/models/device_dlg_614.h"

#include "res/dialogs/device_614_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/models/combo_group_window.h"
#include "ui/models/sheet_window.h"

// The comma operator registers the templates before the base constructor receives the template
// number.
DevicePage614Gen::DevicePage614Gen()
    : StripGroupsPage(
          (registerDevice614Dialogs(), kDevice614GeneralTemplate),
          StripGroupsPage::kRadioStripLayout, radioStripIds(k614Power, k614GainRadios),
          {{{SettingsListType::Headphone, k614Headphone, k614HeadphoneLabels, k614HeadphoneGroup},
            {SettingsListType::Buttons, k614Buttons, k614ButtonLabels, IDC_STATIC},
            {SettingsListType::System, k614System, k614SystemLabels, k614SystemGroup}}}) {}

void DevicePage614Gen::showPageCapabilities() {
    showCapabilities();
}

// The two-dimensional id array is passed as one flat span, row by row: k614ChannelCombos[i][j] is
// element i * k614Columns + j.
DevicePage614Chan::DevicePage614Chan()
    : ChannelGridPage((registerDevice614Dialogs(), kDevice614ChannelTemplate), k614Channels,
                      k614Columns, std::span(&k614ChannelCombos[0][0], k614Channels * k614Columns),
                      k614ChannelLabelBase, false) {}

DeviceDlg614::DeviceDlg614(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage614Gen),
      channels(new DevicePage614Chan) {
    addPage(general);
    addPage(channels);
}

bool DeviceDlg614::OnInitDialog() {
    Dialog::OnInitDialog();
    // Without a device, initialisation ends before finishSheetWindow but still returns true.
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

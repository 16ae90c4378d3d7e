/*
 * Describes the two pages of a sheet window as tables of control ids and setting lists, which the
 * base pages turn into bound controls. The only logic of its own is the version step, which swaps
 * in a shorter option list on older firmware and reloads the combo boxes that show it.
 */
#include "ui/models/device_dlg_8448.h"

#include "models/firmware_options.h"
#include "res/dialogs/device_8448_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/models/combo_group_window.h"
#include "ui/models/sheet_window.h"

namespace {

// The major number is in the low byte: 0x0002 has byte 0 = 2 and byte 1 = 0, which is 2.0.
constexpr std::uint32_t k8448Firmware20 = 0x0002;  // version code: byte 0 major, byte 1 minor

}  // namespace

DevicePage8448Gen::DevicePage8448Gen()
    : StripGroupsPage(
          (registerDevice8448Dialogs(), kDevice8448GeneralTemplate),
          StripGroupsPage::kRadioStripLayout, radioStripIds(k8448Power, k8448GainRadios),
          {{{SettingsListType::Headphone, k8448Headphone, k8448HeadphoneLabels, k8448SidetoneGroup},
            {SettingsListType::Buttons, k8448Buttons, k8448ButtonLabels, k8448AuxButtonGroup},
            {SettingsListType::System, k8448System, k8448SystemLabels, IDC_STATIC}}}) {}

// The two-dimensional id table is passed as one flat run, channel by channel: with four columns,
// channel 2, column 1 is element 9.
DevicePage8448Chan::DevicePage8448Chan()
    : ChannelGridPage((registerDevice8448Dialogs(), kDevice8448ChannelTemplate), k8448Channels,
                      k8448Columns,
                      std::span(&k8448ChannelCombos[0][0], k8448Channels * k8448Columns),
                      k8448ChannelLabelBase, false) {}

PageAnswer DevicePage8448Chan::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::WindowRule;
    if (window->compareDeviceVersion(k8448Firmware20) < 0) {
        // The options must be replaced before the loop, since each cell reloads from them.
        applyFirmwareOptions(*window->device, 1, 1);
        for (int c = 0; c < k8448Channels; ++c) {
            cell(c, kButtonFunction).reloadOptions();
        }
        window->setRefreshPending();
    }
    return PageAnswer::WindowRule;
}

DeviceDlg8448::DeviceDlg8448(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage8448Gen),
      channels(new DevicePage8448Chan) {
    addPage(general);
    addPage(channels);
}

bool DeviceDlg8448::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

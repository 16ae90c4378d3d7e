/*
 * Builds a sheet window with a page of fixed control groups and a page that hosts a separate
 * scrolling grid dialog. The grid binds its own control table to the device of its owner window.
 * The hosting page only creates and places the grid, then passes setting changes and data
 * exchanges on to it. One greying rule links two columns of each channel and runs after binding,
 * refreshing or a user's choice.
 */
#include "ui/models/device_dlg_8467.h"

#include "models/firmware_options.h"
#include "res/dialogs/device_8467_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr SettingsKey kFirstList{-1, -1, 0};
// The major number is in the low byte: 0x0301 has byte 0 = 1 and byte 1 = 3, which is 1.3.
constexpr std::uint32_t kFirmware13 = 0x0301;  // version code: byte 0 major, byte 1 minor
// Firmware option sets of the model: 1 "Hot Mic", 2 the "LED Intensity" texts.
constexpr int kHotMicOptions = 1;
constexpr int kLedIntensityOptions = 2;

}  // namespace

// --- DevicePage8467Gen --------------------------------------------------------------------

DevicePage8467Gen::DevicePage8467Gen()
    : TablePage((registerDevice8467Dialogs(), kDevice8467GeneralTemplate)) {
    table.group(std::span(micPre), SettingsListType::MicPre, k8467MicPre, k8467MicPreLabels,
                k8467TalkGroup, {.key = kFirstList});
    table.group(std::span(headphone), SettingsListType::Headphone, k8467Headphone,
                k8467HeadphoneLabels, k8467HeadsetGroup);
    table.group(std::span(system), SettingsListType::System, k8467System, k8467SystemLabels,
                k8467SpeakerGroup);
    table.group(std::span(deviceSpecific), SettingsListType::DeviceSpecific, k8467DeviceSpecific,
                k8467DeviceSpecificLabels);
}

PageAnswer DevicePage8467Gen::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::WindowRule;
    if (window->compareDeviceVersion(kFirmware13) < 0) {
        // Both option sets are replaced first, because the two combo boxes below reload from them.
        applyFirmwareOptions(*window->device, kLedIntensityOptions, 1);
        applyFirmwareOptions(*window->device, kHotMicOptions, 1);
        system[kLedIntensityRow].reloadOptions();
        deviceSpecific[kHotMicRow].reloadOptions();
        window->setRefreshPending();
    }
    return PageAnswer::WindowRule;
}

// --- DevicePage8467ChanCtrl ---------------------------------------------------------------

DevicePage8467ChanCtrl::DevicePage8467ChanCtrl(QWidget* parent)
    : DeviceBaseScrollDlg((registerDevice8467Dialogs(), kDevice8467GridTemplate), parent),
      grid(k8467Channels, k8467Columns,
           std::span(&k8467ChannelCombos[0][0], k8467Channels * k8467Columns),
           k8467ChannelLabelBase) {
    // A new choice in the function column can change whether the mode box of the same channel is
    // available, so the rule runs for that channel alone.
    grid.commitOnSelection(*this, [this](int channel, int column) {
        if (column == kButtonFunction) applyButtonModeRule(channel);
    });
    // The same rule is handed to the table with the grid, so that it also covers values that do
    // not come from a user's choice.
    table_.unit(grid.unit([this](int channel) { applyButtonModeRule(channel); }));
}

bool DevicePage8467ChanCtrl::OnInitDialog() {
    DeviceBaseScrollDlg::OnInitDialog();  // the first exchange binds the template's controls
    HBBaseDlg* owner = ownerDlg();
    if (owner == nullptr || owner->device == nullptr) return true;
    // The grid has no microphone strips, but bind takes a list of them, so it gets an empty one.
    std::vector<DialogMicPreStrip*> noStrips;
    table_.bind(owner, owner->device, noStrips);
    // A second exchange is needed, as the first ran before the table was bound to the device.
    updateData(false);
    return true;
}

void DevicePage8467ChanCtrl::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HBBaseDlg* owner = ownerDlg();
    if (owner == nullptr || owner->device == nullptr) return;
    table_.refresh(category, key);
    owner->setRefreshPending();
}

// Works from the function setting's value, not its position in the list: 3 greys the mode box, and
// any other value makes it available again.
void DevicePage8467ChanCtrl::applyButtonModeRule(int channel) {
    setGreyed(grid.cell(channel, kButtonMode),
              grid.cell(channel, kButtonFunction).loadInt() == kButtonFunctionFixed);
}

// --- DevicePage8467Chan -------------------------------------------------------------------

DevicePage8467Chan::DevicePage8467Chan()
    : DeviceBasePage((registerDevice8467Dialogs(), kDevice8467ChannelTemplate)) {}

bool DevicePage8467Chan::OnInitDialog() {
    PropertyPage::OnInitDialog();
    QWidget* frame = item(k8467GridFrame);
    // The grid shares the frame's parent, so both use the same coordinates and the frame's
    // geometry can be copied unchanged.
    grid = new DevicePage8467ChanCtrl(frame->parentWidget());
    // The owner is set before create(), because the grid's OnInitDialog takes the device from it
    // and binds nothing without one.
    grid->setOwnerDlg(parentDlg());
    grid->create();
    grid->setGeometry(frame->geometry());
    grid->show();
    return true;
}

void DevicePage8467Chan::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    // The grid is null until OnInitDialog has run, and again once its window has been deleted, so
    // a change arriving then is dropped.
    if (grid != nullptr) grid->onSettingChanged(category, key);
}

void DevicePage8467Chan::updateControls(bool save) {
    if (grid != nullptr) grid->updateData(save);
}

// --- DeviceDlg8467 ------------------------------------------------------------------------

DeviceDlg8467::DeviceDlg8467(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage8467Gen),
      channels(new DevicePage8467Chan) {
    addPage(general);
    addPage(channels);
}

bool DeviceDlg8467::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

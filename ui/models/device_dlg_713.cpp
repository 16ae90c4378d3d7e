/*
 * Binds the combo boxes of two pages to setting lists and then cuts options and controls back to
 * what the reported firmware knows. On the General page two paths guard the microphone source:
 * onSourceChosen stops a forbidden choice before it is committed, and enforceAuxSource corrects a
 * source that became forbidden through the switch or a device report. On the channel page each
 * channel's button function decides whether its button mode can be used. The dialog adds both
 * pages in its constructor and finishes the sheet once it has a device.
 */
#include "ui/models/device_dlg_713.h"

#include "models/firmware_options.h"
#include "res/dialogs/device_713_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "settings/device_info_settings.h"
#include "ui/controls/control_binding.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/message_box.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/sheet_window.h"

namespace {

// The mic-pre boxes and micPreList share this key, so the interlock reads the same list that the
// boxes are bound to.
constexpr SettingsKey kFirstList{-1, -1, 0};
// Version codes: byte 0 major, byte 1 minor, bytes 2-3 build.
constexpr std::uint32_t kFirmware20 = 0x0002;
// The major number is the low byte, so these codes do not sort as plain integers: 1.5 is 0x0501,
// larger than 0x0302 for 2.3. Compare them through compareDeviceVersion.
constexpr std::uint32_t kFirmware23 = 0x0302;
constexpr std::uint32_t kFirmware27 = 0x0702;
constexpr std::uint32_t kFirmware29 = 0x0902;
// Minor 10 is the byte 0x0A, not two decimal digits.
constexpr std::uint32_t kFirmware2_10_0 = 0x0A02;
// Rows of the General page's groups.
constexpr int kGooseneckGainRow = 3;
constexpr int kAuxTrimRow = 4;
// A position in the micPre array; the interlock looks the switch up in the settings list by
// kAuxAllowedSetting, 28.
constexpr int kAuxAllowedRow = 5;
constexpr int kLedIntensityRow = 2;
constexpr int kRemoteInput1Row = 3;
constexpr int kRemoteInput2Row = 4;

}  // namespace

// --- DevicePage71xSys ---------------------------------------------------------------------

DevicePage71xSys::DevicePage71xSys()
    : TablePage((registerDevice713Dialogs(), kDevice713GeneralTemplate)) {
    table.group(std::span(micPre), SettingsListType::MicPre, k713MicPre, k713MicPreLabels,
                k713MicGroup, {.key = kFirstList});
    table.group(std::span(headphone), SettingsListType::Headphone, k713Headphone,
                k713HeadphoneLabels, k713HeadsetGroup);
    table.group(std::span(system), SettingsListType::System, k713System, k713SystemLabels,
                k713SpeakerGroup);
    table.group(std::span(deviceSpecific), SettingsListType::DeviceSpecific, k713DeviceSpecific,
                k713DeviceSpecificLabels);
    // The aux input interlock follows the user's choices and the device's reports; the start-up
    // leaves the source as the device has it.
    setCommandHandler(k713MicPre[0], ControlNotify::SelectionChanged, [this] { onSourceChosen(); });
    // The commit comes first because enforceAuxSource reads the switch from the settings list, not
    // from the box.
    setCommandHandler(k713MicPre[kAuxAllowedRow], ControlNotify::SelectionChanged, [this] {
        micPre[kAuxAllowedRow].commitUserChange();
        enforceAuxSource();
    });
    table.unit({{}, {}, [this](SettingsListType category, const SettingsKey&) {
                    if (category == SettingsListType::MicPre) enforceAuxSource();
                }});
}

// Returns null without a device; both users of the list then skip the interlock.
HBSettingsList* DevicePage71xSys::micPreList() const {
    HarbrookDevice* device = pageDevice();
    return device != nullptr ? device->getSettingsList(SettingsListType::MicPre, kFirstList)
                             : nullptr;
}

void DevicePage71xSys::onSourceChosen() {
    HBSettingsList* list = micPreList();
    if (auxSourceCheck && list != nullptr) {
        // The list still holds the old source, as the new choice is not committed yet. Its option
        // index is kept so that a refused choice can be put back.
        const int noted = list->getOptionIndex(kSourceSetting);
        updateData(true);
        // The switch is tested by value, the chosen source by option index (2), which differs from
        // the aux input's value (4). A device without setting 28 is not restricted.
        if (list->hasSetting(kAuxAllowedSetting) && list->getInt(kAuxAllowedSetting) == 0 &&
            micPre[0].optionIndex == kAuxSourceIndex) {
            messageBox(this, L"Enable Dante Aux In as Mic In Source\nbefore selecting this source.",
                       L"Microphone Input Source", MessageBoxIcon::Information);
            // Restores the box and returns before the commit, so the refused source never becomes
            // the setting.
            micPre[0].optionIndex = noted;
            updateData(false);
            return;
        }
    }
    micPre[0].commitUserChange();
}

// With the switch at 0 and the source at 4, the source is set to 0 and committed. Any other pair
// leaves the source alone, but a refresh is still marked as pending.
void DevicePage71xSys::enforceAuxSource() {
    HBSettingsList* list = micPreList();
    if (!auxSourceCheck || list == nullptr || !list->hasSetting(kAuxAllowedSetting)) return;
    if (list->getInt(kAuxAllowedSetting) == 0 && list->getInt(kSourceSetting) == kAuxSourceValue) {
        micPre[0].setValueAndCommit(0);
    }
    parentDlg()->setRefreshPending();
}

// The limits add up: firmware 1.5 passes through all three blocks below, 2.5 through the first
// two, and 2.9 through none. Capabilities are requested from 2.0 on, and the answer tells the
// caller whether reads were started.
PageAnswer DevicePage71xSys::versionFlags() {
    HarbrookDevice* device = pageDevice();
    DeviceBaseDlg* window = parentDlg();
    if (device == nullptr) return PageAnswer::NoOpinion;
    PageAnswer answer = PageAnswer::Done;
    if (window->compareDeviceVersion(kFirmware20) >= 0) {
        window->requestDeviceInfo(DeviceInfoCapabilities);
        answer = PageAnswer::ReadsStarted;
    }
    bool changed = false;
    if (window->compareDeviceVersion(kFirmware29) < 0) {
        applyFirmwareOptions(*device, 3, 1);
        // Each change of a setting's options is followed by a reload of its box, which would
        // otherwise still offer the former choices.
        system[kLedIntensityRow].reloadOptions();
        changed = true;
    }
    if (window->compareDeviceVersion(kFirmware27) < 0) {
        applyFirmwareOptions(*device, 2, 1);
        micPre[kGooseneckGainRow].reloadOptions();
    }
    if (window->compareDeviceVersion(kFirmware20) < 0) {
        applyFirmwareOptions(*device, 1, 1);
        micPre[0].reloadOptions();
        micPre[kAuxTrimRow].setState(ControlState::Hidden);
        micPre[kAuxAllowedRow].setState(ControlState::Hidden);
        // Nothing sets this back to true, so both interlock paths stay off for the life of the
        // page.
        auxSourceCheck = false;
        system[kRemoteInput1Row].setState(ControlState::Hidden);
        system[kRemoteInput2Row].setState(ControlState::Hidden);
    }
    if (changed) window->setRefreshPending();
    return answer;
}

// --- DevicePage71xChan --------------------------------------------------------------------

DevicePage71xChan::DevicePage71xChan()
    : ChannelGridPage((registerDevice713Dialogs(), kDevice713ChannelTemplate), k713Channels,
                      k713Columns, std::span(&k713ChannelCombos[0][0], k713Channels * k713Columns),
                      k713ChannelLabelBase, false) {}

void DevicePage71xChan::onCellCommitted(int channel, int column) {
    if (column == kButtonFunction) applyButtonModeRule(channel);
}

void DevicePage71xChan::afterChannelRefresh(int channel) {
    applyButtonModeRule(channel);
}

// Function value 3 greys the button mode; another value frees it again. It runs after a commit in
// the function column and after each channel refresh, so user and device changes have the same
// effect.
void DevicePage71xChan::applyButtonModeRule(int channel) {
    setGreyed(cell(channel, kButtonMode),
              cell(channel, kButtonFunction).loadInt() == kButtonFunctionFixed);
}

// Firmware 2.2 gets reduced headset routing and button function choices and a greyed listen mode;
// 2.5 keeps the listen mode; 2.9 is limited only in the button function; 2.11 is left as it is.
PageAnswer DevicePage71xChan::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::Done;
    HarbrookDevice& device = *window->device;
    const bool below29 = window->compareDeviceVersion(kFirmware29) < 0;
    if (below29) {
        applyFirmwareOptions(device, 4, 1);
        for (int c = 0; c < k713Channels; ++c) {
            cell(c, kHeadsetRouting).reloadOptions();
        }
    }
    if (window->compareDeviceVersion(kFirmware23) < 0) {
        for (int c = 0; c < k713Channels; ++c) {
            setGreyed(cell(c, kListenMode), true);
        }
    }
    // Up to and including 2.10.0.
    if (window->compareDeviceVersion(kFirmware2_10_0) <= 0) {
        applyFirmwareOptions(device, 5, 1);
        for (int c = 0; c < k713Channels; ++c) {
            cell(c, kButtonFunction).reloadOptions();
        }
        window->setRefreshPending();
    } else if (below29) {
        window->setRefreshPending();
    }
    return PageAnswer::Done;
}

// --- DeviceDlg71x -------------------------------------------------------------------------

DeviceDlg71x::DeviceDlg71x(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(kDevice71xFrameTemplate), parent),
      general(new DevicePage71xSys),
      channels(new DevicePage71xChan) {
    addPage(general);
    addPage(channels);
}

bool DeviceDlg71x::OnInitDialog() {
    Dialog::OnInitDialog();
    // Without a device the sheet is left unfinished, though its pages are already added.
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

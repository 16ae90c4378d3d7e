/*
 * Builds two pages from tables of setting rows and keeps their controls in step with the console's
 * firmware, capabilities and operating mode. The page constructors bind the controls, and the
 * dialog adds both pages before its initialisation finishes the sheet. On the General page the
 * version step decides whether capabilities are requested, and the settings step later switches
 * the Capabilities command by the result. On the tally page both interlocks judge by
 * manualOutputs: one answers the user's choice, the other a report of system settings.
 */
#include "ui/models/device_dlg_616.h"

#include "models/device_option.h"
#include "res/dialogs/device_616_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "res/dialogs/device_window_bars.h"
#include "settings/device_info_settings.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/device_boxes.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"
#include "ui/models/sheet_window.h"

namespace {

// Three boxes from row 3 take rows 3 to 5, so the buttons start at row 6. Adding a configuration
// box moves the button row too.
constexpr int kConfigurationRow = 3;  // system rows of the tally sources and buttons
constexpr int kButtonRow = 6;
constexpr std::uint32_t kFirmware11 = 0x0101;  // version code: byte 0 major, byte 1 minor

MicPreStripIds sliderStripIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k616Power;
    ids.gain = k616GainSlider;
    ids.sliderMaximum = k616SliderMarks[0];
    ids.sliderMinimum = k616SliderMarks[1];
    ids.gainText = k616GainText;
    ids.gainUp = k616GainUp;
    ids.gainDown = k616GainDown;
    return ids;
}

// One id for the one-element span of deviceSpecific: the switch gets its row in the table, but no
// control on the page. Its only display is the box of showPageCapabilities.
constexpr int k616NoWindow[] = {IDC_STATIC};

}  // namespace

// --- DevicePage616Gen ---------------------------------------------------------------------

DevicePage616Gen::DevicePage616Gen()
    : StripGroupsPage(
          (registerDevice616Dialogs(), kDevice616GeneralTemplate), kSliderStripLayout,
          sliderStripIds(),
          {{{SettingsListType::Headphone, k616Headphone, k616HeadphoneLabels, k616HeadphoneGroup},
            {SettingsListType::Buttons, k616Buttons, k616ButtonLabels, k616ButtonGroup},
            {SettingsListType::System, k616System, k616SystemLabels, IDC_STATIC}}}) {
    table.group(std::span(&deviceSpecific, 1), SettingsListType::DeviceSpecific, k616NoWindow);
}

// Firmware 1.0 stops at the comparison and is never asked; 1.1 and later go on. The option flags
// are set before the request goes out, and fetch_or adds them atomically without clearing options
// already set.
PageAnswer DevicePage616Gen::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::NoOpinion;
    if (window->compareDeviceVersion(kFirmware11) < 0) return PageAnswer::Done;
    window->device->options.fetch_or(OptionDeviceInfoCommand | OptionAskCapabilities);
    window->requestDeviceInfo(DeviceInfoCapabilities);
    return PageAnswer::ReadsStarted;
}

// The command is set both ways here, so a device that does not report the bit loses it again.
PageAnswer DevicePage616Gen::settingsReadFlags() {
    if (DeviceBaseDlg* window = parentDlg()) {
        window->bars().enableCommand(kCmdCapabilities, window->hasCapability(kDeviceSpecific1));
    }
    return PageAnswer::WindowRule;
}

void DevicePage616Gen::showPageCapabilities() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr) return;
    // The box lives on the stack, and the window knows it only while doModal runs. The pointer
    // must be cleared afterwards, or the window would keep the address of a destroyed box.
    DeviceCapabilitiesCheckDlg box(&deviceSpecific, nullptr, window);
    window->setCapabilitiesBox(&box);
    box.doModal();
    window->setCapabilitiesBox(nullptr);
}

// --- DevicePage616Tally -------------------------------------------------------------------

DevicePage616Tally::DevicePage616Tally()
    : TablePage((registerDevice616Dialogs(), kDevice616TallyTemplate)) {
    table.group(std::span(configuration), SettingsListType::System, k616TallyConfiguration,
                k616TallyConfigurationLabels, k616ConfigurationGroup,
                {.firstRow = kConfigurationRow});
    // The box stays enabled: each button greys on its own.
    table.group(std::span(buttons), SettingsListType::System, k616TallyButtons,
                k616TallyButtonLabels, IDC_STATIC,
                {.firstRow = kButtonRow, .captionMode = kCaptionOnOff});
    // The interlocks follow the user's choice and each report, not the page's start-up, which
    // leaves the outputs as the device has them.
    for (std::size_t k = 0; k < configuration.size(); ++k) {
        // The choice is committed before the interlock runs, so that manualOutputs judges by the
        // new source or mode. The index k is captured by value because the handler outlives the
        // loop.
        setCommandHandler(k616TallyConfiguration[k], ControlNotify::SelectionChanged, [this, k] {
            configuration[k].commitUserChange();
            applyButtonInterlock();
        });
    }
    table.unit({{}, {}, [this](SettingsListType category, const SettingsKey&) {
                    if (category == SettingsListType::System) applyRefreshInterlock();
                }});
}

// With both sources at 0 and the mode at 1 the result is {true, false}: output 1 stays manual,
// output 2 does not. The order matches the order of the buttons array.
std::array<bool, 2> DevicePage616Tally::manualOutputs() const {
    const bool modeManual = configuration[kOperatingMode].loadInt() == kManual;
    return {configuration[kOutput1Source].loadInt() == kManual,
            configuration[kOutput2Source].loadInt() == kManual && modeManual};
}

void DevicePage616Tally::applySourceRule() {
    setGreyed(configuration[kOutput2Source], configuration[kOperatingMode].loadInt() != kManual);
}

// Also sets the source box, since a changed operating mode affects both output 2's button and the
// choice of its source.
void DevicePage616Tally::applyButtonInterlock() {
    applyOnOffButtonStates(buttons, manualOutputs());
    applySourceRule();
}

// Runs after a report of system settings and needs the device, which applyOnOffRefresh works on.
// Without a device only the greying of the source box is brought up to date.
void DevicePage616Tally::applyRefreshInterlock() {
    HarbrookDevice* device = pageDevice();
    if (device != nullptr) applyOnOffRefresh(*device, buttons, manualOutputs());
    applySourceRule();
}

// --- DeviceDlg616 -------------------------------------------------------------------------

DeviceDlg616::DeviceDlg616(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(kDevice616FrameTemplate), parent),
      general(new DevicePage616Gen),
      tally(new DevicePage616Tally) {
    addPage(general);
    addPage(tally);
}

bool DeviceDlg616::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    // Until the device reports "Device Specific 1" there is nothing to set in the box.
    bars().enableCommand(kCmdCapabilities, hasCapability(DevicePage616Gen::kDeviceSpecific1));
    return true;
}

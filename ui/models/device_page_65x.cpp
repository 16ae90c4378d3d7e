/*
 * Implements a general settings page and a per-channel grid page for one family of devices. The
 * general page describes its strip and combo boxes to the table in the constructor; bindMore then
 * attaches what the table does not cover, the momentary button, the two check boxes and the
 * metered strip. Settings reports and user choices both end in refreshing the meter states, and
 * versionFlags adapts the controls to the firmware. The grid page only adds a greying rule between
 * two columns. Both constructors use a comma expression, so the dialogs are registered before the
 * template id reaches the base class.
 */
#include "ui/models/device_page_65x.h"

#include <QDialog>

#include "models/firmware_options.h"
#include "res/dialogs/device_65x_dialogs.h"
#include "settings/device_info_settings.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/device_boxes.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicebase/strip_meters.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kMeterSwitchRow = 14;  // system rows of the page's two check boxes
constexpr int kSecondSwitchRow = 15;
constexpr std::uint32_t kFpgaBuildCapability = 0x200;
// System rows whose option lists older firmware narrows.
constexpr int kDanteAuxOutputRow = 1;
constexpr int k65xLedIntensityRow = 2;
// Firmware thresholds (version codes: byte 0 major, byte 1 minor).
constexpr std::uint32_t kFirmware30 = 0x0003;
// The low byte is the major number: 0x0903 reads as 3.9. Compared as plain integers, 4.0 (0x0004)
// would rank below it, so the major byte has to be weighed first.
constexpr std::uint32_t kFirmware39 = 0x0903;
// The main button's rows: only row 0 has a window.
constexpr int k65xButtonIds[] = {k65xButtonMode, IDC_STATIC, IDC_STATIC, IDC_STATIC};
constexpr int k65xButtonLabels[] = {k65xButtonModeLabel, IDC_STATIC, IDC_STATIC, IDC_STATIC};

MicPreStripIds stripIds() {
    MicPreStripIds ids;
    ids.source = k65xSource;
    ids.switches[DialogMicPreStrip::Power] = k65xPhantom;
    ids.switches[DialogMicPreStrip::Limiter] = k65xLimiter;
    ids.gain = k65xGainSlider;
    ids.sliderMaximum = k65xSliderMarks[0];
    ids.sliderCentre = k65xSliderMarks[1];
    ids.sliderMinimum = k65xSliderMarks[2];
    ids.gainText = k65xGainText;
    ids.gainUp = k65xGainUp;
    ids.gainDown = k65xGainDown;
    ids.meter = k65xMeter;
    ids.lamp = k65xLimiterLamp;
    return ids;
}

}  // namespace

// --- DevicePage65xGen ---------------------------------------------------------------------

DevicePage65xGen::DevicePage65xGen(int templateId)
    : TablePage((registerDevice65xDialogs(), templateId)) {
    // The table is told not to meter this strip although it has a meter; bindMore enters it into
    // strips itself.
    table.strip(strip, stripIds(), kStripLayout, {.metered = false});
    table.group(std::span(system), SettingsListType::System, k65xSystem, k65xSystemLabels);
    table.group(std::span(buttons), SettingsListType::Buttons, k65xButtonIds, k65xButtonLabels,
                k65xMainGroup);
    table.rule(SettingsListType::Buttons, [this] { activateMain.applyEnableRule(); },
               {k65xButtonMode});
    // Only the third callback is filled, the one that receives settings reports. A system report
    // can carry the meter switch, so the meter state is read again before the strips are updated
    // from it.
    table.unit({{}, {}, [this](SettingsListType category, const SettingsKey&) {
                    if (category == SettingsListType::MicPre) {
                        updateStripMeterStates();
                    } else if (category == SettingsListType::System) {
                        parentDlg()->readMeterState();
                        updateMeterStrips();
                    }
                }});
    // The strip's source, and its switches by whichever part has a window.
    setCommandHandler(k65xSource, ControlNotify::SelectionChanged, [this] { onSourceChosen(); });
    setCommandHandler(k65xPhantom, ControlNotify::SelectionChanged,
                      [this] { commitSwitch(DialogMicPreStrip::Power); });
    // Unlike the phantom switch, the limiter also affects the meter, which shows the limiter lamp.
    setCommandHandler(k65xLimiter, ControlNotify::SelectionChanged, [this] {
        commitSwitch(DialogMicPreStrip::Limiter);
        updateStripMeterStates();
    });
}

void DevicePage65xGen::bindMore() {
    HarbrookDevice* device = pageDevice();
    DeviceBaseDlg* window = parentDlg();
    const auto [momentaryId, momentaryState] = rowBinding(device, kMomentaryList, {}, 0);
    // Attached first, although the state found here is overridden at the end of this method.
    activateMain.attach(window, device, kMomentaryList, momentaryId, momentaryState);
    // The momentary button takes the place of the template's push button, which reports
    // clicks only, not the press and the release.
    if (QWidget* templateButton = item(k65xActivateMain)) {
        // Caption, geometry and parent are taken from the template button while it still exists.
        // The id is pointed at the new button before the old one is deleted, so that a lookup by
        // id does not lead to a destroyed widget.
        activateMain.createWindow(itemText(k65xActivateMain), templateButton->geometry(),
                                  templateButton->parentWidget(), k65xActivateMain);
        addItem(k65xActivateMain, activateMain.button());
        delete templateButton;
    }
    window->setCommandHandler(k65xActivateMain, [this] { activateMain.commitUserChange(); });

    // Metering starts as off; the system report handled in the constructor brings the state read
    // from the device.
    window->meterState.store(MeterStateOff);
    const auto [meterId, meterState] =
        rowBinding(device, SettingsListType::System, {}, kMeterSwitchRow);
    meterCheckBox.attachWithCaptionMode(window, device, SettingsListType::System, 0, meterId,
                                        meterState);
    const auto [secondId, secondState] =
        rowBinding(device, SettingsListType::System, {}, kSecondSwitchRow);
    secondCheckBox.attachWithCaptionMode(window, device, SettingsListType::System, 0, secondId,
                                         secondState);
    strips = {&strip};
    // Switched on for every device here; versionFlags clears the flag again for firmware below
    // 3.0.
    device->displayFlags.fetch_or(kDisplayLimiterLamps);
    updateMeterStrips();
    // Comes last so that it replaces the state passed to attach.
    activateMain.setState(ControlState::Hidden);
}

void DevicePage65xGen::onSourceChosen() {
    // The choice is committed first because the refresh that follows depends on the source now in
    // force.
    strip.sourceCombo.commitUserChange();
    // A new source rebinds the strip's parts to that source's settings.
    strip.refresh();
    parentDlg()->setRefreshPending();
    updateStripMeterStates();
}

// The layout asks for combo boxes for both switches, so the combo branch is the usual one here.
// When neither part has a window, nothing is committed.
void DevicePage65xGen::commitSwitch(DialogMicPreStrip::Switch which) {
    DialogMicPreStrip::SwitchControls& parts = strip.switches[which];
    if (parts.combo.controlWindow() != nullptr) {
        parts.combo.commitUserChange();
    } else if (parts.check.controlWindow() != nullptr) {
        parts.check.commitUserChange();
    }
}

// The two thresholds are tested independently. Firmware 2.5 takes the limiter away and narrows
// both option lists, 3.5 requests the capabilities and narrows one list, and 3.9 only requests the
// capabilities. ReadsStarted is answered only when that request has been sent.
PageAnswer DevicePage65xGen::versionFlags() {
    HarbrookDevice* device = pageDevice();
    DeviceBaseDlg* window = parentDlg();
    if (device == nullptr) return PageAnswer::NoOpinion;
    PageAnswer answer = PageAnswer::Done;
    const bool below30 = window->compareDeviceVersion(kFirmware30) < 0;
    if (!below30) {
        window->requestDeviceInfo(DeviceInfoCapabilities);
        answer = PageAnswer::ReadsStarted;
    } else {
        device->displayFlags.fetch_and(~kDisplayLimiterLamps);
        strip.switches[DialogMicPreStrip::Limiter].combo.setState(ControlState::Disabled);
        if (QWidget* label = item(k65xLimiterLabel)) label->setEnabled(false);
        strip.meter.setLimiterState(ControlState::Hidden);
        applyFirmwareOptions(*device, 1, 1);
        // The combo box has to reload after the option list is narrowed, or it would go on
        // offering the old choices.
        system[k65xLedIntensityRow].reloadOptions();
        window->setRefreshPending();
    }
    if (window->compareDeviceVersion(kFirmware39) < 0) {
        applyFirmwareOptions(*device, 2, 1);
        system[kDanteAuxOutputRow].reloadOptions();
        window->setRefreshPending();
    }
    return answer;
}

PageAnswer DevicePage65xGen::settingsReadFlags() {
    return PageAnswer::WindowRule;
}

// Needs a parent window, which showPageCapabilities checks before calling. The meter line is
// always present; the build line follows only when the capability bit is set.
std::vector<std::wstring> DevicePage65xGen::capabilityLines() const {
    std::vector<std::wstring> lines{L"Audio Meter: " + parentDlg()->meterStateText()};
    const HarbrookDevice* device = pageDevice();
    if (device != nullptr && (device->capabilities.load() & kFpgaBuildCapability) != 0) {
        lines.push_back(L"Main FPGA Build: " + device->getFpga1Version().text);
    }
    return lines;
}

void DevicePage65xGen::showPageCapabilities() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr) return;
    DeviceCapabilitiesDlg box(window);
    for (const std::wstring& line : capabilityLines()) {
        box.addLine(line);
    }
    // The box lives on the stack, so the window may know it only while doModal runs. The pointer
    // is cleared afterwards, before the box is destroyed on return.
    window->setCapabilitiesBox(&box);
    box.doModal();
    window->setCapabilitiesBox(nullptr);
}

// --- DevicePage65xChan --------------------------------------------------------------------

DevicePage65xChan::DevicePage65xChan(int templateId)
    : ChannelGridPage((registerDevice65xDialogs(), templateId), k65xChannels, k65xColumns,
                      std::span(&k65xChannelCombos[0][0], k65xChannels * k65xColumns),
                      k65xChannelLabelBase, true) {}

void DevicePage65xChan::onCellCommitted(int channel, int column) {
    if (column == kButtonFunction) applyButtonModeRule(channel);
}

// A refresh may bring a different button function, so the rule is applied again.
void DevicePage65xChan::afterChannelRefresh(int channel) {
    applyButtonModeRule(channel);
}

// A function value of 3 greys the mode cell of the same channel; any other value releases it.
void DevicePage65xChan::applyButtonModeRule(int channel) {
    setGreyed(cell(channel, kButtonMode),
              cell(channel, kButtonFunction).loadInt() == kButtonFunctionFixed);
}

#include "ui/models/device_dlg_87x.h"

#include "res/dialogs/device_87x_dialogs.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kBlinkStatus = 3;      // a party-line or output status that blinks its lamp
constexpr int kActiveStatus = 1;     // a party line that is active
constexpr int kCallLightStatus = 1;  // an auto-null status of 1 blinks the call light
constexpr int kAutoNullA = 45;       // system setting of channel A's (or 1's) auto null
constexpr int kAutoNullB = 46;       // of channel B's
constexpr int kCaptionOnOff = 1;     // the switches read "On" or "Off" after their value

int status(const HarbrookDevice& device, int id) {
    return device.statusList != nullptr ? device.statusList->getInt(id) : 0;
}

void addBitmaps(DialogPicture& lamp, std::initializer_list<int> bitmaps) {
    for (const int bitmap : bitmaps) {
        lamp.addBitmap(bitmap);
    }
}

// Enables or greys a channel's auto-null switch when its enable state changed. Greying stores
// the switch off in the device model, as the device itself turns auto null off; nothing is
// sent.
void applyAutoNull(HarbrookDevice& device, DialogCheckBox& autoNull, bool enable, bool& memory,
                   int settingId) {
    if (enable == memory) return;
    memory = enable;
    if (!enable) {
        if (device.systemList != nullptr) device.systemList->setInt(settingId, 0);
        autoNull.refreshFromSetting();
        autoNull.setState(ControlState::Disabled);
    } else {
        autoNull.setState(ControlState::Enabled);
    }
}

}  // namespace

// --- StatusLampWindow ---------------------------------------------------------------------

StatusLampWindow::StatusLampWindow(int templateId, QWidget* parent, std::span<DialogPicture> lamps)
    : DeviceBaseDlg(templateId, parent), lamps_(lamps) {
    registerLampBitmaps();
}

void StatusLampWindow::onHalfSecond() {
    for (DialogPicture& lamp : lamps_) {
        lamp.toggleLocalFlag();
    }
}

void StatusLampWindow::setBlinking(std::span<const bool> blinking) {
    bool any = false;
    for (std::size_t k = 0; k < std::min(lamps_.size(), blinking.size()); ++k) {
        DialogPicture& lamp = lamps_[k];
        if (blinking[k]) {
            any = true;
            if (lamp.toggleMode != 1) {
                lamp.toggleMode = 1;
                lamp.toggleState = 1;
            }
        } else if (lamp.toggleMode == 1) {
            // Steady again: back to the bitmap of its value.
            lamp.toggleMode = 0;
            lamp.toggleState = 1;
            lamp.show(lamp.optionIndex);
        }
    }
    setHalfSecondHook(any);
}

// --- DeviceDlg871D ------------------------------------------------------------------------

DeviceDlg871D::DeviceDlg871D(QWidget* parent)
    : StatusLampWindow(registerDevice871DDialog(), parent, lamps) {}

void DeviceDlg871D::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, lamps, k871DLamps, k871DLampLabels, k871DPowerGroup);
}

bool DeviceDlg871D::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    for (DialogPicture& lamp : lamps) {
        addBitmaps(lamp, {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapGreenLamp});
    }
    bindControlArray(this, device, std::span(lamps), SettingsListType::Status, {});
    DeviceBaseDlg::OnInitDialog();
    applyStatusRule();
    updateData(false);
    return true;
}

void DeviceDlg871D::onCategoryChanged(SettingsListType category, const SettingsKey& /*key*/) {
    if (category == SettingsListType::Status) {
        refreshControlGroup(std::span(lamps), *device, category);
        applyStatusRule();
    }
    setRefreshPending();
}

void DeviceDlg871D::applyStatusRule() {
    const std::array<bool, 2> blinking = {status(*device, 22) == kBlinkStatus,
                                          status(*device, 23) == kBlinkStatus};
    setBlinking(blinking);
}

// --- PartyLineWindow ----------------------------------------------------------------------

PartyLineWindow::PartyLineWindow(int templateId, QWidget* parent,
                                 std::span<DialogCheckBox> switches,
                                 std::span<DialogComboBox> choices, std::span<DialogPicture> lamps)
    : StatusLampWindow(templateId, parent, lamps),
      switches_(switches),
      choices_(choices),
      lamps_(lamps) {}

void PartyLineWindow::commitOnUserChange(std::span<const int> switchIds,
                                         std::span<const int> choiceIds) {
    commitOnNotify(*this, switches_, switchIds, ControlNotify::Clicked);
    commitOnNotify(*this, choices_, choiceIds, ControlNotify::SelectionChanged);
}

bool PartyLineWindow::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArrayWithMode(this, device, switches_, SettingsListType::System, kCaptionOnOff, {});
    bindControlArray(this, device, choices_, SettingsListType::System, {},
                     static_cast<int>(switches_.size()));
    for (std::size_t k = 0; k < lamps_.size(); ++k) {
        if (isCallLight(k)) {
            addBitmaps(lamps_[k], {kBitmapGreyLamp, kBitmapOrangeLamp});
        } else {
            addBitmaps(lamps_[k], {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapGreenLamp});
        }
    }
    bindControlArray(this, device, lamps_, SettingsListType::Status, {});
    DeviceBaseDlg::OnInitDialog();
    applyStatusRule();
    updateData(false);
    return true;
}

void PartyLineWindow::onCategoryChanged(SettingsListType category, const SettingsKey& /*key*/) {
    if (category == SettingsListType::System) {
        for (DialogCheckBox& control : switches_) {
            control.refreshFromSetting();
        }
        for (DialogComboBox& control : choices_) {
            control.refreshFromSetting();
        }
    } else if (category == SettingsListType::Status) {
        refreshControlGroup(lamps_, *device, category);
        applyStatusRule();
    }
    setRefreshPending();
}

// --- DeviceDlg872DR -----------------------------------------------------------------------

DeviceDlg872DR::DeviceDlg872DR(QWidget* parent)
    : PartyLineWindow(registerDevice872DRDialog(), parent, switches, choices, lamps) {
    commitOnUserChange(k872DRSwitches, k872Choices);
}

void DeviceDlg872DR::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, switches, k872DRSwitches, k872DRSwitchLabels, k872SystemGroup);
    exchangeControlGroup(exchange, choices, k872Choices, k872ChoiceLabels, IDC_STATIC);
    exchangeControlGroup(exchange, lamps, k872DRLamps, k872DRLampLabels, k872DRLampGroup);
}

void DeviceDlg872DR::applyStatusRule() {
    const bool callLight = status(*device, 10) == kCallLightStatus;
    const std::array<bool, 3> blinking = {status(*device, 8) == kBlinkStatus, callLight,
                                          status(*device, 11) == kCallLightStatus};
    applyAutoNull(*device, switches[1], !callLight && status(*device, 8) == kActiveStatus,
                  autoNullEnabledA_, kAutoNullA);
    setBlinking(blinking);
}

// --- DeviceDlg872DC -----------------------------------------------------------------------

DeviceDlg872DC::DeviceDlg872DC(QWidget* parent)
    : PartyLineWindow(registerDevice872DCDialog(), parent, switches, choices, lamps) {
    commitOnUserChange(k872DCSwitches, k872Choices);
}

void DeviceDlg872DC::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, switches, k872DCSwitches, k872DCSwitchLabels, k872SystemGroup);
    exchangeControlGroup(exchange, choices, k872Choices, k872ChoiceLabels, IDC_STATIC);
    exchangeControlGroup(exchange, lamps, k872DCLamps, k872DCLampLabels, k872DCLampGroupA);
}

void DeviceDlg872DC::applyStatusRule() {
    const bool callLightA = status(*device, 10) == kCallLightStatus;
    const bool callLightB = status(*device, 11) == kCallLightStatus;
    const std::array<bool, 4> blinking = {status(*device, 8) == kBlinkStatus,
                                          status(*device, 9) == kBlinkStatus, callLightA,
                                          callLightB};
    applyAutoNull(*device, switches[2], !callLightA && status(*device, 8) == kActiveStatus,
                  autoNullEnabledA_, kAutoNullA);
    applyAutoNull(*device, switches[3], !callLightB && status(*device, 9) == kActiveStatus,
                  autoNullEnabledB_, kAutoNullB);
    setBlinking(blinking);
}

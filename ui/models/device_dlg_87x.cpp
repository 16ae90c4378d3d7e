/*
 * Turns status values into lamp blinking and, in the 872 windows, into the enable state of the
 * auto-null switches. The constructors state switches, choices and lamps to the table and register
 * a status rule. When the rule runs, it compares the status values with the constants below,
 * adjusts auto null where there is one, and passes one flag per lamp to setBlinking. That method
 * switches the half-second hook, whose ticks toggle the lamps.
 */
#include "ui/models/device_dlg_87x.h"

#include "res/dialogs/device_87x_dialogs.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/dialog_check_box.h"

namespace {

constexpr int kBlinkStatus = 3;      // a party-line or output status that blinks its lamp
constexpr int kActiveStatus = 1;     // a party line that is active
constexpr int kCallLightStatus = 1;  // an auto-null status of 1 blinks the call light
constexpr int kAutoNullA = 45;       // system setting of channel A's (or 1's) auto null
constexpr int kAutoNullB = 46;       // of channel B's

// A lamp's bitmaps by value: a power or party-line lamp grey, green, green (its blinking
// shows the first two in turn); a call light grey, orange.
constexpr int kPowerBitmaps[] = {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapGreenLamp};
constexpr int kCallLightBitmaps[] = {kBitmapGreyLamp, kBitmapOrangeLamp};

// A missing status list reads as 0, which matches none of the blink or active values, so lamps
// stay steady and auto null is greyed.
int status(const HarbrookDevice& device, int id) {
    return device.statusList != nullptr ? device.statusList->getInt(id) : 0;
}

// Enables or greys a channel's auto-null switch when its enable state changed. Greying stores
// the switch off in the device model, as the device itself turns auto null off; nothing is
// sent.
void applyAutoNull(HarbrookDevice& device, DialogCheckBox& autoNull, bool enable, bool& memory,
                   int settingId) {
    // The memory starts as true in the windows, so a first status that allows auto null changes
    // nothing, while one that forbids it greys the switch. Repeated equal results stop here and do
    // not store the setting again.
    if (enable == memory) return;
    memory = enable;
    if (!enable) {
        // The 0 has to be stored before the refresh, which takes the check box from the setting.
        if (device.systemList != nullptr) device.systemList->setInt(settingId, 0);
        autoNull.refreshFromSetting();
        autoNull.setState(ControlState::Disabled);
    } else {
        // Only the control is enabled again. The setting keeps its stored value, so an auto null
        // that was on before greying does not come back on by itself.
        autoNull.setState(ControlState::Enabled);
    }
}

}  // namespace

// --- StatusLampWindow ---------------------------------------------------------------------

StatusLampWindow::StatusLampWindow(int templateId, QWidget* parent, std::span<DialogPicture> lamps)
    : TableWindow(templateId, parent), lamps_(lamps) {
    // The lamps belong to the derived window and are not constructed yet at this point, so only
    // the span is kept and no element may be touched here.
    registerLampBitmaps();
}

void StatusLampWindow::onHalfSecond() {
    // Each lamp is called, steady ones too; toggleMode, set in setBlinking, marks those that
    // blink.
    for (DialogPicture& lamp : lamps_) {
        lamp.toggleLocalFlag();
    }
}

void StatusLampWindow::setBlinking(std::span<const bool> blinking) {
    bool any = false;
    // The shorter of the two spans sets the limit; lamps beyond the flags keep their present mode.
    for (std::size_t k = 0; k < std::min(lamps_.size(), blinking.size()); ++k) {
        DialogPicture& lamp = lamps_[k];
        if (blinking[k]) {
            any = true;
            // A lamp that already blinks is left alone, so a repeated status does not restart its
            // phase.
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
    // One blinking lamp keeps the hook on; when the last goes steady the hook is switched off.
    setHalfSecondHook(any);
}

void StatusLampWindow::stateLamps(std::span<const int> ids, std::span<const int> labels,
                                  int groupBox,
                                  std::function<std::span<const int>(std::size_t)> bitmaps) {
    table.unit({{},
                [this, bitmaps = std::move(bitmaps)](HBBaseDlg*, HarbrookDevice*) {
                    for (std::size_t k = 0; k < lamps_.size(); ++k) {
                        for (const int bitmap : bitmaps(k)) {
                            lamps_[k].addBitmap(bitmap);
                        }
                    }
                },
                {}});
    table.group(lamps_, SettingsListType::Status, ids, labels, groupBox);
}

// --- DeviceDlg871D ------------------------------------------------------------------------

DeviceDlg871D::DeviceDlg871D(QWidget* parent)
    : StatusLampWindow(registerDevice871DDialog(), parent, lamps) {
    stateLamps(k871DLamps, k871DLampLabels, k871DPowerGroup,
               [](std::size_t) { return std::span(kPowerBitmaps); });
    table.rule(SettingsListType::Status, [this] { applyStatusRule(); });
}

void DeviceDlg871D::applyStatusRule() {
    // The order follows the lamps array: status 22 drives lamp 0 and status 23 lamp 1. A value of
    // 3 blinks the lamp, any other leaves it steady.
    const std::array<bool, 2> blinking = {status(*device, 22) == kBlinkStatus,
                                          status(*device, 23) == kBlinkStatus};
    setBlinking(blinking);
}

// --- PartyLineWindow ----------------------------------------------------------------------

PartyLineWindow::PartyLineWindow(int templateId, QWidget* parent,
                                 std::span<DialogCheckBox> switches,
                                 std::span<DialogComboBox> choices, std::span<DialogPicture> lamps,
                                 const PartyLineIds& ids)
    : StatusLampWindow(templateId, parent, lamps) {
    table.group(switches, SettingsListType::System, ids.switches, ids.switchLabels, k872SystemGroup,
                GroupRows{{}, 0, kCaptionOnOff});
    // The choices start at the row after the last switch: row 2 with the two switches of the
    // 872DR, row 4 with the four of the 872DC.
    table.group(choices, SettingsListType::System, k872Choices, k872ChoiceLabels, IDC_STATIC,
                GroupRows{{}, static_cast<int>(switches.size())});
    // isCallLight is pure virtual here, so it may only be called at binding, once the derived
    // window is complete, and not directly in this constructor.
    stateLamps(ids.lamps, ids.lampLabels, ids.lampGroup, [this](std::size_t k) {
        return isCallLight(k) ? std::span<const int>(kCallLightBitmaps)
                              : std::span<const int>(kPowerBitmaps);
    });
    table.rule(SettingsListType::Status, [this] { applyStatusRule(); });
}

// --- DeviceDlg872DR -----------------------------------------------------------------------

DeviceDlg872DR::DeviceDlg872DR(QWidget* parent)
    : PartyLineWindow(
          registerDevice872DRDialog(), parent, switches, choices, lamps,
          {k872DRSwitches, k872DRSwitchLabels, k872DRLamps, k872DRLampLabels, k872DRLampGroup}) {}

// Auto null needs an active line without a call light. Status 8 at 1 and status 10 at 0 enable it;
// when status 10 becomes 1 it is greyed and stored as off. A blinking line, status 8 at 3, also
// greys it.
void DeviceDlg872DR::applyStatusRule() {
    const bool callLight = status(*device, 10) == kCallLightStatus;
    // The flags follow the lamps array. Status 11 blinks the third lamp but has no say in auto
    // null.
    const std::array<bool, 3> blinking = {status(*device, 8) == kBlinkStatus, callLight,
                                          status(*device, 11) == kCallLightStatus};
    applyAutoNull(*device, switches[1], !callLight && status(*device, 8) == kActiveStatus,
                  autoNullEnabledA_, kAutoNullA);
    setBlinking(blinking);
}

// --- DeviceDlg872DC -----------------------------------------------------------------------

DeviceDlg872DC::DeviceDlg872DC(QWidget* parent)
    : PartyLineWindow(
          registerDevice872DCDialog(), parent, switches, choices, lamps,
          {k872DCSwitches, k872DCSwitchLabels, k872DCLamps, k872DCLampLabels, k872DCLampGroupA}) {}

// The channels are judged separately: A by status 8 and 10, B by status 9 and 11. A call light on
// A therefore greys switches[2] and leaves switches[3] as it is.
void DeviceDlg872DC::applyStatusRule() {
    const bool callLightA = status(*device, 10) == kCallLightStatus;
    const bool callLightB = status(*device, 11) == kCallLightStatus;
    // Both party lines come before both call lights, the order isCallLight relies on with its
    // limit of 1.
    const std::array<bool, 4> blinking = {status(*device, 8) == kBlinkStatus,
                                          status(*device, 9) == kBlinkStatus, callLightA,
                                          callLightB};
    applyAutoNull(*device, switches[2], !callLightA && status(*device, 8) == kActiveStatus,
                  autoNullEnabledA_, kAutoNullA);
    applyAutoNull(*device, switches[3], !callLightB && status(*device, 9) == kActiveStatus,
                  autoNullEnabledB_, kAutoNullB);
    setBlinking(blinking);
}

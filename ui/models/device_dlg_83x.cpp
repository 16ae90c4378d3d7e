#include "ui/models/device_dlg_83x.h"

#include "res/dialogs/device_83x_dialogs.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/models/flat_window.h"

namespace {

// Greys a push button and stores its setting off in the device model (the device's own logic
// drives the output; nothing is sent), or enables it.
void applyManualButton(HarbrookDevice& device, DialogCheckBox& button, bool manual, int settingId) {
    if (manual) {
        button.setState(ControlState::Enabled);
        return;
    }
    if (device.systemList != nullptr) device.systemList->setInt(settingId, 0);
    button.refreshFromSetting();
    button.setState(ControlState::Disabled);
}

// After the user's choice: only the button's enabled state follows; nothing is stored.
void followManualChoice(DialogCheckBox& button, bool manual) {
    const QWidget* window = button.controlWindow();
    if (window == nullptr) return;
    if (manual && !window->isEnabled()) button.setState(ControlState::Enabled);
    if (!manual && window->isEnabled()) button.setState(ControlState::Disabled);
}

}  // namespace

// --- DeviceDlg837 -------------------------------------------------------------------------

namespace {

constexpr int kOnColorId = 4;
constexpr int kOffColorId = 15;
constexpr int kIndicatorButtonId = 25;  // the system setting of the on/off button
constexpr int kLogicControlSource = 5;  // a control source that fixes the configuration

}  // namespace

DeviceDlg837::DeviceDlg837(QWidget* parent) : TableWindow(registerDevice837Dialog(), parent) {
    registerLampBitmaps();
    table.group(std::span(config), SettingsListType::DeviceSpecific, k837Combos, k837ComboLabels,
                k837ConfigGroup);
    table.setting(colors[0], SettingsListType::DeviceSpecific, kOnColorId, k837Colors[0],
                  k837ColorLabels[0]);
    table.setting(colors[1], SettingsListType::DeviceSpecific, kOffColorId, k837Colors[1],
                  k837ColorLabels[1]);
    table.group(std::span(button), SettingsListType::System, k837Button, k837ButtonLabel,
                IDC_STATIC, GroupRows{{}, 0, kCaptionOnOff});
    // The lamp shows its state in one window and the other state in a second one.
    table.unit({[this](DataExchange& exchange) {
                    lamp.exchange(exchange, k837LampOn);
                    lamp.exchangeSecond(exchange, k837LampOff);
                    lamp.exchangeLabel(exchange, k837LampOnLabel, k837StatusGroup);
                },
                [this](HBBaseDlg* owner, HarbrookDevice* device) {
                    lamp.addBitmap(kBitmapGreyLamp);
                    lamp.addBitmap(kBitmapGreenLamp);
                    bindControlArray(owner, device, std::span(&lamp, 1), SettingsListType::Status,
                                     {});
                },
                [this](SettingsListType category, const SettingsKey&) {
                    if (category == SettingsListType::Status) lamp.refreshFromSetting();
                }});
    table.rule(SettingsListType::System, [this] { applyIndicatorRule(); });
    table.rule(SettingsListType::DeviceSpecific, [this] { applyIndicatorRule(); });
    // The user's choice of control source only follows in the button's enabled state.
    setCommandHandler(k837Combos[0], ControlNotify::SelectionChanged, [this] {
        config[0].commitUserChange();
        onControlSourceChosen();
    });
}

// The value (not the option index) of "Control Source".
int DeviceDlg837::controlSource() const {
    const HBSettingsList* list = device->deviceSpecificList.get();
    return list != nullptr && config[0].settingId() >= 0 ? list->getInt(config[0].settingId()) : 0;
}

void DeviceDlg837::applyIndicatorRule() {
    applyManualButton(*device, button[0], controlSource() == 0, kIndicatorButtonId);
    applyConfigRule();
}

void DeviceDlg837::onControlSourceChosen() {
    followManualChoice(button[0], controlSource() == 0);
    applyConfigRule();
}

// A control source of 5 fixes the rest of the configuration.
void DeviceDlg837::applyConfigRule() {
    const ControlState state =
        controlSource() == kLogicControlSource ? ControlState::Disabled : ControlState::Enabled;
    for (std::size_t k = 1; k < config.size(); ++k) {
        if (config[k].state() != ControlState::Hidden) config[k].setState(state);
    }
    for (DialogColorButton& control : colors) {
        control.setState(state);
    }
}

// --- DeviceDlg838 -------------------------------------------------------------------------

namespace {

constexpr int kFirstGpiButtonId = 25;  // system settings 25 and 26: the GPIs' push buttons

}  // namespace

DeviceDlg838::DeviceDlg838(QWidget* parent) : TableWindow(registerDevice838Dialog(), parent) {
    registerLampBitmaps();
    table.group(std::span(modes), SettingsListType::Buttons, k838Modes, k838ModeLabels,
                k838ModeGroup);
    table.group(std::span(buttons), SettingsListType::System, k838Buttons, k838ButtonLabels,
                k838ButtonGroup, GroupRows{{}, 0, kCaptionOnOff});
    // Bus n shows the list of channel n; a report names the bus number, which finds the bus.
    commitOnNotify(*this, std::span(buses), k838Buses, ControlNotify::SelectionChanged);
    table.unit({[this](DataExchange& exchange) {
                    exchangeControlGroup(exchange, buses, k838Buses, k838BusLabels, IDC_STATIC);
                },
                [this](HBBaseDlg* owner, HarbrookDevice* device) {
                    bindControlGrid(owner, device, std::span(buses), SettingsListType::OutputBus,
                                    static_cast<int>(buses.size()), 1);
                },
                [this](SettingsListType category, const SettingsKey& key) {
                    if (category != SettingsListType::OutputBus) return;
                    if (const int bus = device->findOutputBus(key.channel);
                        bus >= 0 && bus < static_cast<int>(buses.size())) {
                        buses[static_cast<std::size_t>(bus)].refreshFromSetting();
                    }
                }});
    table.unit({{},
                [this](HBBaseDlg*, HarbrookDevice*) {
                    for (DialogPicture& lamp : lamps) {
                        lamp.addBitmap(kBitmapGreyLamp);
                        lamp.addBitmap(kBitmapGreenLamp);
                        lamp.addBitmap(kBitmapYellowLamp);
                    }
                },
                {}});
    table.group(std::span(lamps), SettingsListType::Status, k838Lamps, k838LampLabels,
                k838StatusGroup);
    table.rule(SettingsListType::Buttons, [this] { applyGpiRule(); });
    // The user's choice of a mode only follows in the buttons' enabled state.
    commitOnNotify(*this, std::span(modes), k838Modes, ControlNotify::SelectionChanged,
                   [this] { onModeChosen(); });
}

// GPI n's push button drives it only in button mode 2 (button setting n - 1).
void DeviceDlg838::applyGpiRule() {
    if (device->buttonList == nullptr || device->systemList == nullptr) return;
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        const bool manual = device->buttonList->getInt(static_cast<int>(n)) == kManualMode;
        applyManualButton(*device, buttons[n], manual, kFirstGpiButtonId + static_cast<int>(n));
    }
}

void DeviceDlg838::onModeChosen() {
    if (device->buttonList == nullptr) return;
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        followManualChoice(buttons[n],
                           device->buttonList->getInt(static_cast<int>(n)) == kManualMode);
    }
}

#include "ui/models/device_dlg_83x.h"

#include "res/dialogs/device_83x_dialogs.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"

namespace {

constexpr int kCaptionOnOff = 1;  // the buttons read "On" or "Off" after their value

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

DeviceDlg837::DeviceDlg837(QWidget* parent) : DeviceBaseDlg(registerDevice837Dialog(), parent) {
    registerLampBitmaps();
    commitOnNotify(*this, std::span(config), k837Combos, ControlNotify::SelectionChanged);
    setCommandHandler(k837Combos[0], ControlNotify::SelectionChanged, [this] {
        config[0].commitUserChange();
        onControlSourceChosen();
    });
    commitOnNotify(*this, std::span(colors), k837Colors, ControlNotify::Clicked);
    commitOnNotify(*this, std::span(button), k837Button, ControlNotify::Clicked);
}

void DeviceDlg837::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, config, k837Combos, k837ComboLabels, k837ConfigGroup);
    exchangeControlGroup(exchange, colors, k837Colors, k837ColorLabels, IDC_STATIC);
    exchangeControlGroup(exchange, button, k837Button, k837ButtonLabel, IDC_STATIC);
    lamp.exchange(exchange, k837LampOn);
    lamp.exchangeSecond(exchange, k837LampOff);
    lamp.exchangeLabel(exchange, k837LampOnLabel, k837StatusGroup);
}

bool DeviceDlg837::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArray(this, device, std::span(config), SettingsListType::DeviceSpecific, {});
    colors[0].attachColor(this, device, SettingsListType::DeviceSpecific, kOnColorId,
                          ControlState::Enabled);
    colors[1].attachColor(this, device, SettingsListType::DeviceSpecific, kOffColorId,
                          ControlState::Enabled);
    lamp.addBitmap(kBitmapGreyLamp);
    lamp.addBitmap(kBitmapGreenLamp);
    bindControlArray(this, device, std::span(&lamp, 1), SettingsListType::Status, {});
    bindControlArrayWithMode(this, device, std::span(button), SettingsListType::System,
                             kCaptionOnOff, {});
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg837::onCategoryChanged(SettingsListType category, const SettingsKey& /*key*/) {
    switch (category) {
        case SettingsListType::System:
            button[0].refreshFromSetting();
            applyIndicatorRule();
            break;
        case SettingsListType::DeviceSpecific:
            for (DialogComboBox& control : config) {
                control.refreshFromSetting();
            }
            for (DialogColorButton& control : colors) {
                control.refreshFromSetting();
            }
            applyIndicatorRule();
            break;
        case SettingsListType::Status:
            lamp.refreshFromSetting();
            break;
        default:
            break;
    }
    setRefreshPending();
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

DeviceDlg838::DeviceDlg838(QWidget* parent) : DeviceBaseDlg(registerDevice838Dialog(), parent) {
    registerLampBitmaps();
    commitOnNotify(*this, std::span(modes), k838Modes, ControlNotify::SelectionChanged,
                   [this] { onModeChosen(); });
    commitOnNotify(*this, std::span(buttons), k838Buttons, ControlNotify::Clicked);
    commitOnNotify(*this, std::span(buses), k838Buses, ControlNotify::SelectionChanged);
}

void DeviceDlg838::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, modes, k838Modes, k838ModeLabels, k838ModeGroup);
    exchangeControlGroup(exchange, buttons, k838Buttons, k838ButtonLabels, k838ButtonGroup);
    exchangeControlGroup(exchange, buses, k838Buses, k838BusLabels, IDC_STATIC);
    exchangeControlGroup(exchange, lamps, k838Lamps, k838LampLabels, k838StatusGroup);
}

bool DeviceDlg838::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArray(this, device, std::span(modes), SettingsListType::Buttons, {});
    bindControlArrayWithMode(this, device, std::span(buttons), SettingsListType::System,
                             kCaptionOnOff, {});
    bindControlGrid(this, device, std::span(buses), SettingsListType::OutputBus,
                    static_cast<int>(buses.size()), 1);
    for (DialogPicture& lamp : lamps) {
        lamp.addBitmap(kBitmapGreyLamp);
        lamp.addBitmap(kBitmapGreenLamp);
        lamp.addBitmap(kBitmapYellowLamp);
    }
    bindControlArray(this, device, std::span(lamps), SettingsListType::Status, {});
    applyGpiRule();
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg838::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (refreshGpioControls(*device, category, key, modes, buttons, buses, lamps)) applyGpiRule();
    setRefreshPending();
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

#include "ui/models/device_dlg_832.h"

#include "res/dialogs/device_832_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/control_binding.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr int kButtonCaptionOnOff = 1;  // the button reads "On" or "Off"
constexpr int kButtonRow = 2;           // system rows of the on/off buttons
// The status lamps by value: 0 grey, 1 green, 2 yellow.
constexpr int kLampBitmaps[] = {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapYellowLamp};

HarbrookDevice* deviceOf(const DeviceBasePage& page) {
    return page.parentDlg() != nullptr ? page.parentDlg()->device : nullptr;
}

}  // namespace

// --- DevicePage832Gen ---------------------------------------------------------------------

DevicePage832Gen::DevicePage832Gen()
    : DeviceBasePage((registerDevice832Dialogs(), kDevice832GeneralTemplate)) {
    commitOnNotify(*this, std::span(modes), k832Modes, ControlNotify::SelectionChanged,
                   [this] { applyOnOffButtonStates(buttons, manualOutputs()); });
    commitOnNotify(*this, std::span(buttons), k832Buttons, ControlNotify::Clicked);
    commitOnNotify(*this, std::span(buses), k832Buses, ControlNotify::SelectionChanged);
}

void DevicePage832Gen::doDataExchange(DataExchange& exchange) {
    exchangeGroup(exchange, modes, k832Modes, k832ModeLabels, k832ModeGroup);
    // The box stays enabled: each button greys on its own.
    exchangeGroup(exchange, buttons, k832Buttons, k832ButtonLabels, IDC_STATIC);
    exchangeGroup(exchange, buses, k832Buses, k832BusLabels, k832BusGroup);
    exchangeGroup(exchange, lamps, k832Lamps, k832LampLabels, k832StatusGroup);
}

bool DevicePage832Gen::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    DeviceBaseDlg* window = parentDlg();
    bindControlArray(window, device, std::span(modes), SettingsListType::Buttons, {});
    bindControlArrayWithMode(window, device, std::span(buttons), SettingsListType::System,
                             kButtonCaptionOnOff, {}, kButtonRow);
    bindControlGrid(window, device, std::span(buses), SettingsListType::OutputBus,
                    static_cast<int>(buses.size()), 1);
    registerLampBitmaps();
    for (DialogPicture& lamp : lamps) {
        addEachId(lamp, kLampBitmaps);
    }
    bindControlArray(window, device, std::span(lamps), SettingsListType::Status, {});
    applyRefreshInterlock();
    updateData(false);
    return true;
}

std::array<bool, 2> DevicePage832Gen::manualOutputs() const {
    const HarbrookDevice* device = deviceOf(*this);
    const HBSettingsList* list =
        device != nullptr ? device->getSettingsList(SettingsListType::Buttons, {}) : nullptr;
    if (list == nullptr) return {false, false};
    return {list->getInt(0) == kManualMode, list->getInt(1) == kManualMode};
}

void DevicePage832Gen::applyRefreshInterlock() {
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr || device->getSettingsList(SettingsListType::Buttons, {}) == nullptr ||
        device->systemList == nullptr) {
        return;
    }
    applyOnOffRefresh(*device, buttons, manualOutputs());
}

void DevicePage832Gen::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return;
    if (refreshGpioControls(*device, category, key, modes, buttons, buses, lamps))
        applyRefreshInterlock();
    parentDlg()->setRefreshPending();
}

// --- DevicePage832Gpo ---------------------------------------------------------------------

DevicePage832Gpo::DevicePage832Gpo()
    : DeviceBasePage((registerDevice832Dialogs(), kDevice832GpoTemplate)) {
    commitOnNotify(*this, std::span(types), k832Types, ControlNotify::SelectionChanged);
}

void DevicePage832Gpo::doDataExchange(DataExchange& exchange) {
    exchangeGroup(exchange, types, k832Types, k832TypeLabels, k832TypeGroup);
}

bool DevicePage832Gpo::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    bindControlArray(parentDlg(), device, std::span(types), SettingsListType::System, {});
    updateData(false);
    return true;
}

void DevicePage832Gpo::onSettingChanged(SettingsListType category, const SettingsKey&) {
    if (deviceOf(*this) == nullptr) return;
    if (category == SettingsListType::System) {
        for (DialogComboBox& control : types) {
            control.refreshFromSetting();
        }
    }
    parentDlg()->setRefreshPending();
}

// --- DeviceDlg832 -------------------------------------------------------------------------

DeviceDlg832::DeviceDlg832(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage832Gen),
      gpo(new DevicePage832Gpo) {
    addPage(general);
    addPage(gpo);
}

bool DeviceDlg832::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

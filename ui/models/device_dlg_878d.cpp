#include "ui/models/device_dlg_878d.h"

#include "models/firmware_options.h"
#include "res/dialogs/device_878d_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr int kButtonCaptionOnOff = 1;  // the button reads "On" or "Off"
constexpr int kSourceRow = 2;           // system rows of the GPO sources and buttons
constexpr int kButtonRow = 4;
constexpr std::uint32_t kFirmware12 = 0x0201;  // version code: byte 0 major, byte 1 minor

HarbrookDevice* deviceOf(const DeviceBasePage& page) {
    return page.parentDlg() != nullptr ? page.parentDlg()->device : nullptr;
}

}  // namespace

// --- DevicePage878DGen --------------------------------------------------------------------

DevicePage878DGen::DevicePage878DGen()
    : DeviceBasePage((registerDevice878DDialogs(), kDevice878DGeneralTemplate)) {
    commitOnNotify(*this, std::span(levels), k878DLevels, ControlNotify::SelectionChanged);
    commitOnNotify(*this, std::span(buses), k878DBuses, ControlNotify::SelectionChanged);
}

void DevicePage878DGen::doDataExchange(DataExchange& exchange) {
    exchangeGroup(exchange, levels, k878DLevels, k878DLevelLabels, k878DLevelsGroup);
    exchangeGroup(exchange, buses, k878DBuses, k878DBusLabels, k878DSourceGroup);
}

bool DevicePage878DGen::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    bindControlArray(parentDlg(), device, std::span(levels), SettingsListType::System, {});
    bindControlGrid(parentDlg(), device, std::span(buses), SettingsListType::OutputBus,
                    static_cast<int>(buses.size()), 1);
    updateData(false);
    return true;
}

void DevicePage878DGen::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return;
    if (category == SettingsListType::OutputBus) {
        // The report names the bus number; the list is found by it.
        const int bus = device->findOutputBus(key.channel);
        if (bus >= 0 && bus < static_cast<int>(buses.size())) {
            buses[static_cast<std::size_t>(bus)].refreshFromSetting();
        }
    } else if (category == SettingsListType::System) {
        for (DialogComboBox& control : levels) {
            control.refreshFromSetting();
        }
    }
    parentDlg()->setRefreshPending();
}

// --- DevicePage878DGpo --------------------------------------------------------------------

DevicePage878DGpo::DevicePage878DGpo()
    : DeviceBasePage((registerDevice878DDialogs(), kDevice878DGpoTemplate)) {
    commitOnNotify(*this, std::span(sources), k878DGpoSources, ControlNotify::SelectionChanged,
                   [this] { applyButtonInterlock(); });
    commitOnNotify(*this, std::span(buttons), k878DGpoButtons, ControlNotify::Clicked);
}

void DevicePage878DGpo::doDataExchange(DataExchange& exchange) {
    exchangeGroup(exchange, sources, k878DGpoSources, k878DGpoSourceLabels, k878DSourceGroup);
    // The box stays enabled: each button greys on its own.
    exchangeGroup(exchange, buttons, k878DGpoButtons, k878DGpoButtonLabels, IDC_STATIC);
}

bool DevicePage878DGpo::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    bindControlArray(parentDlg(), device, std::span(sources), SettingsListType::System, {},
                     kSourceRow);
    bindControlArrayWithMode(parentDlg(), device, std::span(buttons), SettingsListType::System,
                             kButtonCaptionOnOff, {}, kButtonRow);
    applyRefreshInterlock();
    updateData(false);
    return true;
}

std::array<bool, 2> DevicePage878DGpo::manualOutputs() {
    return {isManual(0), isManual(1)};
}

void DevicePage878DGpo::applyButtonInterlock() {
    applyOnOffButtonStates(buttons, manualOutputs());
}

void DevicePage878DGpo::applyRefreshInterlock() {
    HarbrookDevice* device = deviceOf(*this);
    if (device != nullptr) applyOnOffRefresh(*device, buttons, manualOutputs());
}

void DevicePage878DGpo::onSettingChanged(SettingsListType category, const SettingsKey&) {
    if (deviceOf(*this) == nullptr) return;
    if (category == SettingsListType::System) {
        for (DialogComboBox& control : sources) {
            control.refreshFromSetting();
        }
        for (DialogCheckBox& control : buttons) {
            control.refreshFromSetting();
        }
        applyRefreshInterlock();
    }
    parentDlg()->setRefreshPending();
}

PageAnswer DevicePage878DGpo::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::WindowRule;
    if (window->compareDeviceVersion(kFirmware12) < 0) {
        applyFirmwareOptions(*window->device, 1, 1);
        // The first source combo bound to each of the two source settings.
        for (const int id : kSourceSettings) {
            for (DialogComboBox& control : sources) {
                if (control.settingId() == id) {
                    control.reloadOptions();
                    break;
                }
            }
        }
        window->setRefreshPending();
    }
    return PageAnswer::WindowRule;
}

// --- DeviceDlg878D ------------------------------------------------------------------------

DeviceDlg878D::DeviceDlg878D(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage878DGen),
      gpo(new DevicePage878DGpo) {
    addPage(general);
    addPage(gpo);
}

bool DeviceDlg878D::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

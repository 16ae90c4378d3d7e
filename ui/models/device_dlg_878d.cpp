/*
 * Builds a two-page sheet in which the GPO page ties each on/off button to the source chosen
 * beside it. The source combos are the shared input: manualOutputs reads them, and two rules apply
 * the result, one after a user change and one after a refresh of the system list. The version step
 * trims the source options on older firmware.
 */
#include "ui/models/device_dlg_878d.h"

#include "models/firmware_options.h"
#include "res/dialogs/device_878d_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr int kSourceRow = 2;  // system rows of the GPO sources and buttons
constexpr int k878DButtonRow = 4;
// The bytes run upwards from the lowest: 0x0201 has 1 in byte 0 and 2 in byte 1, so it means 1.2.
constexpr std::uint32_t kFirmware12 = 0x0201;  // version code: byte 0 major, byte 1 minor

}  // namespace

// --- DevicePage878DGen --------------------------------------------------------------------

DevicePage878DGen::DevicePage878DGen()
    : TablePage((registerDevice878DDialogs(), kDevice878DGeneralTemplate)) {
    table.group(std::span(levels), SettingsListType::System, k878DLevels, k878DLevelLabels,
                k878DLevelsGroup);
    // Four lists of one row each, so buses[2] shows row 0 of output-bus list 2.
    table.grid(std::span(buses), SettingsListType::OutputBus, static_cast<int>(buses.size()), 1,
               k878DBuses, k878DBusLabels);
    table.unit(busSourcesUnit(table, buses, k878DSourceGroup));
}

// --- DevicePage878DGpo --------------------------------------------------------------------

DevicePage878DGpo::DevicePage878DGpo()
    : TablePage((registerDevice878DDialogs(), kDevice878DGpoTemplate)) {
    // Sources take system rows 2 and 3, buttons rows 4 and 5; index k in both arrays is the same
    // GPO.
    table.group(std::span(sources), SettingsListType::System, k878DGpoSources, k878DGpoSourceLabels,
                k878DSourceGroup, {.firstRow = kSourceRow});
    // The box stays enabled: each button greys on its own.
    table.group(std::span(buttons), SettingsListType::System, k878DGpoButtons, k878DGpoButtonLabels,
                IDC_STATIC, {.firstRow = k878DButtonRow, .captionMode = kCaptionOnOff});
    table.rule(SettingsListType::NoList, [this] { applyButtonInterlock(); },
               {k878DGpoSources[0], k878DGpoSources[1]});
    table.rule(SettingsListType::System, [this] { applyRefreshInterlock(); });
}

// The answer comes from the combo boxes, not the device lists, so a source just picked by the user
// already counts.
std::array<bool, 2> DevicePage878DGpo::manualOutputs() {
    return {isManual(0), isManual(1)};
}

void DevicePage878DGpo::applyButtonInterlock() {
    applyOnOffButtonStates(buttons, manualOutputs());
}

void DevicePage878DGpo::applyRefreshInterlock() {
    HarbrookDevice* device = pageDevice();
    if (device != nullptr) applyOnOffRefresh(*device, buttons, manualOutputs());
}

PageAnswer DevicePage878DGpo::versionFlags() {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return PageAnswer::WindowRule;
    // Firmware 1.1 gets the reduced options; 1.2 compares equal and keeps the full ones.
    if (window->compareDeviceVersion(kFirmware12) < 0) {
        applyFirmwareOptions(*window->device, 1, 1);
        // The first source combo bound to each of the two source settings.
        for (const int id : kSourceSettings) {
            for (DialogComboBox& control : sources) {
                // The match is by setting id, not by position in the array, and a setting without
                // a bound combo is passed over.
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

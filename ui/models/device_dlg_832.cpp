/*
 * Builds a sheet with a general page and a type page for the two outputs. Each page registers the
 * dialogs inside a comma expression, so that is done before the base class receives the template.
 * On the general page the button modes govern the on/off buttons: manualOutputs reads the modes, a
 * user's choice updates only the button states, and the table rule runs applyRefreshInterlock.
 */
#include "ui/models/device_dlg_832.h"

#include "res/dialogs/device_832_dialogs.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "res/images/lamp_bitmaps.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/control_groups.h"
#include "ui/models/flat_window.h"
#include "ui/models/on_off_outputs.h"
#include "ui/models/sheet_window.h"

namespace {

// The group starts at this row, so button 0 takes system row 2 and button 1 takes row 3.
constexpr int k832ButtonRow = 2;  // system rows of the on/off buttons
// The status lamps by value: 0 grey, 1 green, 2 yellow.
constexpr int kLampBitmaps[] = {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapYellowLamp};

}  // namespace

// --- DevicePage832Gen ---------------------------------------------------------------------

DevicePage832Gen::DevicePage832Gen()
    : TablePage((registerDevice832Dialogs(), kDevice832GeneralTemplate)) {
    table.group(std::span(modes), SettingsListType::Buttons, k832Modes, k832ModeLabels,
                k832ModeGroup);
    // The box stays enabled: each button greys on its own.
    table.group(std::span(buttons), SettingsListType::System, k832Buttons, k832ButtonLabels,
                IDC_STATIC, {.firstRow = k832ButtonRow, .captionMode = kCaptionOnOff});
    table.grid(std::span(buses), SettingsListType::OutputBus, static_cast<int>(buses.size()), 1,
               k832Buses, k832BusLabels);
    table.unit(busSourcesUnit(table, buses, k832BusGroup));
    // This unit has only a binding step, which registers the lamp images and gives each lamp all
    // three. The order in kLampBitmaps matters: value 2 stands for the third entry, the yellow
    // lamp.
    table.unit({{},
                [this](HBBaseDlg*, HarbrookDevice*) {
                    registerLampBitmaps();
                    for (DialogPicture& lamp : lamps) {
                        addEachId(lamp, kLampBitmaps);
                    }
                },
                {}});
    table.group(std::span(lamps), SettingsListType::Status, k832Lamps, k832LampLabels,
                k832StatusGroup);
    table.rule(SettingsListType::Buttons, [this] { applyRefreshInterlock(); });
    // A mode the user picks greys or enables the buttons at once; the start-up and each report
    // run the full interlock instead.
    for (std::size_t k = 0; k < modes.size(); ++k) {
        // The index is captured by value because the handler runs long after the loop has ended.
        setCommandHandler(k832Modes[k], ControlNotify::SelectionChanged, [this, k] {
            // The commit must come before manualOutputs, which reads the button list and would
            // otherwise still find the previous mode.
            modes[k].commitUserChange();
            applyOnOffButtonStates(buttons, manualOutputs());
        });
    }
}

// Settings 2 and 0 give {true, false}. Without a device or button list both outputs count as not
// manual.
std::array<bool, 2> DevicePage832Gen::manualOutputs() const {
    const HarbrookDevice* device = pageDevice();
    const HBSettingsList* list =
        device != nullptr ? device->getSettingsList(SettingsListType::Buttons, {}) : nullptr;
    if (list == nullptr) return {false, false};
    return {list->getInt(0) == kManualMode, list->getInt(1) == kManualMode};
}

// Does nothing until the device and both its button and system lists exist, as the modes come from
// one and the on/off settings belong to the other.
void DevicePage832Gen::applyRefreshInterlock() {
    HarbrookDevice* device = pageDevice();
    if (device == nullptr || device->getSettingsList(SettingsListType::Buttons, {}) == nullptr ||
        device->systemList == nullptr) {
        return;
    }
    applyOnOffRefresh(*device, buttons, manualOutputs());
}

// --- DevicePage832Gpo ---------------------------------------------------------------------

DevicePage832Gpo::DevicePage832Gpo()
    : TablePage((registerDevice832Dialogs(), kDevice832GpoTemplate)) {
    table.group(std::span(types), SettingsListType::System, k832Types, k832TypeLabels,
                k832TypeGroup);
}

// --- DeviceDlg832 -------------------------------------------------------------------------

DeviceDlg832::DeviceDlg832(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      general(new DevicePage832Gen),
      gpo(new DevicePage832Gpo) {
    // Pages are added once here, so OnInitDialog only has to finish the sheet.
    addPage(general);
    addPage(gpo);
}

bool DeviceDlg832::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}

#pragma once

// The on/off buttons of switched outputs (GPOs, tally outputs): output n's button works only
// while the output is under manual control; otherwise the page keeps the output off. Which
// outputs are manual is the page's own test; these two steps are the same everywhere.

#include <span>

#include "settings/harbrook_device.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/models/control_table.h"

// The system settings of the outputs' on/off state, output 1 and 2.
inline constexpr int kOnOffSettings[] = {25, 26};

// After a user change: each button enabled exactly while its output is manual (a hidden one
// stays hidden).
void applyOnOffButtonStates(std::span<DialogCheckBox> buttons, std::span<const bool> manual);

// After a refresh: an output not under manual control is switched off in the device's system
// list (locally, nothing is sent), its button shows it and is greyed; a manual one's button is
// enabled.
void applyOnOffRefresh(HarbrookDevice& device, std::span<DialogCheckBox> buttons,
                       std::span<const bool> manual);

// The controls of a GPI or GPO window that follow the device's reports: the button modes
// (button list), the on/off buttons (system list), the output buses' sources (output-bus
// list, found by bus number) and the status lamps (status list). Refreshes those a report of
// `category` reaches; true when the button modes were refreshed, after which the caller
// applies its own rule for them.
bool refreshGpioControls(const HarbrookDevice& device, SettingsListType category,
                         const SettingsKey& key, std::span<DialogComboBox> modes,
                         std::span<DialogCheckBox> buttons, std::span<DialogComboBox> buses,
                         std::span<DialogPicture> lamps);

// What a table's grid of output-bus sources (row i: list i) lacks: the frame, which hides and
// greys with the first source, and the refresh by a report, which names the bus number.
ControlUnit busSourcesUnit(const ControlTable& table, std::span<DialogComboBox> buses,
                           int groupBox);

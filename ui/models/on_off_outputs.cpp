/*
 * Keeps on/off buttons in step with a per-button manual flag and re-reads output controls when the
 * device's settings change. Buttons and flags are matched by position, and hidden buttons stay
 * hidden. applyOnOffButtonStates changes only whether a button is enabled, while applyOnOffRefresh
 * also clears the setting of a button that is not manual.
 */
#include "ui/models/on_off_outputs.h"

#include <algorithm>

#include "ui/models/flat_window.h"

void applyOnOffButtonStates(std::span<DialogCheckBox> buttons, std::span<const bool> manual) {
    for (std::size_t k = 0; k < std::min(buttons.size(), manual.size()); ++k) {
        const ControlState state = manual[k] ? ControlState::Enabled : ControlState::Disabled;
        // Setting a state only when it differs spares the control needless updates.
        if (buttons[k].state() != state && buttons[k].state() != ControlState::Hidden) {
            buttons[k].setState(state);
        }
    }
}

void applyOnOffRefresh(HarbrookDevice& device, std::span<DialogCheckBox> buttons,
                       std::span<const bool> manual) {
    if (device.systemList == nullptr) return;
    // The shortest of the three sequences sets the limit, so no index runs past any of them.
    const std::size_t count = std::min({buttons.size(), manual.size(), std::size(kOnOffSettings)});
    for (std::size_t k = 0; k < count; ++k) {
        if (buttons[k].state() == ControlState::Hidden) continue;
        if (manual[k]) {
            buttons[k].setState(ControlState::Enabled);
        } else {
            // The setting is zeroed before the button re-reads it; the other way round the greyed
            // button would still show the old value.
            device.systemList->setInt(kOnOffSettings[k], 0);
            buttons[k].refreshFromSetting();
            buttons[k].setState(ControlState::Disabled);
        }
    }
}

// Returns true only for a Buttons change, which tells the caller that the mode combos were
// re-read. Callers may pass empty spans for groups they do not have.
bool refreshGpioControls(const HarbrookDevice& device, SettingsListType category,
                         const SettingsKey& key, std::span<DialogComboBox> modes,
                         std::span<DialogCheckBox> buttons, std::span<DialogComboBox> buses,
                         std::span<DialogPicture> lamps) {
    switch (category) {
        case SettingsListType::OutputBus:
            // The report names the bus number; the list is found by it.
            if (const int bus = device.findOutputBus(key.channel);
                bus >= 0 && bus < static_cast<int>(buses.size())) {
                buses[static_cast<std::size_t>(bus)].refreshFromSetting();
            }
            return false;
        case SettingsListType::Buttons:
            for (DialogComboBox& control : modes)
                control.refreshFromSetting();
            return true;
        case SettingsListType::System:
            for (DialogCheckBox& control : buttons)
                control.refreshFromSetting();
            return false;
        case SettingsListType::Status:
            refreshControlGroup(lamps, device, category);
            return false;
        default:
            return false;
    }
}

ControlUnit busSourcesUnit(const ControlTable& table, std::span<DialogComboBox> buses,
                           int groupBox) {
    return {[buses, groupBox](DataExchange& exchange) {
                // Only the first combo carries the group box, and the test keeps an empty span
                // from being indexed.
                if (!buses.empty()) buses[0].exchangeLabel(exchange, IDC_STATIC, groupBox);
            },
            {},
            [&table, buses](SettingsListType category, const SettingsKey& key) {
                // The table is held by reference and asked for its device at refresh time, so it
                // must outlive the unit.
                if (category == SettingsListType::OutputBus) {
                    refreshGpioControls(*table.device(), category, key, {}, {}, buses, {});
                }
            }};
}

#include "ui/models/on_off_outputs.h"

#include <algorithm>

void applyOnOffButtonStates(std::span<DialogCheckBox> buttons, std::span<const bool> manual) {
    for (std::size_t k = 0; k < std::min(buttons.size(), manual.size()); ++k) {
        const ControlState state = manual[k] ? ControlState::Enabled : ControlState::Disabled;
        if (buttons[k].state() != state && buttons[k].state() != ControlState::Hidden) {
            buttons[k].setState(state);
        }
    }
}

void applyOnOffRefresh(HarbrookDevice& device, std::span<DialogCheckBox> buttons,
                       std::span<const bool> manual) {
    if (device.systemList == nullptr) return;
    const std::size_t count = std::min({buttons.size(), manual.size(), std::size(kOnOffSettings)});
    for (std::size_t k = 0; k < count; ++k) {
        if (buttons[k].state() == ControlState::Hidden) continue;
        if (manual[k]) {
            buttons[k].setState(ControlState::Enabled);
        } else {
            device.systemList->setInt(kOnOffSettings[k], 0);
            buttons[k].refreshFromSetting();
            buttons[k].setState(ControlState::Disabled);
        }
    }
}

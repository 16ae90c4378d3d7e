#pragma once

// The four combo groups of a station's General page: the microphone input (the first mic-pre
// list), the headset, the system and the device-specific settings, each bound from row 0 of
// its list.

#include <span>

#include "settings/harbrook_device.h"
#include "ui/controls/dialog_combo_box.h"

class HBBaseDlg;

struct StationGroups {
    std::span<DialogComboBox> micPre;
    std::span<DialogComboBox> headphone;
    std::span<DialogComboBox> system;
    std::span<DialogComboBox> deviceSpecific;

    void bind(HBBaseDlg* window, HarbrookDevice* device) const;
    // Refreshes the group of a changed list type; false for a type none of them shows.
    bool refresh(const HarbrookDevice& device, SettingsListType category,
                 const SettingsKey& key) const;
};

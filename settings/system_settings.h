#pragma once

// HBSystemSettings: the device-wide settings of a device (list type System, type name "system"):
// operating mode, remote-control inputs, lights and displays, tally sources and outputs, GPIO,
// file audio gains and the other device-wide choices, carried by message 9
// (SetSystemSettingsId). The class knows the ids 0 to 77; each model holds only the ids it has.

#include "settings/settings_list.h"

class HBSystemSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
};

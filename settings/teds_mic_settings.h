#pragma once

// HBTedsMicSettings: the settings of one measurement-microphone input (list type TedsMic, type
// name "teds_mic"), carried by message 38 (SetTedsMicSettingsId): the input's mode, gain and
// manual sensitivity, and the texts of its status and level conversions.

#include "settings/settings_list.h"

class HBTedsMicSettings : public HBSettingsList {
public:
    HBTedsMicSettings() = default;  // an empty list, filled by its owner (load)

    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

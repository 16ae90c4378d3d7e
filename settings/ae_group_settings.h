#pragma once

// HBAEGroupSettings: the settings of one group of an intercom audio engine (list type
// EngineGroup, type name "hbae_group"), carried by message 33 (SetAudioEngineSettingsId): the
// group's mode, size, label and channel range.

#include "settings/settings_list.h"

class HBAEGroupSettings : public HBSettingsList {
public:
    HBAEGroupSettings() = default;  // an empty list, filled by its owner (load)

    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

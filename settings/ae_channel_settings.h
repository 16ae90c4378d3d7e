#pragma once

// HBAEChannelSettings: the settings of one channel of an intercom audio engine (list type
// EngineChannel, type name "hbae_channel"), carried by message 33 (SetAudioEngineSettingsId):
// the channel's label and its receive and transmit gains.

#include "settings/settings_list.h"

class HBAEChannelSettings : public HBSettingsList {
public:
    HBAEChannelSettings() = default;  // an empty list, filled by its owner (load)

    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

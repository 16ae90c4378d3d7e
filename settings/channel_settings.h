#pragma once

// HBChannelSettings: the settings of one intercom input channel (list type InputChannel, type
// name "input_channel"), carried by message 20 (SetChannelSettingsId): what the channel's
// button does, where its audio goes, its tones, file audio and levels.

#include "settings/settings_list.h"

class HBChannelSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
};

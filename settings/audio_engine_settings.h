#pragma once

// HBAudioEngineSettings: the settings of one intercom audio engine (list type AudioEngine, type
// name "audio_engine"), carried by message 33 (SetAudioEngineSettingsId): how the engine's 32
// channels are split into groups and how IFB talk is detected.

#include "settings/settings_list.h"

class HBAudioEngineSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

#pragma once

// M619ASettings: the device-specific list of M619A (type name "device_specific"), the audio
// matrix of the console: the sources of game audio, communications, sidetone and noise
// (settings 0 to 3) and the destination of each (settings 4 to 7: none, headset or
// headphones). Option texts come from the class's label tables, indexed by option value.

#include "settings/settings_list.h"

class M619ASettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

#pragma once

// M917Settings: the device-specific list of the M917 stereo level control (type name
// "device_specific"): which inputs the input button selects (id 0), the output dim depth as an
// attenuation (id 1) and when outputs 3 and 4 are active (id 2). Each id has an XML key; the
// class gives no display names.

#include "settings/settings_list.h"

class M917Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

#pragma once

// M8574Settings: the device-specific list of the M8574 intercom audio engines (type name
// "device_specific"): the channel grouping (id 0), automatic mixing (1), the microphone-active
// switch (2), the bus-bypass limit (3) and the function of groups A to D (ids 4 to 7). Each id
// has an XML key; the class gives no display names.

#include "settings/settings_list.h"

class M8574Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

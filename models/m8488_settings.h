#pragma once

// M8488Settings: the device-specific list of M8488 (type name "device_specific"): the transmit
// output states of channels 1 and 2 (0 and 1, shown as "Off" and "On") and the receive mix
// levels of channels 1 to 4 and the overall level (2 to 6, steps 0 to 31 shown as numbers).

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_list.h"

class M8488Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

#pragma once

// M8482Settings: the device-specific list of M8482 (type name "device_specific"): the transmit
// output states of channels 1 and 2 (0 and 1, shown as "Off" and "On"), the route of the
// microphone to the line output (2, shown only through the labels its record carries) and the
// line output level and microphone-to-line-output level (3 and 4, steps shown as numbers).

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_list.h"

class M8482Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

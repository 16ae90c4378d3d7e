#pragma once

// M616Settings: the device-specific list of M616 (type name "device_specific"). The class
// knows twelve settings by id (levels, remote-control input, tally, encoder, receive levels,
// main-out state, inverted mode), each with an XML key and a display name; settings 2, 3, 10
// and 11 are on/off settings shown as "Off" and "On".

#include "settings/settings_list.h"

class M616Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
};

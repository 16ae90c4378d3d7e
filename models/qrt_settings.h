#pragma once

// QRTSettings: the device-specific list of the QRT headset interface (type name
// "device_specific"): the automatic-subscription switch (id 0, "auto_subscribe"), shown as
// "Off" or "On". The class gives no display names.

#include "settings/settings_list.h"

class QRTSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

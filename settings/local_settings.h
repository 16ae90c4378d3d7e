#pragma once

// HBLocalSettings: the states the program itself keeps for a device (list type Local, type
// name "local"): connection, subscription, presence and venue-view connection. Its records
// carry message id 42, so nothing of it is ever sent.

#include "settings/settings_list.h"

class HBLocalSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

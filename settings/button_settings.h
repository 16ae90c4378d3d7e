#pragma once

// HBButtonSettings: the button settings of a device (list type Buttons, type name "buttons"),
// carried by message 7 (SetButtonSettingsId): the function of each per-channel button
// (settings 0 to 15, "button" elements with a "channel" attribute) and of the main, talkback
// and auxiliary buttons (16 to 22). Every setting chooses from one table of 21 button
// functions.

#include "settings/settings_list.h"

class HBButtonSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
    int getAttributeCount(int id) const override;
    std::wstring getAttributeName(int id, int j) const override;
    int getAttributeValue(int id, int j) const override;
};

#pragma once

// HBHeadphoneSettings: the headphone settings of a device (list type Headphone, type name
// "headphone"), carried by message 5 (SetHeadphoneSettingsId): the routing of up to sixteen
// channels into the headphones (settings 0 to 15, "route" elements with a "channel"
// attribute), gain range, minimum gain, sidetone and the functions of the level controls.
//
// Three settings show their current value by a rule of their own: the gain (16) is "High" for
// 255 and "Low" otherwise, the minimum gain (19) is a negative attenuation in which 0 means
// "Full Mute", and the dim (25) is an attenuation.

#include "settings/settings_list.h"

class HBHeadphoneSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    // Gain and minimum gain read a text that matches neither of their two labels as 0; every
    // other id as the base class documents.
    int parseText(int id, std::string_view text) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
    int getAttributeCount(int id) const override;
    std::wstring getAttributeName(int id, int j) const override;
    int getAttributeValue(int id, int j) const override;
};

// Setting ids of the headphone list with a text rule of their own.
enum HeadphoneSettingId : int {
    HeadphoneGain = 16,
    HeadphoneMinimumGain = 19,
    HeadphoneDim = 25,
};

#pragma once

// HBOutputBusSettings: the settings of one audio output bus (list type OutputBus, type name
// "output_bus"), carried by message 28 (SetOutputBusSettingsId): the sources of the bus's left
// and right side, its attenuation and signal processing. The records carry the bus number in
// their channel field. Also the display names of the output buses by bus number.

#include "settings/settings_list.h"

class HBOutputBusSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
};

// Display names of the output buses by bus number 0 to 31 ("Main A" .. "Dante Tx Ch 8").
// Read an entry with labelAt (settings/label_tables.h): a number beyond the table gives an
// empty text.
inline constexpr int kOutputChannelNameCount = 32;
extern const wchar_t* const outputChannelNames[kOutputChannelNameCount];

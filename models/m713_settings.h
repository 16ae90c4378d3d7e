#pragma once

// M713Settings: the device-specific list of M713 and M8467 (type name "device_specific"). The
// class knows eleven settings by id, 0 to 10 (displays, Dante monitor outputs and their dim,
// hot mic, call tones, encoder destination, solo dim), each with an XML key and no display
// name. A record that carries option labels of its own shows and reads them; the others take
// the class's texts by option value. Each model supplies its own records; the class holds no
// data of its own.

#include "settings/settings_list.h"

class M713Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
};

#pragma once

// M834Settings: the device-specific list of the alerting and indicator units M834 and M837
// (type name "device_specific"; every record is carried by message 13). Setting 0 chooses the
// active mode; settings 1 to 11 belong to mode 1 and 12 to 22 are their mode-2 twins (id n + 11);
// 23 and 24 are the audible minimum on time of mode 1 and mode 2. A setting of a mode is written
// to configuration files as an element named by its key with a "mode" attribute of 1 or 2;
// the colours (4 and 15) are 24-bit values shown and read as hexadecimal texts ("00ff00").
// Each model brings its own records; a record that carries option labels of its own is shown
// and parsed through them instead of the class's tables.

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_list.h"

class M834Settings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    // "Mode 1" gives 1 and "Mode 2" 2 for setting 0; any other text gives 0 there.
    int parseText(int id, std::string_view text) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getSettingKey(int id) const override;
    int getAttributeCount(int id) const override;
    std::wstring getAttributeName(int id, int j) const override;
    int getAttributeValue(int id, int j) const override;
};

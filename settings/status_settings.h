#pragma once

// HBStatusSettings: the read-only states a device reports (list type Status, type name
// "status"): tallies, indicators, party lines, auto-null, clock source and lock, PTP and GNSS
// states, output power, GPI and GPO states, carried by message 30 (SetStatusSettingsId, read
// with GetStatusSettingsId). Status lists are not written to configuration files; the texts
// serve the windows and the trace.

#include "settings/settings_list.h"

class HBStatusSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;
};

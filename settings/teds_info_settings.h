#pragma once

// HBTedsInfoSettings: the values read from the transducer electronic data sheet (TEDS,
// IEEE 1451.4) of the microphone on one measurement-microphone input (list type TedsInfo, type
// name "teds_info"), carried by message 40 (SetTedsMicInfoId): manufacturer, model, version,
// serial number, sensitivity, reference frequency, polarisation voltage, type, size,
// equivalent noise, polarity and calibration date and period.

#include <string>

#include "settings/settings_list.h"

class HBTedsInfoSettings : public HBSettingsList {
public:
    HBTedsInfoSettings() = default;  // an empty list, filled by its owner (load)

    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
};

// The name of an IEEE 1451.4 manufacturer id: the name of a known manufacturer, "%d" of any
// other id from 17 to 16381, empty below 17 and above 16381.
std::wstring tedsManufacturerName(int id);

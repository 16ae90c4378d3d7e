#pragma once

// M8425: model "8425", the "Measurement Microphone Interface": two inputs for measurement
// microphones that carry IEEE 1451.4 TEDS data. Per input one TEDS-microphone list (type,
// gain, manual sensitivity, four status texts) and one TEDS-information list (the values read
// from the microphone's TEDS); no other lists. Its meters are those of the two TEDS inputs.

#include <cstdint>

#include "settings/harbrook_device.h"

class M8425 : public HarbrookDevice {
public:
    explicit M8425(DeviceIdentity identity);

    int getMeterChannelCount() const override;           // 2
    SettingsListType getMeterListType() const override;  // TedsMic (setting 1, "mic_gain")
    int getTedsMicCount() const override;                // 2
    int getTedsInfoCount() const override;               // 2
    std::uint32_t getOptions() const override;           // 0x918, whatever the options field holds
    std::wstring getProductPage() const override;        // products page + "m8425/"
};

#pragma once

// M8488: model "8488", a "Headset Interface": one headset microphone input, four input
// channels whose headphone routing can be set, a sidetone level and seven device-specific
// settings (two transmit output states, four receive mix levels and an overall level) of class
// M8488Settings.

#include <cstdint>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M8488 : public HarbrookDevice {
public:
    explicit M8488(DeviceIdentity identity);

    int getInputChannelCount() const override;     // 4
    int getMicPreChannelCount() const override;    // 1
    std::uint32_t getOptions() const override;     // 0x118, whatever the options field holds
    std::wstring getProductPage() const override;  // products page + "m8488/"
    int getPhantomPowerValue() const override;     // 5
};

// The headset microphone input (input source, headset gain, headset power), also that of M8482.
extern const SettingRecord m8488MicPreTable[3];

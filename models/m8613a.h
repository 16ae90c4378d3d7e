#pragma once

// M8613A: model "8613A", an HTTP-API "Mic/Line Interface": eight microphone or line inputs
// (source, gain, 48 V phantom power, high-pass filter, mute) and the metering switches, as on
// the M8553. Gain, power and filter carry the key paths of the device's HTTP settings tree;
// power and filter are on/off toggles.

#include "settings/harbrook_device.h"

class M8613A : public HarbrookDevice {
public:
    explicit M8613A(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 8
    // 0x7C0D8 (bit 0x40000 status bar, OptionPrimaryAddress, OptionAskAllDeviceInfo, bit 0x8000,
    // OptionHttpApi, OptionManagementAddress, OptionCapabilitiesMenu, OptionDeviceInfoCommand,
    // OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m8613a/"
    int getPhantomPowerValue() const override;     // 48
};

#pragma once

// M619A: model "619A", an "eSports Console": the two mic-pre channels of the 619, a headphone
// output with sidetone mode and noise level, a main and a talkback button, four system
// settings and an audio matrix of eight device-specific settings (M619ASettings).

#include "settings/harbrook_device.h"

class M619A : public HarbrookDevice {
public:
    explicit M619A(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 2
    int getMeterChannelCount() const override;   // 1, not the mic-pre count
    // 0x918 (OptionVenueView, OptionDeviceInfoCommand, OptionTwoDigitMinor,
    // OptionAskCapabilities) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m619a/"
    int getPhantomPowerValue() const override;     // 5
};

#pragma once

// M611: model "611", an "Announcer's Console": one microphone input, a headphone output, a
// main and a talkback button and three system settings.

#include "settings/harbrook_device.h"

class M611 : public HarbrookDevice {
public:
    explicit M611(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x118 (OptionDeviceInfoCommand, OptionTwoDigitMinor, OptionAskCapabilities) whatever
    // the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m611/"
    int getPhantomPowerValue() const override;     // 48
};

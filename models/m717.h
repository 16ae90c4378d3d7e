#pragma once

// M717: model "717", an "Intercom Station": one microphone input (source, gain, phantom
// power), a headphone output with routes for two channels and a sidetone level, two channel
// buttons and four system settings (Mic Kill, light intensity, backlight action, call
// indication). It has no input-channel lists and always takes the set-all message.

#include "settings/harbrook_device.h"

class M717 : public HarbrookDevice {
public:
    explicit M717(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x119 (OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand and bit 0x100)
    // whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m717/"
    int getPhantomPowerValue() const override;     // 5
};

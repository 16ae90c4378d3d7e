#pragma once

// M8448: model "8448", an "Intercom Station": one headset microphone input, four intercom
// channels (main button, channel function, headphone routing, call indication), a headphone
// output with sidetone and dim, an aux and a channel-select button and seven system settings
// (light intensity, signal presence and VU display, backlight action, mic kill, two
// remote-control inputs). Firmware before 2.0 offers only two channel functions.

#include <cstdint>

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"

class M8448 : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M8448(DeviceIdentity identity);

    int getInputChannelCount() const override;     // 4
    int getMicPreChannelCount() const override;    // 1
    std::uint32_t getOptions() const override;     // 0x119, whatever the options field holds
    std::wstring getProductPage() const override;  // products page + "m8448/"
    int getPhantomPowerValue() const override;     // 5, the on value of "Headset Power"

    // "Channel Function" (input-channel setting 3) of all four channels: variant 1 offers
    // 0 and 1 under the name "Button Function", variant 2 the table's 0, 1, 7, 2 under
    // "Channel Function". The current values stay.
    bool applyFirmwareOptions1(int variant) override;
};

#pragma once

// M8482: model "8482", a "Headset Interface": one headset microphone input (that of M8488),
// four input channels with headphone routing and level and a line-output routing or level gain
// and level each, a sidetone level and headphone level, and five device-specific settings (two
// transmit output states, the route and level of the microphone to the line output and the line
// output level) of class M8482Settings.

#include <cstdint>

#include "settings/harbrook_device.h"

class M8482 : public HarbrookDevice {
public:
    explicit M8482(DeviceIdentity identity);

    int getInputChannelCount() const override;     // 4
    int getMicPreChannelCount() const override;    // 1
    std::uint32_t getOptions() const override;     // 0x118, whatever the options field holds
    std::wstring getProductPage() const override;  // products page + "m8482/"
    int getPhantomPowerValue() const override;     // 5
};

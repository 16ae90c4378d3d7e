#pragma once

// xBeam: model "xBeam", an "Audio Interface" shown under its product name. It holds no model
// settings: only the local, notification and device-information lists every device builds.

#include "settings/harbrook_device.h"

class xBeam : public HarbrookDevice {
public:
    explicit xBeam(DeviceIdentity identity);

    // 0x22 (OptionAudioMeter, OptionProductName) whatever the options field holds.
    std::uint32_t getOptions() const override;
};

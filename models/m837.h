#pragma once

// M837: model "837", the "Visual Indicator Unit": a light that shows a call from one of four
// sources in a colour, intensity and flashing pattern, with a second colour and intensity for
// its other state (device-specific list of class M834Settings with records of its own), a
// tally override and one indicator status.

#include <cstdint>

#include "settings/harbrook_device.h"

class M837 : public HarbrookDevice {
public:
    explicit M837(DeviceIdentity identity);

    std::uint32_t getOptions() const override;     // 0x118, whatever the options field holds
    std::wstring getProductPage() const override;  // products page + "m837/"
};

#pragma once

// M757A: model "757A", the "Listen-Only Beltpack": no microphone and no input channels, only a
// headphone output with routes for two channels, a minimum gain and the choice of what its two
// level controls adjust. Takes its whole configuration in one set-all message.

#include "settings/harbrook_device.h"

class M757A : public HarbrookDevice {
public:
    explicit M757A(DeviceIdentity identity);

    // 0x18 (OptionTwoDigitMinor, OptionDeviceInfoCommand) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m757A/"
};

#pragma once

// M871D: model "871D", an "IFB Interface" with two powered outputs. Its only model settings are
// the two output power states it reports in its status list.

#include "settings/harbrook_device.h"

class M871D : public HarbrookDevice {
public:
    explicit M871D(DeviceIdentity identity);

    // 0x518 (OptionNoSaveLoad, OptionAskCapabilities, OptionDeviceInfoCommand,
    // OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m871d/"
};

#pragma once

// M8574: model "8574", a "Dante Intercom Audio Engine" whose sixteen channels are split into up
// to four groups, each a party line, a summing bus or a pass-through. Its eight settings live in
// one device-specific list of class M8574Settings. M8574A (model "8574A") is the same device
// with its own product page.

#include "settings/harbrook_device.h"

class M8574 : public HarbrookDevice {
public:
    explicit M8574(DeviceIdentity identity);

    // 0x58 (OptionCapabilitiesMenu, OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the
    // options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m8574/"
};

class M8574A : public M8574 {
public:
    explicit M8574A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8574a/"
};

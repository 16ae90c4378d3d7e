#pragma once

// M872DR: model "872DR", the one-line sibling of M872DC: local power, automatic nulling, call
// signalling and party-line detection for line 1, and the states it reports (the party-line
// state of line 1 and both nulling states).

#include "settings/harbrook_device.h"

class M872DR : public HarbrookDevice {
public:
    explicit M872DR(DeviceIdentity identity);

    // 0x118 (OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the
    // options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m872dr/"
};

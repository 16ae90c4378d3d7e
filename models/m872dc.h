#pragma once

// M872DC: model "872DC", a two-line party-line "Intercom Interface": local line power,
// automatic nulling, call signalling and party-line detection, and the line and nulling states
// it reports in its status list. M872DR is its one-line sibling.

#include "settings/harbrook_device.h"

class M872DC : public HarbrookDevice {
public:
    explicit M872DC(DeviceIdentity identity);

    // 0x118 (OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the
    // options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m872dc/"
};

#pragma once

// The M83X family: two small two-channel interfaces, "838" (M838, "GPI Interface") and "832"
// (M832, "GPO Interface"). The family builds what both have: two buttons and two output buses,
// the Dante transmit channels 1 and 2 (buses 24 and 25), each fed from "Off" or one of the two
// Dante receive channels. M838 adds two tally overrides and the status of its two
// general-purpose inputs; M832 the type of its two general-purpose outputs, two tally
// overrides and the status of the two outputs. The family class is never made on its own.

#include <cstdint>

#include "settings/harbrook_device.h"

class M83X : public HarbrookDevice {
public:
    explicit M83X(DeviceIdentity identity);

    int getOutputBusCount() const override;     // 2
    std::uint32_t getOptions() const override;  // 0x118, whatever the options field holds
};

class M838 : public M83X {
public:
    explicit M838(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m838/"
};

class M832 : public M83X {
public:
    explicit M832(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m832/"
};

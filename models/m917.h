#pragma once

// M917: model "917", a "Stereo Level Control". Its three model settings (which inputs the input
// button selects, the output dim depth, when outputs 3 and 4 are active) live in a
// device-specific list of class M917Settings.

#include "settings/harbrook_device.h"

class M917 : public HarbrookDevice {
public:
    // ORs 0x118 (OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor) into the
    // options field, which getOptions answers.
    explicit M917(DeviceIdentity identity);

    std::wstring getProductPage() const override;  // products page + "m917/"
};

#pragma once

// M8519: the "Intercom Beltpack" model "8519", built like M8515 but without channel routes: its
// headphone list holds only the sidetone level. Takes its whole configuration in one set-all
// message.

#include "settings/harbrook_device.h"

class M8519 : public HarbrookDevice {
public:
    explicit M8519(DeviceIdentity identity);

    int getMicPreChannelCount() const override;    // 1
    std::wstring getProductPage() const override;  // products page + "m8519/"
    int getPhantomPowerValue() const override;     // 5
};

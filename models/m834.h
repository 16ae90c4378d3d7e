#pragma once

// M834: model "834", the "Dante Alerting Unit". It signals a call visually (colour, intensity,
// flashing pattern, minimum on time) and audibly (range, delay, beep pattern, minimum on time)
// and can drive a line output, in one of two modes; every setting lives in one device-specific
// list of class M834Settings. It speaks the vendor protocol from manufacturer firmware 1.0 on.

#include "settings/harbrook_device.h"

class M834 : public HarbrookDevice {
public:
    explicit M834(DeviceIdentity identity);

    VersionInfo getMinProtocolVersion() const override;  // 1.0
    std::wstring getProductPage() const override;        // products page + "m834/"
};

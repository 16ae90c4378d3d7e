#pragma once

// M75XA: the "Intercom Beltpack" model "753A" (the class is named after its model series and
// serves this one model). It keeps every constant answer of HarbrookDevice and builds one small
// headphone list: what the level controls adjust and the minimum gain.

#include "settings/harbrook_device.h"

class M75XA : public HarbrookDevice {
public:
    explicit M75XA(DeviceIdentity identity);
};

#pragma once

// M616: model "616", the "Talent Console": one microphone input, a headphone output, a single
// main button, eight system settings (signal-presence and VU displays, talkback control, two
// tally outputs) and one device-specific setting, "Upside Down Mode" (M616Settings).

#include "settings/harbrook_device.h"

class M616 : public HarbrookDevice {
public:
    explicit M616(DeviceIdentity identity);

    int getMicPreChannelCount() const override;    // 1
    std::wstring getProductPage() const override;  // products page + "m616/"
    int getPhantomPowerValue() const override;     // 48
};

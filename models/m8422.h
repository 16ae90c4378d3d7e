#pragma once

// M8422: model "8422", the "Mic/Line to Dante Interface": two identical microphone/line inputs
// (input source, gain in 10-dB steps, phantom power) and no other settings list. Legacy below
// firmware 2.3; speaks the vendor protocol from manufacturer firmware 2.1 on.

#include "settings/harbrook_device.h"

class M8422 : public HarbrookDevice {
public:
    explicit M8422(DeviceIdentity identity);

    int getMicPreChannelCount() const override;           // 2
    VersionInfo getMinProtocolVersion() const override;   // 2.1
    VersionInfo getLegacyMicPreVersion() const override;  // 2.3
    std::wstring getProductPage() const override;         // products page + "m8422/"
    int getPhantomPowerValue() const override;            // 48
};

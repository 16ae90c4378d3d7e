#pragma once

// M812: model "812", the "Mic/Intercom Beltpack": two mic-pre channels with different inputs
// (channel 0 a microphone with a finely stepped gain, phantom power and a limiter, channel 1 an
// intercom headset), a headphone output with a main route, routes for two channels and a
// sidetone level, one main button and three system settings (Mic Kill, meter, venue meter).
// One meter channel; takes its whole configuration in one set-all message.

#include "settings/harbrook_device.h"

class M812 : public HarbrookDevice {
public:
    explicit M812(DeviceIdentity identity);

    int getMicPreChannelCount() const override;    // 2
    int getMeterChannelCount() const override;     // 1
    std::wstring getProductPage() const override;  // products page + "m812/"
};

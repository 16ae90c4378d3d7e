#pragma once

// M8467: model "8467", an "Intercom Station": one microphone channel fed by a headset, a
// gooseneck or one of four Dante aux inputs, twelve intercom channels (main button, headphone
// and monitor routing, channel function, program source, IFB attenuation, listen mode, call
// indication), a sidetone, a speaker with source and attenuation, an LED intensity setting, two
// remote-control inputs and nine device-specific monitor settings of class M713Settings.
// Firmware before 1.3 has a two-state hot mic and another text for one LED mode.

#include <cstdint>

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"

class M8467 : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M8467(DeviceIdentity identity);

    int getInputChannelCount() const override;     // 12
    int getMicPreChannelCount() const override;    // 1
    std::uint32_t getOptions() const override;     // 0x119, whatever the options field holds
    std::wstring getProductPage() const override;  // products page + "m8467/"

    // "hot_mic" (device-specific setting 5): variant 1 the values 0, 1 as "Off", "On", variant 2
    // the table's 0, 1, 2 as "Off", "Always On", "On when Any Channel Active".
    bool applyFirmwareOptions1(int variant) override;
    // "Light Intensity" (system setting 4): the labels only; variant 1 shows value 10 as
    // "High - Green Low when Inactive", variant 2 as "High - Low when Inactive".
    bool applyFirmwareOptions2(int variant) override;
};

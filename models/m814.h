#pragma once

// M814: model "814", the "On-Air Beltpack": one microphone input with phantom power, a
// headphone output with routing, a two-control level pot and a sidetone, one talkback button
// whose action decides whether the main output is muted, and two system settings (main output
// source, venue meter). Legacy below firmware 2.4; firmware below 2.0 knows only two talkback
// actions (applyFirmwareOptions1).

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"

class M814 : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M814(DeviceIdentity identity);

    int getMicPreChannelCount() const override;           // 1
    VersionInfo getLegacyMicPreVersion() const override;  // 2.4
    std::wstring getProductPage() const override;         // products page + "m814/"
    int getPhantomPowerValue() const override;            // 48, the on value of "Mic Power"

    // "Talk Back 1" (button setting 17): variant 1 offers 0 "Momentary" and 2 "Latching";
    // variant 2 the table's five actions with their labels. The current value stays.
    bool applyFirmwareOptions1(int variant) override;
};

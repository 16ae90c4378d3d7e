#pragma once

// M878D: model "878D", a two-channel analog and Dante "Audio Interface": line input and output
// levels, two tally outputs (source and override) and four output buses, each choosing its
// source among the analog line inputs, the Dante receiver channels and three test tones. The
// buses are addressed by their channel fields 0, 1, 24 and 25. Firmware older than 1.2 offers
// only the TOX tally sources (applyFirmwareOptions1).

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"

class M878D : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M878D(DeviceIdentity identity);

    int getOutputBusCount() const override;  // 4
    // 0x118 (OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the
    // options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m878d/"

    // "Tally Source 1" and "Tally Source 2" (system settings 21, 22): variant 1 offers 0, 10,
    // 11; variant 2 also the VOX sources 14 and 15. Names and labels stay.
    bool applyFirmwareOptions1(int variant) override;
};

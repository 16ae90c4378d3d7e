#pragma once

// M8558: model "8558", a "Mic/Line Input & Line Output Interface" with four microphone or line
// inputs (source, gain, 48 V phantom power, high-pass filter). KX9 (model "KX-9") is the same
// device under another name with older protocol constants; it is a legacy mic-pre device from
// the moment it is made, whatever its firmware.

#include "settings/harbrook_device.h"

class M8558 : public HarbrookDevice {
public:
    explicit M8558(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 4
    // 0x4 (OptionMinorVersionOnly) whatever the options field holds.
    std::uint32_t getOptions() const override;
    VersionInfo getMinProtocolVersion() const override;   // 2.1
    VersionInfo getLegacyMicPreVersion() const override;  // 0.7, text "07"
    std::wstring getProductPage() const override;         // products page + "m8558/"
    int getPhantomPowerValue() const override;            // 48
};

class KX9 : public M8558 {
public:
    // The M8558 lists; legacyMicPre set.
    explicit KX9(DeviceIdentity identity);

    // 0x2 (OptionProductName) whatever the options field holds.
    std::uint32_t getOptions() const override;
    VersionInfo getMinProtocolVersion() const override;  // 1.1
    std::wstring getProductPage() const override;        // products page + "kx9/"
};

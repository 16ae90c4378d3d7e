#pragma once

// M777A and M771A: "Intercom Beltpack" models "777A" and "771A". Both build the same lists (one
// microphone input, a headphone output with routes for two channels and a sidetone level, a
// main button; no system list), receive the list-wide Mic Kill and are legacy (legacyMicPre).
// They differ in their set-all firmware version and product page only.

#include "settings/harbrook_device.h"

class M777A : public HarbrookDevice {
public:
    explicit M777A(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x1 (OptionMicKill) whatever the options field holds.
    std::uint32_t getOptions() const override;
    VersionInfo getSetAllVersion() const override;  // 1.3
    std::wstring getProductPage() const override;   // products page + "m777a/"
    int getPhantomPowerValue() const override;      // 5
};

// An M777A with its own set-all version and product page; no construction of its own.
class M771A : public M777A {
public:
    explicit M771A(DeviceIdentity identity);
    VersionInfo getSetAllVersion() const override;  // 1.2
    std::wstring getProductPage() const override;   // products page + "m771a/"
};

#pragma once

// The M61X family, "Announcer's Console" models "618" (M618), "612" (M612), "615" (M615) and
// "613" (M613). The family class builds the one microphone input every member has and makes
// every member legacy (legacyMicPre); each member adds its headphone, button and system
// lists. Three option variants narrow button and system options for older firmware.

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"

class M61X : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M61X(DeviceIdentity identity);

    int getMicPreChannelCount() const override;          // 1
    VersionInfo getMinProtocolVersion() const override;  // 1.0
    int getPhantomPowerValue() const override;           // 48

    // Main button (button setting 16): variant 1 offers 0, 1, 2, 3; variant 2 also 9.
    bool applyFirmwareOptions1(int variant) override;

protected:
    // "Light Intensity" (system setting 4): variant 1 the values 1, 0 under the name "Button
    // Backlight Intensity", variant 2 the table's six values under "Button Backlight Mode".
    // The body of applyFirmwareOptions3 of M618, M612 and M615.
    bool applyBacklightOptions(int variant);
};

// Members with a venue view, two remote-control inputs and the backlight mode setting.
class M618 : public M61X {
public:
    explicit M618(DeviceIdentity identity);
    VersionInfo getLegacyMicPreVersion() const override;  // 2.0
    VersionInfo getSetAllVersion() const override;        // 2.0
    std::wstring getProductPage() const override;         // products page + "m618/"
    // "Remote Control 1" (system setting 2): variant 1 offers 0, 1, 2; variant 2 also 5.
    bool applyFirmwareOptions2(int variant) override;
    bool applyFirmwareOptions3(int variant) override;
};

class M612 : public M61X {
public:
    explicit M612(DeviceIdentity identity);
    VersionInfo getLegacyMicPreVersion() const override;  // 2.0
    VersionInfo getSetAllVersion() const override;        // 2.0
    std::wstring getProductPage() const override;         // products page + "m612/"
    // "Remote Control 1": variant 1 offers 0, 1, 2, 3; variant 2 also 5.
    bool applyFirmwareOptions2(int variant) override;
    bool applyFirmwareOptions3(int variant) override;
};

class M615 : public M61X {
public:
    explicit M615(DeviceIdentity identity);
    VersionInfo getLegacyMicPreVersion() const override;  // 2.0
    VersionInfo getSetAllVersion() const override;        // 2.0
    std::wstring getProductPage() const override;         // products page + "m615/"
    // "Remote Control 1": variant 1 offers 0 to 4; variant 2 also 5.
    bool applyFirmwareOptions2(int variant) override;
    bool applyFirmwareOptions3(int variant) override;
};

// The plain member: a "Mic On/Off" main button, one talkback button, only the operating mode
// among its system settings; no venue view, no version thresholds beyond the family's.
class M613 : public M61X {
public:
    explicit M613(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m613/"
};

#pragma once

// Tarnvik: model "Solna", an "Audio Interface" made with the partner firm Tarnvik and shown
// under its product name: one microphone input (source, gain, 48 V phantom power) and two tally
// outputs whose source is none or one of two general-purpose inputs. Its product page is the
// partner firm's web address. It takes SetAllDeviceSettingsId from its first firmware report
// on (set-all version 0.0).

#include <string_view>

#include "settings/harbrook_device.h"

// The partner firm's web address: a bare host name, without scheme or path.
inline constexpr std::wstring_view kTarnvikWebHost = L"www.tarnvik.example";

class Tarnvik : public HarbrookDevice {
public:
    explicit Tarnvik(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x2 (OptionProductName) whatever the options field holds.
    std::uint32_t getOptions() const override;
    VersionInfo getSetAllVersion() const override;  // 0.0, text "0.0"
    std::wstring getProductPage() const override;   // kTarnvikWebHost
    int getPhantomPowerValue() const override;      // 48
};

#pragma once

// M8553: model "8553", a "Mic/Line Interface" shown in venue views: eight microphone or line
// inputs (source, gain, 48 V phantom power, high-pass filter, mute) and the metering switches.
// M8613A, its HTTP-API sibling, shares its gain options and system table.

#include <cstdint>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M8553 : public HarbrookDevice {
public:
    explicit M8553(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 8
    // 0x8F8 (OptionVenueView, OptionManagementAddress, OptionCapabilitiesMenu, OptionAudioMeter,
    // OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
    VersionInfo getLegacyMicPreVersion() const override;  // 2.0
    std::wstring getProductPage() const override;         // products page + "m8553/"
    int getPhantomPowerValue() const override;            // 48
};

// "Mic Gain" of the eight-input interfaces: 0 dB, then 10 to 60 dB in steps of 1.
inline constexpr int kM8553MicGainOptions = 52;
extern const std::int32_t m8553MicGainValues[kM8553MicGainOptions];

// The system list of the eight-input interfaces: "Meter Enable" (18) and "Venue Meter Enable"
// (56), both off or on and off by default.
inline constexpr int kM8553SystemRecords = 2;
extern const SettingRecord m8553SystemTable[kM8553SystemRecords];

#pragma once

// M619: model "619", an "eSports Console": a microphone input (mic-pre channel 0) and a line
// input (mic-pre channel 1), a headphone output, a main and a talkback button and three system
// settings. Uses SetAllDeviceSettingsId from firmware 1.4 on.

#include <cstdint>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M619 : public HarbrookDevice {
public:
    explicit M619(DeviceIdentity identity);

    int getMicPreChannelCount() const override;     // 2
    VersionInfo getSetAllVersion() const override;  // 1.4
    std::wstring getProductPage() const override;   // products page + "m619/"
    int getPhantomPowerValue() const override;      // 5
};

// "Sidetone Mode" of M619 and M619A.
// clang-format off
inline constexpr std::int32_t m619SidetoneModeValues[] = {1, 2, 3};
inline constexpr const wchar_t* m619SidetoneModeLabels[] = {L"Main Active", L"Talkback Active", L"Main or Talkback Active"};
// clang-format on

// The tables M619A shares with M619: mic-pre channel 0 (microphone) and 1 (line input), and
// the button list.
inline constexpr int kM619MicPre0Records = 3;
inline constexpr int kM619MicPre1Records = 2;
inline constexpr int kM619ButtonRecords = 2;
extern const SettingRecord m619MicPreTable0[kM619MicPre0Records];
extern const SettingRecord m619MicPreTable1[kM619MicPre1Records];
extern const SettingRecord m619ButtonTable[kM619ButtonRecords];

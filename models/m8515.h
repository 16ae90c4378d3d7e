#pragma once

// M8515: the "Intercom Beltpack" model "8515": one headset microphone input, a headphone output
// with routes for two channels and a sidetone level, two channel buttons, Mic Kill and an aux
// power switch. Takes its whole configuration in one set-all message.

#include <cstdint>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M8515 : public HarbrookDevice {
public:
    explicit M8515(DeviceIdentity identity);

    int getMicPreChannelCount() const override;    // 1
    std::wstring getProductPage() const override;  // products page + "m8515/"
    int getPhantomPowerValue() const override;     // 5
};

// The tables M8519 shares with M8515: the headset microphone input and the system list.
inline constexpr int kM8515MicPreRecords = 3;
inline constexpr int kM8515SystemRecords = 2;
extern const SettingRecord m8515MicPreTable[kM8515MicPreRecords];
extern const SettingRecord m8515SystemTable[kM8515SystemRecords];

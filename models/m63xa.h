#pragma once

// The M63XA family, "Announcer's Console" models "638A" (M638A), "632A" (M632A) and "635A"
// (M635A). The family class builds the microphone input every member has and always uses
// SetAllDeviceSettingsId; each member adds a system list (operating mode, light intensity, two
// relay outputs, and on M638A and M632A the hot-mic mode), a button list (a main button and
// one, two or three talkback buttons) and a headphone list.

#include "settings/harbrook_device.h"

class M63XA : public HarbrookDevice {
public:
    explicit M63XA(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x918 (OptionVenueView, OptionDeviceInfoCommand, OptionTwoDigitMinor,
    // OptionAskCapabilities) whatever the options field holds.
    std::uint32_t getOptions() const override;
    int getPhantomPowerValue() const override;  // 48
};

class M638A : public M63XA {
public:
    explicit M638A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m638a/"
};

class M632A : public M63XA {
public:
    explicit M632A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m632a/"
};

class M635A : public M63XA {
public:
    explicit M635A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m635a/"
};

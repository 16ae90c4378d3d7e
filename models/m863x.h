#pragma once

// The M863X family, HTTP-API "Announcer's Console" models "8637" (M8637), "8638" (M8638) and
// "8635" (M8635): one microphone input with source, gain, 48 V phantom power and limiter; gain,
// power and limiter carry the key paths of the device's HTTP settings tree. The members build
// the family's list and differ only in their product page.

#include "settings/harbrook_device.h"

class M863X : public HarbrookDevice {
public:
    explicit M863X(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x3C0C8 (OptionPrimaryAddress, OptionAskAllDeviceInfo, bit 0x8000, OptionHttpApi,
    // OptionManagementAddress, OptionCapabilitiesMenu, OptionTwoDigitMinor) whatever the
    // options field holds.
    std::uint32_t getOptions() const override;
    int getPhantomPowerValue() const override;  // 48
};

class M8637 : public M863X {
public:
    explicit M8637(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8637/"
};

class M8638 : public M863X {
public:
    explicit M8638(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8638/"
};

class M8635 : public M863X {
public:
    explicit M8635(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8635/"
};

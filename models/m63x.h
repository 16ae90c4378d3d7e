#pragma once

// The M63X family, "Announcer's Console" models "638" (M638), "632" (M632) and "635" (M635):
// one microphone input and one headphone setting, the gain mode. Every device of the family is
// legacy (legacyMicPre) and speaks the vendor protocol from manufacturer firmware 2.1 on. The
// members build the family's lists and differ only in their product page.

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M63X : public HarbrookDevice {
public:
    explicit M63X(DeviceIdentity identity);

    int getMicPreChannelCount() const override;          // 1
    VersionInfo getMinProtocolVersion() const override;  // 2.1
    int getPhantomPowerValue() const override;           // 48
};

class M638 : public M63X {
public:
    explicit M638(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m638/"
};

class M632 : public M63X {
public:
    explicit M632(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m632/"
};

class M635 : public M63X {
public:
    explicit M635(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m635/"
};

// The microphone input of the family (input source, gain 19 to 64 in steps of 3, power off or
// 48), which the M63XA family shares.
inline constexpr int kM63XMicPreRecords = 3;
extern const SettingRecord m63xMicPreTable[kM63XMicPreRecords];

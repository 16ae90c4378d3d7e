#pragma once

// The M77XA family, "Intercom Beltpack" models "770A" (M770A), "774A" (M774A) and "778A"
// (M778A). The family class builds the one microphone input every member has, receives the
// list-wide Mic Kill (OptionMicKill) and makes every member legacy (legacyMicPre); each member
// adds its headphone, button and system lists. The members take the set-all message from
// firmware 1.4 on (M774A from 1.3).

#include <cstdint>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M77XA : public HarbrookDevice {
public:
    explicit M77XA(DeviceIdentity identity);

    int getMicPreChannelCount() const override;     // 1
    VersionInfo getSetAllVersion() const override;  // 1.4
    int getPhantomPowerValue() const override;      // 5
};

// Routes for two channels, two channel buttons and Mic Kill.
class M770A : public M77XA {
public:
    explicit M770A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m770a/"
};

// No channel routes: the headphone list holds only the sidetone level.
class M774A : public M77XA {
public:
    explicit M774A(DeviceIdentity identity);
    VersionInfo getSetAllVersion() const override;  // 1.3
    std::wstring getProductPage() const override;   // products page + "m774a/"
};

// Routes and buttons for four channels, call indication and two remote-control inputs.
class M778A : public M77XA {
public:
    explicit M778A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m778a/"
};

// The tables other beltpacks share with M770A: the headphone list (routes for channels 1 and 2,
// then the sidetone level; a list of the sidetone level alone is its last record) and the two
// channel buttons.
inline constexpr int kM770AHeadphoneRecords = 3;
inline constexpr int kM770AButtonRecords = 2;
extern const SettingRecord m770aHeadphoneTable[kM770AHeadphoneRecords];
extern const SettingRecord m770aButtonTable[kM770AButtonRecords];

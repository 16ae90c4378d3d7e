#pragma once

// The M853X family, "Dante Leader Clock" models "8534A" (M8534A) and "8537" (M8537): network
// clock leaders whose only model settings are the clock and synchronisation states they report
// in their status list (clock source, sync input, the PTP states of both networks and, on the
// 8537, the GNSS input). Every member takes SetAllDeviceSettingsId whatever its firmware.

#include "settings/harbrook_device.h"

class M853X : public HarbrookDevice {
public:
    explicit M853X(DeviceIdentity identity);

    // 0x4D8 (OptionNoSaveLoad, OptionManagementAddress, OptionCapabilitiesMenu,
    // OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
};

// Status ids 14 to 20: clock source, sync input status and type, four PTP states.
class M8534A : public M853X {
public:
    explicit M8534A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8534a/"
};

// The M8534A states plus the GNSS input status (id 21).
class M8537 : public M853X {
public:
    explicit M8537(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m8537/"
};

#pragma once

// The M8577AX family, "Dante Intercom Audio Engine" models "8577A-01" (M8577A01, one engine) and
// "8577A-02" (M8577A02, two engines). Each engine has 32 channels split into up to eight groups:
// an engine list (grouping, number of groups, IFB detection), eight group lists (mode, size,
// label, channel range) and 32 channel lists (label, receive and transmit gain), addressed by
// (engine, group, channel) keys. Both engines of the M8577A02 share the same tables.

#include "settings/harbrook_device.h"

class M8577AX : public HarbrookDevice {
public:
    explicit M8577AX(DeviceIdentity identity);

    int getAudioEngineCount() const override;    // 1
    int getEngineGroupCount() const override;    // 8 group lists per engine
    int getEngineChannelCount() const override;  // 32 channel lists per engine
    // 0x1D8 (OptionAskCapabilities, OptionManagementAddress, OptionCapabilitiesMenu,
    // OptionDeviceInfoCommand, OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m8577a/"

protected:
    // Appends engine `engine` with its engine, group and channel lists to `engines`.
    void addEngine(int engine);
};

class M8577A01 : public M8577AX {
public:
    explicit M8577A01(DeviceIdentity identity);  // engine 0
};

class M8577A02 : public M8577AX {
public:
    explicit M8577A02(DeviceIdentity identity);  // engines 0 and 1

    int getAudioEngineCount() const override;  // 2
    // 0x3D8: the family's bits and OptionProgressDialog, whatever the options field holds.
    std::uint32_t getOptions() const override;
};

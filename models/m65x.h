#pragma once

// The M65X family, "Announcer's Console" models "657" (M657), "658" (M658) and "655" (M655):
// one microphone preamplifier (analog or Dante microphone), one main button, a task list,
// sixteen system settings and one input channel per talkback channel (two, four or six). The
// members differ in their input channels, in the options of the four remote-control inputs
// and in their product page. Two option variants narrow system options for older firmware.

#include <span>
#include <vector>

#include "models/firmware_options.h"
#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M65X : public HarbrookDevice, public FirmwareOptionVariants {
public:
    int getInputChannelCount() const override;   // 6
    int getMicPreChannelCount() const override;  // 1
    // 0x878 (OptionVenueView, OptionCapabilitiesMenu, OptionAudioMeter, OptionDeviceInfoCommand,
    // OptionTwoDigitMinor) whatever the options field holds.
    std::uint32_t getOptions() const override;
    int getPhantomPowerValue() const override;  // 48, the "On" value of "Mic Power"

    // "Light Intensity" (system setting 4): variant 1 offers 1, 0; variant 2 also 2 and 7.
    bool applyFirmwareOptions1(int variant) override;
    // "Hot Mic" (system setting 11): variant 1 offers 0 to 3; variant 2 also 6.
    bool applyFirmwareOptions2(int variant) override;

protected:
    // Builds the mic-pre, button and task lists and fills systemRecords from the family's
    // system table. Only the members are made.
    explicit M65X(DeviceIdentity identity);

    // The member's part of construction: gives the remote-control inputs (system settings 2,
    // 16 and 17, and setting 3) the member's option values, builds the system list from
    // systemRecords, then `inputChannels` input-channel lists, list n with channel n.
    void buildMemberLists(std::span<const std::int32_t> remoteControlValues,
                          std::span<const std::int32_t> remoteControl2Values, int inputChannels);

    // This device's working copies of the sixteen system records: filled from the static table
    // by the family, narrowed by the member, then copied into the system list. Each device has
    // its own, so narrowing one device's options never reaches another device or the table.
    std::vector<SettingRecord> systemRecords;
};

class M657 : public M65X {
public:
    explicit M657(DeviceIdentity identity);
    int getInputChannelCount() const override;     // 2
    std::wstring getProductPage() const override;  // products page + "m657/"
};

class M658 : public M65X {
public:
    explicit M658(DeviceIdentity identity);
    int getInputChannelCount() const override;     // 4
    std::wstring getProductPage() const override;  // products page + "m658/"
};

class M655 : public M65X {
public:
    explicit M655(DeviceIdentity identity);
    int getInputChannelCount() const override;     // 6
    std::wstring getProductPage() const override;  // products page + "m655/"
};

#pragma once

// M713: model "713", an "Intercom Station": one microphone preamplifier with three inputs
// (headset, gooseneck, Dante aux in), a headphone sidetone and dim, a speaker with its source
// and attenuation, two remote-control inputs, eight intercom input channels and eight
// device-specific settings (M713Settings). Five option variants narrow mic-pre, system and
// input-channel options for older firmware.

#include "models/firmware_options.h"
#include "settings/firmware_version.h"
#include "settings/harbrook_device.h"

class M713 : public HarbrookDevice, public FirmwareOptionVariants {
public:
    explicit M713(DeviceIdentity identity);

    int getInputChannelCount() const override;   // 8
    int getMicPreChannelCount() const override;  // 1
    // 0x19 (OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand) whatever the options
    // field holds.
    std::uint32_t getOptions() const override;
    // 0.0 "0.0": the first firmware-version reply sets useSetAll, whatever the version.
    VersionInfo getSetAllVersion() const override;
    std::wstring getProductPage() const override;  // products page + "m713/"

    // "Input Source" (mic-pre setting 0): variant 1 offers 2, 3; variant 2 also 4.
    bool applyFirmwareOptions1(int variant) override;
    // "Gooseneck Gain" (mic-pre setting 19): variant 1 offers 36 down to 12; variant 2 from 42.
    bool applyFirmwareOptions2(int variant) override;
    // "Light Intensity" (system setting 4): variant 1 the values 1, 0 under "LED Intensity"
    // with the list class's texts; variant 2 the table's four values with their own labels
    // under "LED Intensity and Action".
    bool applyFirmwareOptions3(int variant) override;
    // "Headphone Routing" (input-channel setting 1) of every channel: variant 1 offers 0 to 3;
    // variant 2 also 4.
    bool applyFirmwareOptions4(int variant) override;
    // "Channel Function" (input-channel setting 3) of every channel: variant 1 ten values with
    // labels of their own; variant 2 the table's twelve values with the list class's texts.
    bool applyFirmwareOptions5(int variant) override;

    // Whether option set `number` (1 to 5) takes its older-firmware variant on a device with
    // this firmware: set 1 below 2.0, set 2 below 2.7, sets 3 and 4 below 2.9 (every 2.8 build
    // included), set 5 up to and including 2.10.0. False for any other number.
    static bool usesOlderFirmwareOptions(int number, const FirmwareVersion& firmware);
};

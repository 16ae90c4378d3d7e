#pragma once

// The M73X family, "Talk Station" models "737A" (M737A), "738" (M738) and "738A" (M738A): one
// gooseneck microphone input, five system settings (light intensity, backlight, the gains of
// two audio files, file update), one output bus (bus number 2) and input channels that can
// play stored preamble audio before or instead of the microphone: two on M737A, four on M738
// and M738A. The members differ in a few labels, option sets, defaults and display names of
// the output-bus and input-channel records, and in their product page.

#include <vector>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class M73X : public HarbrookDevice {
public:
    int getInputChannelCount() const override;   // 4
    int getMicPreChannelCount() const override;  // 1
    int getOutputBusCount() const override;      // 1
    // 0x18 (OptionTwoDigitMinor, OptionDeviceInfoCommand) whatever the options field holds.
    std::uint32_t getOptions() const override;

protected:
    // Builds the mic-pre and system lists and fills outputBusRecords and inputChannelRecords
    // from the family's tables. Only the members are made.
    explicit M73X(DeviceIdentity identity);

    // The output-bus list from outputBusRecords; the records keep their bus number 2.
    void buildOutputBusList();
    // `count` input-channel lists, list n from block n of inputChannelRecords with channel n.
    void buildInputChannelLists(int count);
    // The record of a setting in block `channel` of inputChannelRecords.
    SettingRecord& inputChannelRecord(int channel, int id);

    // This device's working copies: five output-bus records and four blocks of seven
    // input-channel records (block n for input channel n). Filled from the static tables by the
    // family, changed by the member, then loaded into the lists. Each device has its own, so a
    // member's changes never reach another device or the tables.
    std::vector<SettingRecord> outputBusRecords;
    std::vector<SettingRecord> inputChannelRecords;
};

class M737A : public M73X {
public:
    explicit M737A(DeviceIdentity identity);
    int getInputChannelCount() const override;     // 2
    std::wstring getProductPage() const override;  // products page + "m737a/"
};

class M738 : public M73X {
public:
    explicit M738(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m738/"
};

class M738A : public M73X {
public:
    explicit M738A(DeviceIdentity identity);
    std::wstring getProductPage() const override;  // products page + "m738a/"
};

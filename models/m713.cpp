/*
 * Describes one device model as static setting tables and lets its option lists be narrowed for
 * older firmware. The constructor turns each table into setting lists, whose rows start out
 * pointing at the variant 2 option arrays. The applyFirmwareOptions methods then swap the options
 * of one setting id inside those lists, with variant 1 for older firmware and variant 2 to restore
 * the table's options. usesOlderFirmwareOptions only answers which variant a firmware version
 * needs and changes nothing itself, so the caller has to pass the matching variant on.
 */
#include "models/m713.h"

#include <span>

#include "models/m713_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

// Sets both the number of input-channel lists built and the count reported, so the two cannot
// drift apart.
constexpr int kInputChannels = 8;
constexpr int kMicPreChannels = 1;
// These ids must equal the second field of the matching table row, because the option swaps find
// their setting by id.
constexpr int kInputSourceId = 0;
constexpr int kGooseneckGainId = 19;
constexpr int kLightIntensityId = 4;
constexpr int kHeadphoneRoutingId = 1;
// Ids are unique only within one table: 3 is channel_function here but remote_control2 in
// systemTable, so an id must be paired with the right list.
constexpr int kChannelFunctionId = 3;

// clang-format off
constexpr std::int32_t inputSourceValues[] = {2, 3, 4};    // variant 2
// The first two entries of inputSourceValues in the same order, so the labels at those positions
// fit both arrays.
constexpr std::int32_t olderInputSourceValues[] = {2, 3};  // variant 1
constexpr const wchar_t* inputSourceLabels[] = {L"Headset", L"Gooseneck", L"Dante Aux In"};
// The arguments are first value, last value and step: 42, 36, 30, 24, 18, 12. That makes six
// values, the optionCount written in the Gooseneck Gain row.
constexpr auto gooseneckGainValues = valueRange<42, 12, -6>;       // variant 2
// Drops only 42, leaving five values. The table's default of 24 is in both ranges.
constexpr auto olderGooseneckGainValues = valueRange<36, 12, -6>;  // variant 1
constexpr std::int32_t remoteControlValues[] = {0, 11, 12, 13, 14, 15, 16, 17, 18};
// The order matters because labels pair by position: 9 comes before 8 so that it meets "High - Red
// when Inactive" and 8 meets "Low - Red when Inactive".
constexpr std::int32_t lightIntensityValues[] = {2, 7, 9, 8};  // variant 2
constexpr const wchar_t* lightIntensityLabels[] = {L"High - Off when Inactive", L"Low - Off when Inactive", L"High - Red when Inactive", L"Low - Red when Inactive"};
constexpr auto olderLightIntensityValues = valueRange<1, 0, -1>;  // variant 1
// Pairs with the values 1 to 3, not 0 to 2, so the default of 3 in main_button is "Hybrid".
constexpr const wchar_t* mainButtonLabels[] = {L"Momentary", L"Latching", L"Hybrid"};
constexpr auto headphoneRoutingValues = valueRange<0, 4>;                                  // variant 2
constexpr auto olderHeadphoneRoutingValues = valueRange<0, 3>;                             // variant 1
constexpr std::int32_t channelFunctionValues[] = {0, 1, 6, 17, 4, 2, 5, 16, 7, 8, 10, 3};  // variant 2
// Leaves out 17 and 16, which sit in the middle of the newer list, so later positions shift: 4 is
// at index 4 there but at index 3 here. Labels for one array therefore do not fit the other.
constexpr std::int32_t olderChannelFunctionValues[] = {0, 1, 6, 4, 2, 5, 7, 8, 10, 3};     // variant 1
// One label for each entry of olderChannelFunctionValues, in the same order. Adding or removing a
// value means changing both arrays.
constexpr const wchar_t* olderChannelFunctionLabels[] = {L"Talk", L"Talk with 18 kHz Tone", L"All Talk", L"Call", L"IFB", L"All IFB", L"18 kHz Tone", L"20 kHz Tone", L"Talk with Quindar Tones", L"Disabled"};
constexpr std::int32_t ifbAttenuationValues[] = {0, 5, 10, 15, 20, 255};
constexpr std::int32_t listenModeValues[] = {1, 4, 5};
constexpr const wchar_t* listenModeLabels[] = {L"Always", L"Channel Active", L"Channel Active Unlatches Mute"};
constexpr const wchar_t* danteMonOutputsLabels[] = {L"Off", L"Pre-Fader", L"Post-Fader"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 3, inputSourceValues, inputSourceLabels, L"", ""},                      // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 38, L"", 5, valueRange<50, 26, -6>.data(), nullptr, L"Headset Mic Gain", ""},  // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, offOnLabels, L"Headset Mic Power", ""},            // Headset Power
    {SetMicPreBusSettingsId, 19, 0x5, 0, 0, -1, -1, 0, 24, L"", 6, gooseneckGainValues.data(), nullptr, L"Gooseneck Mic Gain", ""},   // Gooseneck Gain
    {SetMicPreBusSettingsId, 25, 0x5, 0, 0, -1, -1, 0, 0, L"", 5, valueRange<-12, 12, 6>.data(), nullptr, L"Dante Aux In Trim", ""},  // Dante Mic Gain
    {SetMicPreBusSettingsId, 28, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, valueRange<0, 1>.data(), disabledEnabledLabels, L"", ""},           // Dante Mic Status
};

// A row holds its options as a bare pointer, so optionCount has to match the array length by hand:
// 5 down to 0 gives 6, and 0 to 18 in steps of 6 gives 4.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
    {SetHeadphoneSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 18, 6>.data(), nullptr, L"", ""},  // dim
};

// The default 1 of light_intensity is a value of the older firmware's options (variant 1).
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                                    // speaker_source
    {SetSystemSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 6, L"", 4, valueRange<0, 18, 6>.data(), nullptr, L"", ""},                                // speaker_attenuation
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, lightIntensityValues, lightIntensityLabels, L"LED Intensity and Action", ""},  // light_intensity
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 9, remoteControlValues, nullptr, L"", ""},                                        // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 9, remoteControlValues, nullptr, L"", ""},                                        // remote_control2
};

// One block shared by the eight channels; each list is loaded with its own channel number.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 5, headphoneRoutingValues.data(), nullptr, L"", ""},     // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},            // channel_function
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},             // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},         // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},           // call_indication
};

// Keys and texts from M713Settings.
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // level_control_display
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // signal_presence_display
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), danteMonOutputsLabels, L"", ""},  // dante_mon_outputs
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // follows_mic
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 18, 6>.data(), nullptr, L"", ""},            // dante_mon_outputs_dim
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // hot_mic
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},                // monA_call_tone
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},                // monB_call_tone
};
// clang-format on

// The firmware below which (or, for set 5, up to which) each option set takes variant 1.
struct OlderFirmwareRule {
    // The N of the applyFirmwareOptionsN method that the rule belongs to.
    int number;
    FirmwareVersion firmware;
    bool inclusive;  // the version itself still takes variant 1
};
// clang-format off
constexpr OlderFirmwareRule olderFirmwareRules[] = {
    {1, {2, 0, 0}, false},
    {2, {2, 7, 0}, false},
    {3, {2, 9, 0}, false},
    {4, {2, 9, 0}, false},
    {5, {2, 10, 0}, true},
};
// clang-format on

}  // namespace

// The lists begin with the newer options whatever firmware the device runs, so older firmware
// needs variant 1 applied afterwards. The identity is moved into the base class and must not be
// read in this body.
M713::M713(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    inputChannelLists = makeSharedLists<HBChannelSettings>(inputChannelTable, kInputChannels);
    deviceSpecificList = makeList<M713Settings>(deviceSpecificTable);
}

int M713::getInputChannelCount() const {
    return kInputChannels;
}
int M713::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// 0x19 is 0x10 + 0x08 + 0x01, so three option bits are set.
std::uint32_t M713::getOptions() const {
    return 0x19;
}
VersionInfo M713::getSetAllVersion() const {
    return modelVersion(0, 0, L"0.0");
}
std::wstring M713::getProductPage() const {
    return productPageFor(L"m713/");
}

bool M713::applyFirmwareOptions1(int variant) {
    // Calling front() on an empty vector is undefined, so an empty list collection yields a null
    // pointer instead.
    HBSettingsList* micPre = micPreLists.empty() ? nullptr : micPreLists.front().get();
    if (variant == 1) return swapOptionValues(micPre, kInputSourceId, olderInputSourceValues);
    if (variant == 2) return swapOptionValues(micPre, kInputSourceId, inputSourceValues);
    // Any variant other than 1 or 2 leaves the options as they are and reports no change.
    return false;
}

bool M713::applyFirmwareOptions2(int variant) {
    HBSettingsList* micPre = micPreLists.empty() ? nullptr : micPreLists.front().get();
    if (variant == 1) return swapOptionValues(micPre, kGooseneckGainId, olderGooseneckGainValues);
    if (variant == 2) return swapOptionValues(micPre, kGooseneckGainId, gooseneckGainValues);
    return false;
}

// Values, setting label and option labels change together, since the four newer texts would not
// describe the two older values.
bool M713::applyFirmwareOptions3(int variant) {
    if (variant == 1)
        return swapOptionsAndLabel(systemList.get(), kLightIntensityId, olderLightIntensityValues,
                                   L"LED Intensity", nullptr);
    if (variant == 2)
        return swapOptionsAndLabel(systemList.get(), kLightIntensityId, lightIntensityValues,
                                   L"LED Intensity and Action", lightIntensityLabels);
    return false;
}

bool M713::applyFirmwareOptions4(int variant) {
    // Rejecting other variants first lets the choice below treat anything that is not 1 as 2.
    if (variant != 1 && variant != 2) return false;
    // The two ranges have different lengths and so different types. Converting both to a span
    // gives the conditional expression one common type.
    const std::span<const std::int32_t> values =
        variant == 1 ? std::span<const std::int32_t>(olderHeadphoneRoutingValues)
                     : std::span<const std::int32_t>(headphoneRoutingValues);
    bool changed = false;
    // The swap stands to the left of ||, so it runs for each channel. With changed first,
    // short-circuiting would skip the remaining channels after the first success.
    for (const SettingsListPtr& list : inputChannelLists)
        changed = swapOptionValues(list.get(), kHeadphoneRoutingId, values) || changed;
    return changed;
}

// Works through the channels like set 4, but replaces the labels along with the values because the
// older list is not a leading part of the newer one.
bool M713::applyFirmwareOptions5(int variant) {
    if (variant != 1 && variant != 2) return false;
    bool changed = false;
    for (const SettingsListPtr& list : inputChannelLists) {
        const bool listChanged =
            variant == 1
                ? swapOptions(list.get(), kChannelFunctionId, olderChannelFunctionValues,
                              olderChannelFunctionLabels)
                : swapOptions(list.get(), kChannelFunctionId, channelFunctionValues, nullptr);
        // The swap has already run by this point, so a true value from an earlier channel cannot
        // suppress it. The result is true if at least one channel changed.
        changed = listChanged || changed;
    }
    return changed;
}

// Finds the rule for the set and compares versions. For example, 2.7.0 is not older for set 2,
// whose limit is exclusive, while 2.10.0 still is for set 5, whose limit is inclusive.
bool M713::usesOlderFirmwareOptions(int number, const FirmwareVersion& firmware) {
    for (const OlderFirmwareRule& rule : olderFirmwareRules) {
        if (rule.number == number)
            return rule.inclusive ? firmware <= rule.firmware : firmware < rule.firmware;
    }
    // A set number without a rule counts as not older, which corresponds to the options the tables
    // start with.
    return false;
}

DevicePtr makeM713(DeviceIdentity identity) {
    return makeModel<M713>(std::move(identity));
}

/*
 * Describes a console that has per-channel input settings besides its device-wide ones. The
 * constructor builds one typed list per table, except that the input channels share a single table
 * which is cut into equal slices, one for each channel. Many option arrays here are unsorted or
 * have gaps, so a value, its index and its label are tied together by array position alone. The
 * channel constants feed both the list building and the count overrides, which keeps the reported
 * number of channels in step with the slices.
 */
#include "models/m614.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kInputChannels = 2;
// Has to match the number of tables in the makeListsFromTables call, where a single table stands
// for channel 0.
constexpr int kMicPreChannels = 1;

// clang-format off
constexpr std::int32_t headphoneRouteValues[] = {3, 0, 1, 2};
// The record's value is an option value, not an index: it holds 16, which is index 0, "One Only".
constexpr std::int32_t mainButtonValues[] = {16, 17, 20};
constexpr const wchar_t* mainButtonLabels[] = {L"One Only", L"Independent", L"Button 1 Controls Both"};
// "Off" is value 4 and comes first, while value 1 is "Momentary" at index 1, the record's value.
// Keep the order in step with talkbackButtonLabels: sorting the numbers alone would give value 1
// the text "Off".
constexpr std::int32_t talkbackButtonValues[] = {4, 1, 2, 18, 19};
constexpr const wchar_t* talkbackButtonLabels[] = {L"Off", L"Momentary", L"Latching", L"Momentary with 18 kHz Tone", L"Latching with 18 kHz Tone"};
// Values 2 and 3 are left out, so index 2 is value 4, "Follows Interpret 1 Button", and index 3 is
// value 5, "Follows Interpret 2 Button".
constexpr std::int32_t hotMicValues[] = {0, 1, 4, 5};
constexpr const wchar_t* hotMicLabels[] = {L"Off", L"Always On", L"Follows Interpret 1 Button", L"Follows Interpret 2 Button"};
// Value 3 comes first, so the records' value 0 is the second option, at index 1. Both channels
// point to this array, and a change here reaches both.
constexpr std::int32_t channelFunctionValues[] = {3, 0, 1};
// The last step breaks the spacing of 5, so valueRange cannot produce this set. The records' value
// 15 is index 3.
constexpr std::int32_t ifbAttenuationValues[] = {0, 5, 10, 15, 20, 255};
// The value at index 1 is the channel number plus one: 1 for channel 0 here, 2 for channel 1 in
// statusMessageValues1. That is why the two channels cannot share one array.
constexpr std::int32_t statusMessageValues0[] = {0, 1};
constexpr std::int32_t statusMessageValues1[] = {0, 2};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},       // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 36, L"", 5, valueRange<24, 48, 6>.data(), nullptr, L"", ""}, // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},               // Headset Power
};

// Both route records use headphoneRouteValues, where 3 comes first: setting 0 holds value 0 (index
// 1) and setting 1 holds value 1 (index 2). The channel column is -1 in both, so the setting id
// alone tells the two routes apart.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 30, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // main_route
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, headphoneRouteValues, nullptr, L"", ""},     // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, headphoneRouteValues, nullptr, L"", ""},     // route, channel 2
    {SetHeadphoneSettingsId, 28, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // sidetone_route
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 16, L"", 3, mainButtonValues, mainButtonLabels, L"", ""},         // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 5, talkbackButtonValues, talkbackButtonLabels, L"", ""},  // talkback1
};

// slow_down and ifb_vox_min_time both have six options but different bases: index 0 is value 0 in
// the first and value 1 in the second.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 33, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // backlight_action_mode
    {SetSystemSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, hotMicValues, hotMicLabels, L"", ""},      // hot_mic
    {SetSystemSettingsId, 39, 0x1, 0, 0, -1, -1, -1, 2, L"", 6, valueRange<0, 5>.data(), nullptr, L"", ""},  // slow_down
    {SetSystemSettingsId, 61, 0x1, 0, 0, -1, -1, -1, 1, L"", 6, valueRange<1, 6>.data(), nullptr, L"", ""},  // ifb_vox_min_time
};

// Two slices of six records, channel 0 then channel 1; they differ only in "Status MSG".
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 3, channelFunctionValues, nullptr, L"", ""},     // channel_function
    {SetChannelSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 1, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},   // feedthrough_srcA
    {SetChannelSettingsId, 23, 0x1, 0, 0, -1, -1, 0, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},   // feedthrough_srcB
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 0, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},     // ifb_attenuation
    {SetChannelSettingsId, 16, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, statusMessageValues0, nullptr, L"", ""},     // status_msg
    {SetChannelSettingsId, 24, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},   // dim_active_method
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 1, 0, L"", 3, channelFunctionValues, nullptr, L"", ""},     // channel_function
    {SetChannelSettingsId, 14, 0x1, 0, 0, -1, -1, 1, 1, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},   // feedthrough_srcA
    {SetChannelSettingsId, 23, 0x1, 0, 0, -1, -1, 1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},   // feedthrough_srcB
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 1, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},     // ifb_attenuation
    {SetChannelSettingsId, 16, 0x1, 0, 0, -1, -1, 1, 0, L"", 2, statusMessageValues1, nullptr, L"", ""},     // status_msg
    {SetChannelSettingsId, 24, 0x1, 0, 0, -1, -1, 1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},   // dim_active_method
};
// clang-format on

}  // namespace

// The base takes over the identity by move, so the body works only with members and the tables.
M614::M614(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    // Twelve records over kInputChannels = 2 give six per channel, so all records of channel 0
    // must come before those of channel 1. A setting added to one half needs its counterpart in
    // the other half, or the slices no longer line up with the channels.
    inputChannelLists = makeSlicedLists<HBChannelSettings>(inputChannelTable, kInputChannels,
                                                           ChannelNumbers::ByList);
}

int M614::getInputChannelCount() const {
    return kInputChannels;
}
int M614::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// The mask is 0x1000 + 0x100 + 0x40 + 0x10 + 0x8. It is returned as it stands and not combined
// with the options field, so a new option has to be added to this number.
std::uint32_t M614::getOptions() const {
    return 0x1158;
}
std::wstring M614::getProductPage() const {
    return productPageFor(L"m614/");
}
// Goes with micPower5Values in the Headset Power record, so both have to change if the supply
// does.
int M614::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM614(DeviceIdentity identity) {
    return makeModel<M614>(std::move(identity));
}

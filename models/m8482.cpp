/*
 * Builds a four-channel device from constant setting records: the constructor turns each table
 * into a settings list, and the overrides answer fixed questions about the model from constants.
 * The tables hold ids, allowed values and starting values, while the texts of the device-specific
 * settings come from M8482Settings, so the ids in both places have to agree. The microphone input
 * uses the table defined with M8488, so a change to that table reaches both models.
 */
#include "models/m8482.h"

#include "models/m8482_settings.h"
#include "models/m8488.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"

namespace {

// Used twice: getInputChannelCount reports it and the constructor splits inputChannelTable by it.
// A change here needs matching records in the table, or the reported count and the lists no longer
// fit together.
constexpr int kInputChannels = 4;
constexpr int kMicPreChannels = 1;

// clang-format off
constexpr std::int32_t levelGainValues[] = {0, 6, 12};
// The labels stand in the same order as the values 1 to 3 of the records that point here, so value
// 3, the starting route from microphone to line out, belongs to "Channel 1 and 2". The records
// keep only a pointer, so the option count of 3 beside it has to be kept equal to the array length
// by hand.
constexpr const wchar_t* lineOutRouteLabels[] = {L"Channel 1", L"Channel 2", L"Channel 1 and 2"};

// Texts from M8482Settings but for the route, which carries its labels.
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // tx_out_state_ch1
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                // tx_out_state_ch2
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 3, L"", 3, valueRange<1, 3>.data(), lineOutRouteLabels, L"", ""},     // mic_to_line_out_route
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},             // line_out_level
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},             // mic_to_line_out_level
};

// The sidetone options run downwards from 5 to 0, so an option's index is not its value: the
// starting value 3 sits at index 2. The level steps run upwards from 0, where index and value are
// equal.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
    {SetHeadphoneSettingsId, 32, 0x1, 0, 0, -1, -1, -1, 16, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},   // level_steps
};

// Four slices: channels 0 and 1 route to line out 1, channels 2 and 3 have a level gain instead.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},              // headphone_routing
    {SetChannelSettingsId, 19, 0x1, 0, 0, -1, -1, 0, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // hp_level_steps
    {SetChannelSettingsId, 20, 0x1, 0, 0, -1, -1, 0, 1, L"", 3, valueRange<1, 3>.data(), lineOutRouteLabels, L"", ""},  // line_out1_routing
    {SetChannelSettingsId, 22, 0x1, 0, 0, -1, -1, 0, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // line_out1_level_steps
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},              // headphone_routing
    {SetChannelSettingsId, 19, 0x1, 0, 0, -1, -1, 1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // hp_level_steps
    {SetChannelSettingsId, 20, 0x1, 0, 0, -1, -1, 1, 2, L"", 3, valueRange<1, 3>.data(), lineOutRouteLabels, L"", ""},  // line_out1_routing
    {SetChannelSettingsId, 22, 0x1, 0, 0, -1, -1, 1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // line_out1_level_steps
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 2, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},              // headphone_routing
    {SetChannelSettingsId, 19, 0x1, 0, 0, -1, -1, 2, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // hp_level_steps
    {SetChannelSettingsId, 17, 0x5, 0, 0, -1, -1, 2, 0, L"", 3, levelGainValues, nullptr, L"", ""},                     // level_gain
    {SetChannelSettingsId, 22, 0x1, 0, 0, -1, -1, 2, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // line_out1_level_steps
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 3, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},              // headphone_routing
    {SetChannelSettingsId, 19, 0x1, 0, 0, -1, -1, 3, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // hp_level_steps
    {SetChannelSettingsId, 17, 0x5, 0, 0, -1, -1, 3, 0, L"", 3, levelGainValues, nullptr, L"", ""},                     // level_gain
    {SetChannelSettingsId, 22, 0x1, 0, 0, -1, -1, 3, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""},          // line_out1_level_steps
};
// clang-format on

}  // namespace

M8482::M8482(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The list type matters here: M8482Settings supplies the keys and texts for ids 0 to 4, which
    // the records themselves leave empty.
    deviceSpecificList = makeList<M8482Settings>(deviceSpecificTable);
    // One table is passed, in line with the single microphone channel that getMicPreChannelCount
    // reports.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m8488MicPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    // The 16 records divided by 4 channels give 4 per list, so records 8 to 11 belong to channel
    // 2. Keep the records of a channel together and give each channel the same number of them; a
    // setting added to one channel alone would upset the split.
    inputChannelLists = makeSlicedLists<HBChannelSettings>(inputChannelTable, kInputChannels,
                                                           ChannelNumbers::ByList);
}

int M8482::getInputChannelCount() const {
    return kInputChannels;
}
int M8482::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8482::getOptions() const {
    // 0x118 is 0x100 + 0x10 + 0x08, one bit for each of the three options.
    return 0x118;  // OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor
}
std::wstring M8482::getProductPage() const {
    return productPageFor(L"m8482/");
}
int M8482::getPhantomPowerValue() const {
    // The same number as the starting value of the Headset Power record in m8488MicPreTable.
    return 5;
}

// Returns the device as a DevicePtr, so the caller need not name the class. The identity is moved
// along into the base class and not copied on the way.
DevicePtr makeM8482(DeviceIdentity identity) {
    return makeModel<M8482>(std::move(identity));
}

/*
 * Builds a four-channel headset device from constant setting records, and also defines the
 * microphone table that M8482 uses. The constructor makes one list or set of lists from each
 * table, and the overrides return fixed values that have to match the shape of those tables. Keys
 * and texts of the device-specific settings come from M8488Settings, matched by id.
 */
#include "models/m8488.h"

#include "models/m8488_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"

namespace {

// Both the reported channel count and the number of lists cut from inputChannelTable, so the table
// has to grow or shrink with it.
constexpr int kInputChannels = 4;
constexpr int kMicPreChannels = 1;

// clang-format off
constexpr std::int32_t headsetGainValues[] = {18, 24, 30, 36, 42};

// Texts from M8488Settings.
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},    // tx_out_state_ch1
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},    // tx_out_state_ch2
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""}, // rx_mix_level_ch1
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""}, // rx_mix_level_ch2
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""}, // rx_mix_level_ch3
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 23, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""}, // rx_mix_level_ch4
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 16, L"", 32, valueRange<0, 31>.data(), nullptr, L"", ""}, // overall_level
};

// The options run from 5 down to 0, so the starting value 3 is at index 2; don't use an index as
// the level.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

// Record i fills the list of channel i.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 2, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 3, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // headphone_routing
};
// clang-format on

}  // namespace

// clang-format off
const SettingRecord m8488MicPreTable[3] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 18, L"", 5, headsetGainValues, nullptr, L"", ""},     // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 5, L"", 2, micPower5Values, nullptr, L"", ""},        // Headset Power
};
// clang-format on

M8488::M8488(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The records carry empty texts, so this list type has to know each id from 0 to 6.
    deviceSpecificList = makeList<M8488Settings>(deviceSpecificTable);
    // One table for the one microphone channel. Its headset gain takes only 18, 24, 30, 36 or 42
    // and starts at 18, the first of them.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m8488MicPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    // Four records over four channels leave one headphone routing setting in each list. Channels 0
    // and 2 start with value 1, channels 1 and 3 with value 2. A second setting would have to be
    // added for all four channels, with each channel's records side by side.
    inputChannelLists = makeSlicedLists<HBChannelSettings>(inputChannelTable, kInputChannels,
                                                           ChannelNumbers::ByList);
}

int M8488::getInputChannelCount() const {
    return kInputChannels;
}
int M8488::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8488::getOptions() const {
    // The sum of three option bits: 0x100, 0x10 and 0x08.
    return 0x118;  // OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor
}
std::wstring M8488::getProductPage() const {
    return productPageFor(L"m8488/");
}
int M8488::getPhantomPowerValue() const {
    // Equals the starting value of the Headset Power record above.
    return 5;
}

// Passes the identity on by move, so it is handed over and not copied, and hides the concrete
// class behind DevicePtr.
DevicePtr makeM8488(DeviceIdentity identity) {
    return makeModel<M8488>(std::move(identity));
}

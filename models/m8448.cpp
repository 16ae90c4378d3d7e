/*
 * Builds a four-channel talk station from constant record tables and adapts one channel setting to
 * the firmware. The constructor makes single lists for the headset input, headphone, buttons and
 * system, and cuts the channel table into four equal slices. The lists start out with the options
 * of variant 2. The firmware hook can then swap the options and name of the channel-function
 * setting in all four channel lists, going by setting id, and reports whether something changed.
 */
#include "models/m8448.h"

#include <span>
#include <string_view>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

// The 16 records of inputChannelTable divide into four slices of 4, so this number and the table
// must grow together.
constexpr int kInputChannels = 4;
// Has to equal the number of tables passed to makeListsFromTables in the constructor, which is
// one.
constexpr int kMicPreChannels = 1;
// The id of the channel_function records in inputChannelTable. The firmware hook finds the setting
// by this number, so it must follow if the id in the table changes.
constexpr int kChannelFunctionId = 3;

// clang-format off
constexpr std::int32_t headsetGainValues[] = {24, 30, 36, 42, 48};
// Not an even series: 6 to 15 rise in steps of 3, with 254 before them and 255 after them. The dim
// record starts at 255, the last entry.
constexpr std::int32_t dimValues[] = {254, 6, 9, 12, 15, 255};
constexpr std::int32_t auxButtonValues[] = {15, 10, 4};
// Offered by the button record with id 0, whose default of 17 is the second entry.
constexpr std::int32_t channelSelectValues[] = {16, 17};
// Order and length must match remoteControlLabels: 11 to 14 are Channel 1 to Channel 4, and 19 is
// Aux.
constexpr std::int32_t remoteControlValues[] = {0, 11, 12, 13, 14, 19};
constexpr const wchar_t* remoteControlLabels[] = {L"Off", L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4", L"Aux"};
// Goes with the values 1 to 4, so index 0 belongs to value 1. The default 3 therefore reads "Push
// to Talk / Tap to Latch".
constexpr const wchar_t* mainButtonLabels[] = {L"Push to Talk", L"Tap to Latch", L"Push to Talk / Tap to Latch", L"Disabled"};
// The order is the order of the options, not a numeric one, so sorting it would change what is
// listed third and fourth.
constexpr std::int32_t channelFunctionValues[] = {0, 1, 7, 2};  // variant 2
// A subset of the newer values. The table default 0 is thus an offered option under both variants.
constexpr std::int32_t olderChannelFunctionValues[] = {0, 1};   // variant 1
// Pairs with callIndicationLabels by position: the default 4 is Flash, while 1 is Solid and 9 is
// Flash then Solid.
constexpr std::int32_t callIndicationValues[] = {0, 4, 1, 9};
constexpr const wchar_t* callIndicationLabels[] = {L"Off", L"Flash", L"Solid", L"Flash then Solid"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 36, L"", 5, headsetGainValues, nullptr, L"", ""},     // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},        // Headset Power
};

// The range <5, 0, -1> counts down and gives 5, 4, 3, 2, 1, 0, hence the option count of 6 for the
// sidetone level.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
    {SetHeadphoneSettingsId, 27, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), offOnLabels, L"", ""},  // sidetone_level_adj
    {SetHeadphoneSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 255, L"", 6, dimValues, nullptr, L"", ""},                  // dim
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 20, 0x1, 0, 0, -1, -1, -1, 10, L"", 3, auxButtonValues, nullptr, L"", ""},      // aux1
    {SetButtonSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 17, L"", 2, channelSelectValues, nullptr, L"", ""},   // button, channel 1
};

// Records are not in id order (4, 10, 13, 33, 1, 2, 3), so a position in this table says nothing
// about the id. The two remote-control records share one value array and one label array.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},        // light_intensity
    {SetSystemSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // signal_presence_display
    {SetSystemSettingsId, 13, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), offOnLabels, L"", ""},       // vu_display
    {SetSystemSettingsId, 33, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // backlight_action_mode
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},            // mic_kill
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, remoteControlValues, remoteControlLabels, L"", ""},    // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, remoteControlValues, remoteControlLabels, L"", ""},    // remote_control2
};

// Four slices, alike but for the channel field.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 3, L"", 4, valueRange<1, 4>.data(), mainButtonLabels, L"", ""},              // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 4, channelFunctionValues, nullptr, L"Channel Function", ""},         // channel_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},                       // headphone_routing
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 0, 4, L"", 4, callIndicationValues, callIndicationLabels, L"", ""},             // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 3, L"", 4, valueRange<1, 4>.data(), mainButtonLabels, L"", ""},              // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 1, 0, L"", 4, channelFunctionValues, nullptr, L"Channel Function", ""},         // channel_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 1, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},                       // headphone_routing
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 1, 4, L"", 4, callIndicationValues, callIndicationLabels, L"", ""},             // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 2, 3, L"", 4, valueRange<1, 4>.data(), mainButtonLabels, L"", ""},              // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 2, 0, L"", 4, channelFunctionValues, nullptr, L"Channel Function", ""},         // channel_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 2, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},                       // headphone_routing
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 2, 4, L"", 4, callIndicationValues, callIndicationLabels, L"", ""},             // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 3, 3, L"", 4, valueRange<1, 4>.data(), mainButtonLabels, L"", ""},              // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 3, 0, L"", 4, channelFunctionValues, nullptr, L"Channel Function", ""},         // channel_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 3, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},                       // headphone_routing
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 3, 4, L"", 4, callIndicationValues, callIndicationLabels, L"", ""},             // call_indication
};
// clang-format on

}  // namespace

M8448::M8448(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The braces form a list of tables, each giving one microphone list; with a single table there
    // is one list, for channel 0.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    // The channel fields 0 to 3 equal the slice positions, so numbering the lists by position
    // agrees with the table.
    inputChannelLists = makeSlicedLists<HBChannelSettings>(inputChannelTable, kInputChannels,
                                                           ChannelNumbers::ByList);
}

int M8448::getInputChannelCount() const {
    return kInputChannels;
}
int M8448::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8448::getOptions() const {
    // The 0x118 of M83X plus 0x1, the bit for OptionMicKill.
    return 0x119;  // OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand,
                   // OptionAskCapabilities
}
std::wstring M8448::getProductPage() const {
    return productPageFor(L"m8448/");
}
int M8448::getPhantomPowerValue() const {
    return 5;
}

// Picks the value set and name for the variant first, then applies them to each channel list. The
// result is true if at least one list reported a change.
bool M8448::applyFirmwareOptions1(int variant) {
    // Both are views that own nothing; they point at constant arrays and literals that live as
    // long as the program.
    std::span<const std::int32_t> values;
    std::wstring_view name;
    if (variant == 1) {
        values = olderChannelFunctionValues;
        name = L"Button Function";
    } else if (variant == 2) {
        values = channelFunctionValues;
        name = L"Channel Function";
    } else {
        // An unknown variant leaves before the loop, so the lists keep the options they have.
        return false;
    }
    bool changed = false;
    // The swap stands to the left of the ||, so it runs for each list. With "changed" first, the
    // || would stop evaluating after the first change and channels 2 to 4 would keep their old
    // options.
    for (const SettingsListPtr& list : inputChannelLists)
        changed =
            swapOptionsAndLabel(list.get(), kChannelFunctionId, values, name, nullptr) || changed;
    return changed;
}

DevicePtr makeM8448(DeviceIdentity identity) {
    return makeModel<M8448>(std::move(identity));
}

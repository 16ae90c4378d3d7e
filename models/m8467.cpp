/*
 * Builds a twelve-channel talk station from constant record tables and adapts two settings to the
 * firmware. The constructor makes one list each for the microphone input, headphone, system and
 * device-specific settings, and cuts the channel table into twelve equal slices. These lists start
 * out with the texts and options of variant 2. Two independent firmware hooks then work on the
 * lists by setting id: the first swaps the values and labels of the hot-mic setting, the second
 * only the labels of the light-intensity setting. Both return false for a variant they don't know.
 */
#include "models/m8467.h"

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

// The 96 records of inputChannelTable divide into twelve slices of 8. The number also fixes how
// many programSourceLabels arrays are needed, as each channel has its own.
constexpr int kInputChannels = 12;
// Has to equal the number of tables given to makeListsFromTables in the constructor.
constexpr int kMicPreChannels = 1;
// Means light_intensity only in the system list. The device-specific table uses id 4 for
// dante_mon_outputs_dim and the channel table for ifb_attenuation, so the constant must not be
// used with those lists.
constexpr int kLightIntensityId = 4;  // system list
// Means hot_mic only in the device-specific list; id 5 of a channel list is call_indication.
constexpr int kHotMicId = 5;          // device-specific list

// clang-format off
constexpr const wchar_t* inputSourceLabels[] = {L"Headset", L"Gooseneck", L"Dante Aux In A", L"Dante Aux In B", L"Dante Aux In C", L"Dante Aux In D"};
// Pairs by position with both light-intensity label arrays: 2 is "High - Off when Inactive", 7
// "Low - Off when Inactive", 9 and 8 the red ones, high before low. The values are not sorted, so
// putting them in numeric order would attach 8 to the text of 9.
constexpr std::int32_t lightIntensityValues[] = {2, 7, 9, 8, 10};
// Used twice: as the labels in systemTable, so a new device starts with them, and by
// applyFirmwareOptions2 to bring them back after variant 1.
constexpr const wchar_t* lightIntensityLabels[] = {L"High - Off when Inactive", L"Low - Off when Inactive", L"High - Red when Inactive", L"Low - Red when Inactive", L"High - Low when Inactive"};            // variant 2
// Differs from the newer labels in the last entry only, the text for value 10. It must keep five
// entries, because the swap replaces the labels and leaves lightIntensityValues in place.
constexpr const wchar_t* olderLightIntensityLabels[] = {L"High - Off when Inactive", L"Low - Off when Inactive", L"High - Red when Inactive", L"Low - Red when Inactive", L"High - Green Low when Inactive"};  // variant 1
// Thirteen values in three groups: 0, then 11 to 18, then 23 to 26. Both remote-control records
// share the array and state the count 13 themselves, so an added value means changing both
// records.
constexpr std::int32_t remoteControlValues[] = {0, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26};
// Goes with the values 1 to 3, so the default 3 is Hybrid. M8448 has an array of the same name
// with other texts and a fourth entry; each is private to its own source file.
constexpr const wchar_t* mainButtonLabels[] = {L"Momentary", L"Latching", L"Hybrid"};
// Twelve values in the order in which they are offered, starting with the default 0. All twelve
// channel records point here and repeat the count, so a change of length has to reach each of
// them.
constexpr std::int32_t channelFunctionValues[] = {0, 1, 6, 17, 4, 2, 5, 16, 7, 8, 10, 3};
// Rises in steps of 5 from 0 to 20 and then jumps to 255. The records start at 15, the fourth
// entry.
constexpr std::int32_t ifbAttenuationValues[] = {0, 5, 10, 15, 20, 255};
// Pairs with listenModeLabels: 1 is Always, which is also the default, 4 is Channel Active and 5
// is Channel Active Unlatches Mute. The gap between 1 and 4 rules out a plain valueRange.
constexpr std::int32_t listenModeValues[] = {1, 4, 5};
constexpr const wchar_t* listenModeLabels[] = {L"Always", L"Channel Active", L"Channel Active Unlatches Mute"};
// Leaves out 2, so the position is not the value: the third option is 3. A range from 0 to 3 would
// have the same length but offer a different set.
constexpr std::int32_t danteMonitorOutputValues[] = {0, 1, 3, 4};
// Holds the same numbers as dimValues of M8448 but serves mon_ch_solo_dim, which starts at 255,
// the last entry.
constexpr std::int32_t soloDimValues[] = {254, 6, 9, 12, 15, 255};
// Also the labels of the hot_mic record in deviceSpecificTable, so a new device shows these three
// until variant 1 is applied.
constexpr const wchar_t* hotMicLabels[] = {L"Off", L"Always On", L"On when Any Channel Active"};  // variant 2, with values 0 to 2
// Value 1 changes its text between the variants: "On" here, "Always On" in the newer set. Since
// the lengths differ as well, values and labels have to be swapped together.
constexpr const wchar_t* olderHotMicLabels[] = {L"Off", L"On"};                                   // variant 1, with values 0 and 1

// The first option of "Program Source" names the list's own channel.
constexpr const wchar_t* programSourceLabels1[] = {L"Channel 1", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
// Belongs to the slice with channel field 1. The label number counts from 1 and the channel field
// from 0, so the array number is the field plus one.
constexpr const wchar_t* programSourceLabels2[] = {L"Channel 2", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
// The five labels go with the values 17 to 21 in each of these arrays: the default 17 is the
// list's own channel, here Channel 3, and 18 to 21 are Aux In A to D.
constexpr const wchar_t* programSourceLabels3[] = {L"Channel 3", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels4[] = {L"Channel 4", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels5[] = {L"Channel 5", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels6[] = {L"Channel 6", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels7[] = {L"Channel 7", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels8[] = {L"Channel 8", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels9[] = {L"Channel 9", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels10[] = {L"Channel 10", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
constexpr const wchar_t* programSourceLabels11[] = {L"Channel 11", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};
// Last of the set, used by the slice with channel field 11. The records store a plain pointer to
// the labels, so each different first text needs a full array of its own, although the other four
// entries are the same throughout.
constexpr const wchar_t* programSourceLabels12[] = {L"Channel 12", L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 6, valueRange<2, 7>.data(), inputSourceLabels, L"", ""},                  // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 34, L"", 5, valueRange<46, 22, -6>.data(), nullptr, L"Headset Mic Gain", ""},     // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, offOnLabels, L"Headset Mic Power", ""},               // Headset Power
    {SetMicPreBusSettingsId, 19, 0x5, 0, 0, -1, -1, 0, 28, L"", 5, valueRange<40, 16, -6>.data(), nullptr, L"Gooseneck Mic Gain", ""},   // Gooseneck Gain
    {SetMicPreBusSettingsId, 25, 0x5, 0, 0, -1, -1, 0, 0, L"", 5, valueRange<-12, 12, 6>.data(), nullptr, L"Dante Aux In Trim", ""},     // Dante Mic Gain
};

// Just one record, with the values counting down from 5 to 0 and a default of 3. It equals the
// sidetone_level record of M8448, which has further headphone settings besides.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

// The default 1 of "Light Intensity" is none of its option values.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                                       // speaker_source
    {SetSystemSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 6, L"", 4, valueRange<0, 18, 6>.data(), nullptr, L"", ""},                                   // speaker_attenuation
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 5, lightIntensityValues, lightIntensityLabels, L"LED Intensity and Action", ""},     // light_intensity
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 13, remoteControlValues, nullptr, L"", ""},                                          // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 13, remoteControlValues, nullptr, L"", ""},                                          // remote_control2
    {SetSystemSettingsId, 59, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},                                      // speaker_dim_aux_in_d
};

// Twelve slices, alike but for the channel field and the first "Program Source" label.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 0, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels1, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 0, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 0, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 0, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 1, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 1, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 1, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 1, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels2, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 1, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 1, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 2, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 2, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 2, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 2, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 2, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels3, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 2, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 2, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 2, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 3, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 3, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 3, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 3, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 3, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels4, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 3, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 3, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 3, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 4, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 4, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 4, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 4, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 4, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels5, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 4, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 4, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 4, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 5, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 5, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 5, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 5, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 5, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels6, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 5, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 5, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 5, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 6, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 6, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 6, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 6, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 6, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels7, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 6, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 6, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 6, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 7, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 7, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 7, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 7, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 7, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels8, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 7, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 7, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 7, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 8, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 8, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 8, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 8, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 8, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels9, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 8, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 8, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 8, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 9, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 9, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 9, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 9, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 9, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels10, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 9, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 9, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 9, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 10, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 10, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 10, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 10, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 10, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels11, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 10, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 10, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 10, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 11, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},  // main_button
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 11, 3, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},  // headphone_routing
    {SetChannelSettingsId, 2, 0x1, 0, 0, -1, -1, 11, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // monitor_routing
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 11, 0, L"", 12, channelFunctionValues, nullptr, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, 11, 17, L"", 5, valueRange<17, 21>.data(), programSourceLabels12, L"", ""},  // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, 11, 15, L"", 6, ifbAttenuationValues, nullptr, L"", ""},  // ifb_attenuation
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 11, 1, L"", 3, listenModeValues, listenModeLabels, L"", ""},  // listen_mode
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, 11, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // call_indication
};

// Texts from M713Settings but for "hot_mic", which carries its labels.
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // signal_presence_display
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, danteMonitorOutputValues, nullptr, L"", ""},          // dante_mon_outputs
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 6, L"", 4, valueRange<0, 18, 6>.data(), nullptr, L"", ""},       // dante_mon_outputs_dim
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), hotMicLabels, L"", ""},      // hot_mic
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // monA_call_tone
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // monB_call_tone
    {SetDeviceSpecificSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // dante_mon_dim_aux_in_d
    {SetDeviceSpecificSettingsId, 9, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // encoder_dest_select
    {SetDeviceSpecificSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 255, L"", 6, soloDimValues, nullptr, L"", ""},                  // mon_ch_solo_dim
};
// clang-format on

}  // namespace

// The identity has been moved into the base class by the time the body runs, so nothing below may
// read the parameter. The lists point at or are filled from constants in this file, and both
// firmware hooks rely on the system and device-specific lists made here.
M8467::M8467(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // One table gives one list. Its ranges run both ways: headset gain falls from 46 to 22 in
    // steps of 6 (46, 40, 34, 28, 22) and gooseneck gain from 40 to 16, while the trim rises from
    // -12 to 12. Each has five values, and the defaults 34, 28 and 0 are each the middle one. The
    // source values start at 2, so the first label, Headset, is value 2.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    // Carries the light-intensity setting that applyFirmwareOptions2 relabels. Speaker attenuation
    // is a range with a step, <0, 18, 6>, which gives 0, 6, 12 and 18 and so the count of 4.
    systemList = makeList<HBSystemSettings>(systemTable);
    // Slice n covers records 8n to 8n + 7. For Channel 5, n is 4: its slice starts at record 32,
    // and program_source, the fifth in a slice, is record 36, which points at
    // programSourceLabels5. A setting added to one channel must be added at the same place in all
    // twelve, or later slices would start in the wrong record.
    inputChannelLists = makeSlicedLists<HBChannelSettings>(inputChannelTable, kInputChannels,
                                                           ChannelNumbers::ByList);
    // Typed as M713Settings, a settings class this model borrows. Holds the hot-mic setting that
    // applyFirmwareOptions1 changes.
    deviceSpecificList = makeList<M713Settings>(deviceSpecificTable);
}

// Returns the constant that also sets the slice count, so the reported number matches the lists
// the constructor asks for.
int M8467::getInputChannelCount() const {
    return kInputChannels;
}
int M8467::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8467::getOptions() const {
    // The sum of 0x100, 0x10, 0x8 and 0x1, the same four options as M8448. The value is fixed and
    // does not take in bits set in the options field.
    return 0x119;  // OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand,
                   // OptionAskCapabilities
}
std::wstring M8467::getProductPage() const {
    return productPageFor(L"m8467/");
}

// Sets the options of the hot-mic setting: variant 1 offers 0 and 1 as Off and On, variant 2
// offers 0 to 2 with the newer texts. The result of the swap is passed on as the return value.
bool M8467::applyFirmwareOptions1(int variant) {
    // The range is passed whole here, not through data() as in the tables, so its length travels
    // with it and no separate count is needed. For this variant that is two values and two labels.
    if (variant == 1)
        return swapOptions(deviceSpecificList.get(), kHotMicId, valueRange<0, 1>,
                           olderHotMicLabels);
    // Matches what deviceSpecificTable holds for hot_mic, so this branch also undoes an earlier
    // variant 1.
    if (variant == 2)
        return swapOptions(deviceSpecificList.get(), kHotMicId, valueRange<0, 2>, hotMicLabels);
    // Other variants return before the list is touched, so the options in force stay as they are.
    return false;
}

// Replaces texts only. Both variants share lightIntensityValues, so the set of offered values is
// the same before and after. It works on the system list and is independent of
// applyFirmwareOptions1, which works on the device-specific list; neither call needs the other to
// come first.
bool M8467::applyFirmwareOptions2(int variant) {
    // Only the text of value 10 ends up different, reading "High - Green Low when Inactive".
    if (variant == 1)
        return swapOptionLabels(systemList.get(), kLightIntensityId, olderLightIntensityLabels);
    // Puts back the labels that systemTable gave the setting at construction.
    if (variant == 2)
        return swapOptionLabels(systemList.get(), kLightIntensityId, lightIntensityLabels);
    // False here means that no swap was tried, and the labels remain those last applied.
    return false;
}

// Takes the identity by value and moves it on, so a caller that passes an rvalue gives its
// identity up to the new device.
DevicePtr makeM8467(DeviceIdentity identity) {
    return makeModel<M8467>(std::move(identity));
}

/*
 * Builds the lists of three consoles that share most of their settings and differ in
 * remote-control options and number of input channels. The M65X constructor copies the system
 * records into the device and makes the microphone, button and task lists. The constructor of the
 * member then calls buildMemberLists, which writes the member's remote-control options into those
 * copies before it makes the system list and the channel lists. The system list exists only after
 * that call, and the two applyFirmwareOptions methods later swap option values in it.
 */
#include "models/m65x.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"
#include "settings/task_settings.h"

namespace {

constexpr int kFamilyInputChannels = 6;
// Each member uses its constant twice, for buildMemberLists and for getInputChannelCount, so the
// reported count and the number of channel lists cannot drift apart.
constexpr int kM657InputChannels = 2;
constexpr int kM658InputChannels = 4;
constexpr int kM655InputChannels = 6;
constexpr int kMicPreChannels = 1;
// Must equal the number of records per channel in inputChannelTable. With another number the cut
// would fall inside a block and records would end up in the list of a different channel.
constexpr int kChannelRecords = 7;
// The two setting ids for the firmware swaps, as in the second field of the records; they are not
// positions, unlike the constants below.
constexpr int kLightIntensityId = 4;
constexpr int kHotMicId = 11;
// Positions of the remote-control inputs in the system records: ids 2, 3, 16 and 17.
constexpr std::size_t kRemoteControl1Position = 6;
// Counted from 0 in systemTable. A record inserted ahead of the four inputs would shift them:
// position 6 would then be analog_mic_output, and the remote-control options would be written into
// it.
constexpr std::size_t kRemoteControl2Position = 7;
constexpr std::size_t kRemoteControl3Position = 8;
constexpr std::size_t kRemoteControl4Position = 9;

// clang-format off
constexpr std::int32_t inputSourceValues[] = {0, 4};
// Values and texts pair by position: value 4 is at index 1 and so reads "Dante Mic In".
constexpr const wchar_t* inputSourceLabels[] = {L"Analog Mic In", L"Dante Mic In"};
// Position and value agree here, as the main button offers 0 to 3. The channel buttons start at 1
// and have their own texts below.
constexpr const wchar_t* mainLabels[] = {L"Push to Mute", L"Push to Talk", L"Latching", L"Hybrid"};
// The value 1 is not offered. The record starts at 4, the last option.
constexpr std::int32_t signalPresenceValues[] = {0, 2, 3, 4};
// Five values for five texts, paired by position: 6 is the fifth value and reads "Any Talkback
// Active".
constexpr std::int32_t hotMicValues[] = {0, 1, 2, 3, 6};  // variant 2
// These are the first four entries of hotMicValues, so a text found by position is the same in
// both variants, and the initial value 0 is in both.
constexpr auto olderHotMicValues = valueRange<0, 3>;      // variant 1
constexpr const wchar_t* hotMicLabels[] = {L"Off", L"Hot Mic", L"Tally Tone", L"Main with 18 kHz Tone", L"Any Talkback Active"};
// The order decides the text: 1 is "High", 0 is "Low" and 7, the fourth entry, is "Low - Main Off
// when Inactive". Reordering the values means reordering the texts.
constexpr std::int32_t lightIntensityValues[] = {1, 0, 2, 7};     // variant 2
// Counts down to give 1, 0, the first two entries of the newer array. "High" and "Low" thus keep
// their positions, and the initial value 1 remains an option.
constexpr auto olderLightIntensityValues = valueRange<1, 0, -1>;  // variant 1
constexpr const wchar_t* lightIntensityLabels[] = {L"High", L"Low", L"High - Main Off when Inactive", L"Low - Main Off when Inactive"};
constexpr std::int32_t analogMicOutputValues[] = {1, 2};
constexpr auto m657RemoteControlValues = valueRange<0, 3>;
// The second input has the options of the other three plus a 5 at the end. The same holds for the
// arrays of M658 and M655, where 5 comes after 6 and after 8.
constexpr std::int32_t m657RemoteControl2Values[] = {0, 1, 2, 3, 5};
constexpr std::int32_t m658RemoteControlValues[] = {0, 1, 2, 3, 4, 6};
constexpr std::int32_t m658RemoteControl2Values[] = {0, 1, 2, 3, 4, 6, 5};
constexpr std::int32_t m655RemoteControlValues[] = {0, 1, 2, 3, 4, 6, 7, 8};
constexpr std::int32_t m655RemoteControl2Values[] = {0, 1, 2, 3, 4, 6, 7, 8, 5};
// The larger value comes first: 2 is "Disabled" and 0 is "Enabled". Both encoder action records of
// the system table start at 0, hence enabled.
constexpr std::int32_t encoderActionValues[] = {2, 0};
constexpr const wchar_t* encoderActionLabels[] = {L"Disabled", L"Enabled"};
// The record starts at 255, the third entry, not at the first.
constexpr std::int32_t encoderAttenuationValues[] = {30, 40, 255};
// For the values 1 to 3, so the text index is the value less one: the initial value 3 is index 2,
// "Hybrid". In mainLabels the same text is index 3.
constexpr const wchar_t* mainButtonLabels[] = {L"Push to Talk", L"Latching", L"Hybrid"};
// Deliberately not in numeric order as far as the option index goes: index 2 is value 4 and index
// 4 is value 3. Code that works with an index must look the value up here.
constexpr std::int32_t channelFunctionValues[] = {0, 1, 4, 8, 3};
// Listen modes run from 1 to 4, so 1 is index 0, "Always". The last text counts talkbacks from 1
// while the records count channels from 0: channel 0 uses this array, channel 5 uses
// listenModeLabels6.
constexpr const wchar_t* listenModeLabels1[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 1 Active"};
constexpr const wchar_t* listenModeLabels2[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 2 Active"};
constexpr const wchar_t* listenModeLabels3[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 3 Active"};
constexpr const wchar_t* listenModeLabels4[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 4 Active"};
constexpr const wchar_t* listenModeLabels5[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 5 Active"};
constexpr const wchar_t* listenModeLabels6[] = {L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback 6 Active"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, inputSourceValues, inputSourceLabels, L"", ""},                       // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 50, L"", 46, valueRange<20, 65>.data(), nullptr, L"Analog Gain", ""},            // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, offOnLabels, L"Analog Mic In P48", ""},             // Mic Power
    {SetMicPreBusSettingsId, 6, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, valueRange<0, 1>.data(), offOnLabels, L"Analog Mic In Limiter", ""},  // Mic Limiter
    {SetMicPreBusSettingsId, 25, 0x5, 0, 0, -1, -1, 0, 0, L"", 41, valueRange<-20, 20>.data(), nullptr, L"Dante Trim", ""},            // Dante Mic Gain
};

// The only button setting of the family's button list. The per-channel buttons are main_button
// records in inputChannelTable and travel with the channel lists.
const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), mainLabels, L"", ""},  // main
};

// Texts "Off" and "On" from HBTaskSettings; no XML key.
const SettingRecord taskTable[] = {
    {SendTaskMsgCmdId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},
};

// The remote-control inputs hold the M655 options; each member gives them its own.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 4, L"", 4, signalPresenceValues, nullptr, L"", ""},              // signal_presence_display
    {SetSystemSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, hotMicValues, hotMicLabels, L"", ""},                 // hot_mic
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, lightIntensityValues, lightIntensityLabels, L"", ""},  // light_intensity
    {SetSystemSettingsId, 13, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},           // vu_display
    {SetSystemSettingsId, 14, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // sidetone_mode
    {SetSystemSettingsId, 15, 0x1, 0, 0, -1, -1, -1, 2, L"", 2, analogMicOutputValues, nullptr, L"", ""},             // analog_mic_output
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 8, m655RemoteControlValues, nullptr, L"", ""},            // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 9, m655RemoteControl2Values, nullptr, L"", ""},           // remote_control2
    {SetSystemSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 8, m655RemoteControlValues, nullptr, L"", ""},           // remote_control3
    {SetSystemSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 8, m655RemoteControlValues, nullptr, L"", ""},           // remote_control4
    {SetSystemSettingsId, 20, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},           // sidetone_route
    {SetSystemSettingsId, 49, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, encoderActionValues, encoderActionLabels, L"", ""},   // main_encoder_action
    {SetSystemSettingsId, 58, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, encoderActionValues, encoderActionLabels, L"", ""},   // encoder_action2
    {SetSystemSettingsId, 57, 0x1, 0, 0, -1, -1, -1, 255, L"", 3, encoderAttenuationValues, nullptr, L"", ""},        // encoder_attenuation
    {SetSystemSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // meter_enable
    {SetSystemSettingsId, 56, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // venue_meter_enable
};

// Six blocks of seven records, channel 0 to 5; they differ only in the last listen-mode label.
// A member loads the first two, four or six blocks.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels1, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 0, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 0, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 0, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 1, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 1, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels2, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 1, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 2, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 2, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels3, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 2, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 2, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 2, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 2, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 2, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 3, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 3, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels4, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 3, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 3, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 3, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 3, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 3, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 4, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 4, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels5, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 4, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 4, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 4, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 4, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 4, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
    {SetChannelSettingsId, 1, 0x1, 0, 0, -1, -1, 5, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},            // headphone_routing
    {SetChannelSettingsId, 6, 0x1, 0, 0, -1, -1, 5, 1, L"", 4, valueRange<1, 4>.data(), listenModeLabels6, L"", ""},  // listen_mode
    {SetChannelSettingsId, 15, 0x1, 0, 0, -1, -1, 5, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},           // encoder_action
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, 5, 3, L"", 3, valueRange<1, 3>.data(), mainButtonLabels, L"", ""},   // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, 5, 0, L"", 5, channelFunctionValues, nullptr, L"", ""},              // channel_function
    {SetChannelSettingsId, 7, 0x1, 0, 0, -1, -1, 5, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // main_out_control
    {SetChannelSettingsId, 8, 0x1, 0, 0, -1, -1, 5, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},            // tone_detect_function
};
// clang-format on

// Gives the record at a position of the working copies other option values; its labels, default
// and display name stay.
void setRecordOptions(std::vector<SettingRecord>& records, std::size_t position,
                      std::span<const std::int32_t> values) {
    // Count and pointer have to change together. With the table's count of 9 left in place, the
    // five values of M657's second input would be read past their end.
    records[position].optionCount = static_cast<std::int32_t>(values.size());
    // The record keeps just the address, so the values must outlive it; the callers pass arrays of
    // namespace scope. The position is not checked and must be below records.size().
    records[position].optionValues = values.data();
}

// The option values of a variant: `older` for 1, `current` for 2, none for any other.
std::span<const std::int32_t> variantValues(int variant, std::span<const std::int32_t> older,
                                            std::span<const std::int32_t> current) {
    // Returns a view of the caller's array, without a copy.
    if (variant == 1) return older;
    if (variant == 2) return current;
    // Empty means no swap to the callers; none of the arrays they pass is empty, so the meaning is
    // clear.
    return {};
}

}  // namespace

// --- M65X ----------------------------------------------------------------------------------

M65X::M65X(DeviceIdentity identity)
    : HarbrookDevice(std::move(identity)),
      systemRecords(std::begin(systemTable), std::end(systemTable)) {
    // These three lists are the same for all members and can be made here. The system list has to
    // wait, because its remote-control options are not known until the constructor of the member
    // runs.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    buttonList = makeList<HBButtonSettings>(buttonTable);
    taskList = makeList<HBTaskSettings>(taskTable);
}

void M65X::buildMemberLists(std::span<const std::int32_t> remoteControlValues,
                            std::span<const std::int32_t> remoteControl2Values, int inputChannels) {
    // These four writes must come before makeList below, so that the system list is made from the
    // member's options. They touch the device's own copies, never systemTable, so devices of
    // different models do not affect each other. The initial value 0 of the four inputs is in
    // every array passed here.
    setRecordOptions(systemRecords, kRemoteControl1Position, remoteControlValues);
    // Only this input gets the longer array with the extra 5.
    setRecordOptions(systemRecords, kRemoteControl2Position, remoteControl2Values);
    setRecordOptions(systemRecords, kRemoteControl3Position, remoteControlValues);
    setRecordOptions(systemRecords, kRemoteControl4Position, remoteControlValues);
    systemList = makeList<HBSystemSettings>(systemRecords);
    // Takes whole blocks from the front: 2 channels give 2 * 7 = 14 records, 4 give 28 and 6 give
    // all 42. The channel count must lie between 0 and 6, since first must not ask for more than
    // the table holds.
    const RecordTable channels = RecordTable(inputChannelTable)
                                     .first(static_cast<std::size_t>(inputChannels) *
                                            static_cast<std::size_t>(kChannelRecords));
    // Gets the shortened table and the channel count together, so that each channel ends up with
    // its own block of seven.
    inputChannelLists =
        makeSlicedLists<HBChannelSettings>(channels, inputChannels, ChannelNumbers::ByList);
}

int M65X::getInputChannelCount() const {
    // The largest count in the family. Each of the three members overrides it; a new member that
    // did not would report 6 whatever it passed to buildMemberLists.
    return kFamilyInputChannels;
}
int M65X::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M65X::getOptions() const {
    // A constant, so bits set in the options field do not show here. It contains 0x800, the bit
    // that M618, M612 and M615 set for themselves.
    return 0x878;
}
int M65X::getPhantomPowerValue() const {
    return 48;
}

bool M65X::applyFirmwareOptions1(int variant) {
    // The table starts with the variant 2 values, so variant 1 is the one that alters a new
    // device: {1, 0, 2, 7} becomes {1, 0}.
    const auto values = variantValues(variant, olderLightIntensityValues, lightIntensityValues);
    // An unknown variant is stopped before the swap and gives false, so the setting never ends up
    // without options.
    return !values.empty() && swapOptionValues(systemList.get(), kLightIntensityId, values);
}

bool M65X::applyFirmwareOptions2(int variant) {
    // Variant 1 takes the value 6 away and leaves 0 to 3; variant 2 puts it back.
    const auto values = variantValues(variant, olderHotMicValues, hotMicValues);
    return !values.empty() && swapOptionValues(systemList.get(), kHotMicId, values);
}

// --- Members -------------------------------------------------------------------------------

M657::M657(DeviceIdentity identity) : M65X(std::move(identity)) {
    // Called from the member's constructor because the base constructor has no access to the
    // member's values. It has to run once before the system list is used. M657 ends up with two
    // channel lists, four options on inputs 1, 3 and 4, and five on input 2.
    buildMemberLists(m657RemoteControlValues, m657RemoteControl2Values, kM657InputChannels);
}
int M657::getInputChannelCount() const {
    return kM657InputChannels;
}
std::wstring M657::getProductPage() const {
    return productPageFor(L"m657/");
}

M658::M658(DeviceIdentity identity) : M65X(std::move(identity)) {
    // Gives six options to inputs 1, 3 and 4, seven to input 2, and four channel lists.
    buildMemberLists(m658RemoteControlValues, m658RemoteControl2Values, kM658InputChannels);
}
int M658::getInputChannelCount() const {
    return kM658InputChannels;
}
std::wstring M658::getProductPage() const {
    return productPageFor(L"m658/");
}

M655::M655(DeviceIdentity identity) : M65X(std::move(identity)) {
    // These are the arrays systemTable already holds, so the call leaves the options as they were;
    // it is still needed, because it makes the system and channel lists.
    buildMemberLists(m655RemoteControlValues, m655RemoteControl2Values, kM655InputChannels);
}
int M655::getInputChannelCount() const {
    // Same number as the family default, but tied to the constant that the constructor uses.
    return kM655InputChannels;
}
std::wstring M655::getProductPage() const {
    return productPageFor(L"m655/");
}

DevicePtr makeM657(DeviceIdentity identity) {
    // The identity is handed over by move through M657 and M65X to HarbrookDevice, so it must not
    // be used here afterwards.
    return makeModel<M657>(std::move(identity));
}
DevicePtr makeM658(DeviceIdentity identity) {
    return makeModel<M658>(std::move(identity));
}
DevicePtr makeM655(DeviceIdentity identity) {
    return makeModel<M655>(std::move(identity));
}

/*
 * Builds three related talk stations from common record tables that each member adjusts before its
 * lists are made. The family constructor copies the output-bus and input-channel tables into
 * per-device vectors and builds only the mic-pre and system lists, which are the same for the
 * members. A member's constructor then changes its copies and calls buildOutputBusList and
 * buildInputChannelLists. That order matters: a change belongs before the build call that loads
 * its record.
 */
#include "models/m73x.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"
#include "settings/output_bus_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kFamilyInputChannels = 4;
constexpr int kM737AInputChannels = 2;
constexpr int kMicPreChannels = 1;
constexpr int kOutputBuses = 1;
// Stride of one channel block in inputChannelRecords. A record added to or removed from
// inputChannelTable needs this number changed too, and the static_assert below the tables enforces
// it.
constexpr std::size_t kChannelRecords = 7;
// This and kAttenuationPosition are positions in outputBusTable, not setting ids. Signal source,
// id 3, sits at position 1, so reordering that table means updating these constants, or the
// members would change the wrong record.
constexpr std::size_t kLeftSourcePosition = 0;
constexpr std::size_t kAttenuationPosition = 2;
// This and kProgramSourceId are setting ids, which inputChannelRecord searches for, so the order
// inside a channel block does not matter to them.
constexpr int kMainButtonId = 0;
constexpr int kProgramSourceId = 12;
// Counted from zero, so 3 is the channel labelled Ch 4.
constexpr int kM738ADanteMonitorChannel = 3;
// Has to stay in both leftSourceValues and m737aLeftSourceValues, because M737A and M738A use it
// as their default.
constexpr int kSelectableSource = 9;

// clang-format off
constexpr auto fileGainValues = valueRange<12, -12, -3>;
// Pairs by position with m738LeftSourceLabels: index 5 is value 9, not 5, and carries the
// "Selectable" label.
constexpr std::int32_t leftSourceValues[] = {0, 1, 2, 3, 4, 9};
constexpr std::int32_t signalSourceValues[] = {3, 4, 2};
// Shared by the bus attenuation and every channel's ifb_attenuation, so an edit changes both. The
// latter's default of 15 is index 3.
constexpr std::int32_t attenuationValues[] = {0, 5, 10, 15, 20, 255};
// Labels go by option position, while the values run from 1 to 4: the default value 2 is at index
// 1, "Tap to Latch".
constexpr const wchar_t* mainButtonLabels[] = {L"Momentary", L"Tap to Latch", L"Momentary / Tap to Latch", L"Disabled"};
constexpr std::int32_t channelFunctionValues[] = {0, 14, 15, 9, 11, 12, 13};
// Must keep the order and length of channelFunctionValues, since the values are not consecutive.
// Index 1 is value 14, which plays the preamble once and then the microphone; index 3 is value 9.
constexpr const wchar_t* channelFunctionLabels[] = {L"Mic Audio Only", L"Preamble Audio (Play Once), then Mic Audio", L"Preamble Audio (Play Once), Mix with Mic Audio", L"Preamble Audio Only (Play Once, Interruptible)", L"Preamble Audio Only (Play Once, Complete)", L"Preamble Audio Only (Play Continuous, Interruptible)", L"Preamble Audio Only (Play Continuous, Complete)"};
constexpr std::int32_t fileAudioSourceValues[] = {1, 2};
// The order is deliberate data, not ascending: index 3 stands for 6 and index 4 for 5.
constexpr std::int32_t testSignalValues[] = {0, 2, 4, 6, 5, 7};
constexpr std::int32_t callIndicationValues[] = {0, 1, 3};
// One label for each entry of callIndicationValues; the third label belongs to value 3, not 2.
constexpr const wchar_t* callIndicationLabels[] = {L"None", L"Button Lights when Call Received, Button Action Normal", L"Button Lights when Call Received, Button Action Disabled"};

// Member changes.
constexpr std::int32_t m737aLeftSourceValues[] = {0, 1, 2, 9};
// Matches m737aLeftSourceValues, which leaves out 3 and 4, so "Selectable" is at index 3 here and
// still means value 9.
constexpr const wchar_t* m737aLeftSourceLabels[] = {L"None", L"Mon 1", L"Mon 2", L"Selectable"};
// Its length also sets the option count of M737A's program source, so a label added here needs a
// wider value range in that constructor.
constexpr const wchar_t* m737aProgramSourceLabels[] = {L"None", L"Pgm 1", L"Pgm 2"};
constexpr const wchar_t* m738LeftSourceLabels[] = {L"None", L"Ch 1", L"Ch 2", L"Ch 3", L"Ch 4", L"Selectable Ch 1 - Ch 3 (Uses Ch 4 Button)"};
// Only the last text differs from mainButtonLabels; the option keeps value 4.
constexpr const wchar_t* m738aChannel4MainButtonLabels[] = {L"Momentary", L"Tap to Latch", L"Momentary / Tap to Latch", L"Disabled (Dante Monitor Output Enabled)"};
constexpr wchar_t audioSourceName[] = L"Audio Source";
constexpr wchar_t dimName[] = L"Dim when Preamble or Mic Active";

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 3, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},          // Input Source
    {SetMicPreBusSettingsId, 19, 0x5, 0, 0, -1, -1, 0, 24, L"", 5, valueRange<36, 12, -6>.data(), nullptr, L"", ""},  // Gooseneck Gain
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // light_intensity
    {SetSystemSettingsId, 33, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},     // backlight_action_mode
    {SetSystemSettingsId, 34, 0x5, 0, 0, -1, -1, -1, 0, L"", 9, fileGainValues.data(), nullptr, L"", ""},       // file1_gain
    {SetSystemSettingsId, 35, 0x5, 0, 0, -1, -1, -1, 0, L"", 9, fileGainValues.data(), nullptr, L"", ""},       // file2_gain
    {SetSystemSettingsId, 32, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},     // allow_file_update
};

// Bus number 2 ("Monitor A") in every record, by which the device finds the list.
const SettingRecord outputBusTable[] = {
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 2, 0, L"", 6, leftSourceValues, nullptr, L"", ""},         // left_source
    {SetOutputBusSettingsId, 3, 0x1, 0, 0, -1, -1, 2, 2, L"", 3, signalSourceValues, nullptr, L"", ""},       // signal_source
    {SetOutputBusSettingsId, 2, 0x1, 0, 0, -1, -1, 2, 0, L"", 6, attenuationValues, nullptr, L"", ""},        // attenuation
    {SetOutputBusSettingsId, 5, 0x1, 0, 0, -1, -1, 2, 0, L"", 6, valueRange<0, 5>.data(), nullptr, L"", ""},  // file_audio_level
    {SetOutputBusSettingsId, 6, 0x1, 0, 0, -1, -1, 2, 0, L"", 6, valueRange<0, 5>.data(), nullptr, L"", ""},  // mic_audio_level
};

// The block of every input channel; block n of the working copies gets channel n.
const SettingRecord inputChannelTable[] = {
    {SetChannelSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<1, 4>.data(), mainButtonLabels, L"", ""},     // main_button
    {SetChannelSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 7, channelFunctionValues, channelFunctionLabels, L"", ""},  // channel_function
    {SetChannelSettingsId, 12, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},             // program_source
    {SetChannelSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 15, L"", 6, attenuationValues, nullptr, L"", ""},                   // ifb_attenuation
    {SetChannelSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, fileAudioSourceValues, nullptr, L"", ""},               // file_audio_source
    {SetChannelSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, testSignalValues, nullptr, L"", ""},                    // test_signal
    {SetChannelSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, callIndicationValues, callIndicationLabels, L"", ""},    // call_indication
};
// clang-format on

static_assert(std::size(inputChannelTable) == kChannelRecords);

}  // namespace

// --- M73X ----------------------------------------------------------------------------------

M73X::M73X(DeviceIdentity identity)
    : HarbrookDevice(std::move(identity)),
      outputBusRecords(std::begin(outputBusTable), std::end(outputBusTable)) {
    // Reserves all 4 x 7 = 28 records at once, so the loops below fill the vector without
    // reallocating.
    inputChannelRecords.reserve(kFamilyInputChannels * kChannelRecords);
    for (int channel = 0; channel < kFamilyInputChannels; ++channel) {
        for (const SettingRecord& record : inputChannelTable) {
            inputChannelRecords.push_back(record);
            // Replaces the table's channel of -1 in the copy. Channel 2, for example, fills
            // records 14 to 20, each with channel 2.
            inputChannelRecords.back().channel = channel;
        }
    }
    // The bus and channel lists are left out here because the member's constructor body, which
    // changes their records, has not run yet.
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
    systemList = makeList<HBSystemSettings>(systemTable);
}

// Call once the member has finished changing outputBusRecords.
void M73X::buildOutputBusList() {
    outputBusLists = makeListsFromTables<HBOutputBusSettings>({outputBusRecords});
}

void M73X::buildInputChannelLists(int count) {
    // Takes the leading blocks only: a count of 2 uses the first 14 of the 28 records. The count
    // must not exceed kFamilyInputChannels.
    const RecordTable blocks =
        RecordTable(inputChannelRecords).first(static_cast<std::size_t>(count) * kChannelRecords);
    inputChannelLists = makeSlicedLists<HBChannelSettings>(blocks, count, ChannelNumbers::ByList);
}

// Searches only the seven records of one block. Channel 1 with id 12 starts at record 7 and finds
// record 9. The channel must be 0 to 3 and the id one from inputChannelTable, since the result is
// dereferenced directly. The reference points into the vector and lasts only until that vector is
// resized.
SettingRecord& M73X::inputChannelRecord(int channel, int id) {
    const auto block =
        inputChannelRecords.begin() +
        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(channel) * kChannelRecords);
    return *std::find_if(block, block + static_cast<std::ptrdiff_t>(kChannelRecords),
                         [id](const SettingRecord& record) { return record.id == id; });
}

int M73X::getInputChannelCount() const {
    return kFamilyInputChannels;
}
int M73X::getMicPreChannelCount() const {
    return kMicPreChannels;
}
int M73X::getOutputBusCount() const {
    return kOutputBuses;
}
std::uint32_t M73X::getOptions() const {
    return 0x18;
}

// --- Members -------------------------------------------------------------------------------

M737A::M737A(DeviceIdentity identity) : M73X(std::move(identity)) {
    SettingRecord& leftSource = outputBusRecords[kLeftSourcePosition];
    // Count, values and labels change together: the family's count of 6 would run past these four
    // entries.
    leftSource.optionCount = static_cast<std::int32_t>(std::size(m737aLeftSourceValues));
    leftSource.optionValues = m737aLeftSourceValues;
    leftSource.optionLabels = m737aLeftSourceLabels;
    // Moves the default from 0, "None", to 9, "Selectable", which is index 3 in the shortened set.
    leftSource.value = kSelectableSource;
    leftSource.label = audioSourceName;
    outputBusRecords[kAttenuationPosition].label = dimName;
    buildOutputBusList();
    // Only blocks 0 and 1 are changed, as blocks 2 and 3 never reach a list on this model.
    for (int channel = 0; channel < kM737AInputChannels; ++channel) {
        SettingRecord& programSource = inputChannelRecord(channel, kProgramSourceId);
        // Cuts the program sources from five to three, values 0 to 2.
        programSource.optionCount = static_cast<std::int32_t>(std::size(m737aProgramSourceLabels));
        programSource.optionValues = valueRange<0, 2>.data();
        programSource.optionLabels = m737aProgramSourceLabels;
    }
    buildInputChannelLists(kM737AInputChannels);
}
// Must equal the count that the constructor passes to buildInputChannelLists.
int M737A::getInputChannelCount() const {
    return kM737AInputChannels;
}
std::wstring M737A::getProductPage() const {
    return productPageFor(L"m737a/");
}

M738::M738(DeviceIdentity identity) : M73X(std::move(identity)) {
    // Only labels are added; the six values and the default of 0 stay as the family has them.
    outputBusRecords[kLeftSourcePosition].optionLabels = m738LeftSourceLabels;
    buildOutputBusList();
    buildInputChannelLists(kFamilyInputChannels);
}
std::wstring M738::getProductPage() const {
    return productPageFor(L"m738/");
}

M738A::M738A(DeviceIdentity identity) : M73X(std::move(identity)) {
    SettingRecord& leftSource = outputBusRecords[kLeftSourcePosition];
    // The family's six left-source values stay in place, so the default 9 is index 5 here, where
    // M737A has it at index 3.
    leftSource.value = kSelectableSource;
    leftSource.label = audioSourceName;
    outputBusRecords[kAttenuationPosition].label = dimName;
    buildOutputBusList();
    // Changes the main button of the fourth channel alone; the first three blocks keep
    // mainButtonLabels.
    inputChannelRecord(kM738ADanteMonitorChannel, kMainButtonId).optionLabels =
        m738aChannel4MainButtonLabels;
    buildInputChannelLists(kFamilyInputChannels);
}
std::wstring M738A::getProductPage() const {
    return productPageFor(L"m738a/");
}

DevicePtr makeM737A(DeviceIdentity identity) {
    return makeModel<M737A>(std::move(identity));
}
DevicePtr makeM738(DeviceIdentity identity) {
    return makeModel<M738>(std::move(identity));
}
DevicePtr makeM738A(DeviceIdentity identity) {
    return makeModel<M738A>(std::move(identity));
}

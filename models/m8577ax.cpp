/*
 * Builds the settings lists of devices with one or two audio engines. Three constant tables hold
 * the default records of one engine, its groups and its channels; addEngine turns them into one
 * entry of engines, and each member's constructor calls it once per engine. The tables share one
 * message id and reuse the same small setting ids, so the group and channel fields tell records
 * apart: id 1 is number_groups when both are -1, number_channels when only the group is set, and
 * rx_gain when both are set. Both models use the same tables, so a changed default reaches every
 * engine.
 */
#include "models/m8577ax.h"

#include <iterator>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/ae_channel_settings.h"
#include "settings/ae_group_settings.h"
#include "settings/audio_engine_settings.h"
#include "settings/hb_msg_id.h"

namespace {

// Checked against groupTable by the assertion below it, passed to makeEngineLists as the group
// count and reported by getEngineGroupCount, so the three stay in step. It counts the groups that
// have records, not the groups in use: number_groups in engineTable starts at 4. Raising it to 9
// stops the build until groupTable has 45 records.
constexpr int kEngineGroups = 8;
// Channels of one engine, 0 to 31 in the channel field, while the default labels run from Ch1 to
// Ch32. With the default of eight channels in a group, 32 / 8 = 4 groups hold them all, which
// agrees with the number_groups default.
constexpr int kEngineChannels = 32;
// Setting ids 0 to 4 of a group: mode, number_channels, label, min_channel and max_channel. Only
// the assertion below groupTable uses this number, and makeEngineLists is not given it. A new
// group setting therefore needs a record in each of the eight groups, with this number raised to
// match.
constexpr int kGroupRecords = 5;
// Setting ids 0 to 2 of a channel: label, rx_gain and tx_gain. A fourth setting would take 32 more
// records, 128 in all, before the assertion below channelTable holds again.
constexpr int kChannelRecords = 3;

// Every record's engine field is written when an engine's lists are loaded. A free value has
// one option and no option values; the labels are text settings (kind 0). Option texts come
// from the engine, group and channel list classes.
// clang-format off
constexpr std::int32_t ifbAttenuationValues[] = {0, 10, 15, 20, 255};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord engineTable[] = {
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 6, L"", 14, valueRange<0, 13>.data(), nullptr, L"", ""},  // channel_grouping
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 4, L"", 1, nullptr, nullptr, L"", ""},                    // number_groups
    {SetAudioEngineSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},    // ifb_detection_mode
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 15, L"", 5, ifbAttenuationValues, nullptr, L"", ""},      // ifb_atten
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},    // ifb_vox_min_time
};

// Groups A to H, five records each. The defaults make four groups of eight channels (0-7,
// 8-15, 16-23, 24-31); groups E to H default to channels 0 to 7.
const SettingRecord groupTable[] = {
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 0, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 0: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 0, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 0, -1, 0, L"Group A", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 0, -1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 0, -1, 7, L"", 1, nullptr, nullptr, L"", ""},                  // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 1, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 1: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 1, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 1, -1, 0, L"Group B", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 1, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 1, -1, 15, L"", 1, nullptr, nullptr, L"", ""},                 // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 2, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 2: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 2, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 2, -1, 0, L"Group C", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 2, -1, 16, L"", 1, nullptr, nullptr, L"", ""},                 // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 2, -1, 23, L"", 1, nullptr, nullptr, L"", ""},                 // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 3, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 3: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 3, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 3, -1, 0, L"Group D", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 3, -1, 24, L"", 1, nullptr, nullptr, L"", ""},                 // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 3, -1, 31, L"", 1, nullptr, nullptr, L"", ""},                 // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 4, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 4: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 4, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 4, -1, 0, L"Group E", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 4, -1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 4, -1, 7, L"", 1, nullptr, nullptr, L"", ""},                  // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 5, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 5: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 5, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 5, -1, 0, L"Group F", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 5, -1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 5, -1, 7, L"", 1, nullptr, nullptr, L"", ""},                  // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 6, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 6: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 6, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 6, -1, 0, L"Group G", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 6, -1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 6, -1, 7, L"", 1, nullptr, nullptr, L"", ""},                  // max_channel
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 7, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // group 7: mode
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, 7, -1, 8, L"", 1, nullptr, nullptr, L"", ""},                  // number_channels
    {SetAudioEngineSettingsId, 2, 0x0, 0, 0, -1, 7, -1, 0, L"Group H", 1, nullptr, nullptr, L"", ""},           // label
    {SetAudioEngineSettingsId, 3, 0x1, 0, 0, -1, 7, -1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // min_channel
    {SetAudioEngineSettingsId, 4, 0x1, 0, 0, -1, 7, -1, 7, L"", 1, nullptr, nullptr, L"", ""},                  // max_channel
};
// 8 * 5 = 40 records. This catches a missing or extra record at build time, but not a wrong group
// number or a wrong default. The three channel numbers of a group have to agree by hand: for group
// 2, min_channel 16 and max_channel 23 give 23 - 16 + 1 = 8, its number_channels. Groups 4 to 7
// repeat the range of group 0, so the default ranges overlap unless only the first four groups
// count, as the number_groups default of 4 has it.
static_assert(std::size(groupTable) == kEngineGroups * kGroupRecords);

// Channels 1 to 32, three records each; channel c belongs to group c / 8.
const SettingRecord channelTable[] = {
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 0, 0, L"Ch1", 1, nullptr, nullptr, L"", ""},    // channel 0: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 0, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 0, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 1, 0, L"Ch2", 1, nullptr, nullptr, L"", ""},    // channel 1: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 1, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 1, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 2, 0, L"Ch3", 1, nullptr, nullptr, L"", ""},    // channel 2: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 2, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 2, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 3, 0, L"Ch4", 1, nullptr, nullptr, L"", ""},    // channel 3: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 3, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 3, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 4, 0, L"Ch5", 1, nullptr, nullptr, L"", ""},    // channel 4: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 4, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 4, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 5, 0, L"Ch6", 1, nullptr, nullptr, L"", ""},    // channel 5: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 5, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 5, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 6, 0, L"Ch7", 1, nullptr, nullptr, L"", ""},    // channel 6: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 6, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 6, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 0, 7, 0, L"Ch8", 1, nullptr, nullptr, L"", ""},    // channel 7: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 0, 7, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 0, 7, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 8, 0, L"Ch9", 1, nullptr, nullptr, L"", ""},    // channel 8: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 8, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 8, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 9, 0, L"Ch10", 1, nullptr, nullptr, L"", ""},   // channel 9: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 9, 0, L"", 1, nullptr, nullptr, L"", ""},       // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 9, 0, L"", 1, nullptr, nullptr, L"", ""},       // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 10, 0, L"Ch11", 1, nullptr, nullptr, L"", ""},  // channel 10: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 10, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 10, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 11, 0, L"Ch12", 1, nullptr, nullptr, L"", ""},  // channel 11: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 11, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 11, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 12, 0, L"Ch13", 1, nullptr, nullptr, L"", ""},  // channel 12: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 12, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 12, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 13, 0, L"Ch14", 1, nullptr, nullptr, L"", ""},  // channel 13: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 13, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 13, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 14, 0, L"Ch15", 1, nullptr, nullptr, L"", ""},  // channel 14: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 14, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 14, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 1, 15, 0, L"Ch16", 1, nullptr, nullptr, L"", ""},  // channel 15: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 1, 15, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 1, 15, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 16, 0, L"Ch17", 1, nullptr, nullptr, L"", ""},  // channel 16: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 16, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 16, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 17, 0, L"Ch18", 1, nullptr, nullptr, L"", ""},  // channel 17: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 17, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 17, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 18, 0, L"Ch19", 1, nullptr, nullptr, L"", ""},  // channel 18: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 18, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 18, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 19, 0, L"Ch20", 1, nullptr, nullptr, L"", ""},  // channel 19: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 19, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 19, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 20, 0, L"Ch21", 1, nullptr, nullptr, L"", ""},  // channel 20: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 20, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 20, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 21, 0, L"Ch22", 1, nullptr, nullptr, L"", ""},  // channel 21: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 21, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 21, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 22, 0, L"Ch23", 1, nullptr, nullptr, L"", ""},  // channel 22: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 22, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 22, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 2, 23, 0, L"Ch24", 1, nullptr, nullptr, L"", ""},  // channel 23: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 2, 23, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 2, 23, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 24, 0, L"Ch25", 1, nullptr, nullptr, L"", ""},  // channel 24: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 24, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 24, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 25, 0, L"Ch26", 1, nullptr, nullptr, L"", ""},  // channel 25: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 25, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 25, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 26, 0, L"Ch27", 1, nullptr, nullptr, L"", ""},  // channel 26: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 26, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 26, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 27, 0, L"Ch28", 1, nullptr, nullptr, L"", ""},  // channel 27: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 27, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 27, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 28, 0, L"Ch29", 1, nullptr, nullptr, L"", ""},  // channel 28: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 28, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 28, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 29, 0, L"Ch30", 1, nullptr, nullptr, L"", ""},  // channel 29: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 29, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 29, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 30, 0, L"Ch31", 1, nullptr, nullptr, L"", ""},  // channel 30: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 30, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 30, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
    {SetAudioEngineSettingsId, 0, 0x0, 0, 0, -1, 3, 31, 0, L"Ch32", 1, nullptr, nullptr, L"", ""},  // channel 31: label
    {SetAudioEngineSettingsId, 1, 0x5, 0, 0, -1, 3, 31, 0, L"", 1, nullptr, nullptr, L"", ""},      // rx_gain
    {SetAudioEngineSettingsId, 2, 0x5, 0, 0, -1, 3, 31, 0, L"", 1, nullptr, nullptr, L"", ""},      // tx_gain
};
// 32 * 3 = 96 records. As with the groups, only the total is checked, not the fields. Channel 17
// shows how they fit together: its records start at position 3 * 17 = 51, its label is Ch18, and
// its group field is 17 / 8 = 2, the group whose default range of 16 to 23 contains it. The group
// fields here and the ranges in groupTable are written out separately, so changing the default
// split means editing both tables. No channel starts in groups 4 to 7.
static_assert(std::size(channelTable) == kEngineChannels * kChannelRecords);
// clang-format on

}  // namespace

// --- M8577AX -------------------------------------------------------------------------------

M8577AX::M8577AX(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {}

// The answer for a device with one engine, which M8577A01 uses as it stands; M8577A02 has its own
// version. The number is not taken from engines, so it has to match the count of addEngine calls
// in the member's constructor. A new member with more engines needs both changed together.
int M8577AX::getAudioEngineCount() const {
    return 1;
}
// The number of groups per engine, not per device, and the same for both members. It stays 8
// whatever value number_groups holds, so it is the upper bound for a group index (0 to 7) and not
// the number of groups the user has set up.
int M8577AX::getEngineGroupCount() const {
    return kEngineGroups;
}
// Also a figure per engine: M8577A02 reports 32 here as well, though its two engines have 2 * 32 =
// 64 channels between them. Channel numbers start again at 0 in each engine, so a channel is
// identified by engine and channel number together.
int M8577AX::getEngineChannelCount() const {
    return kEngineChannels;
}
// A fixed value that does not read the options field, so setting bits there in a constructor would
// not show up here. 0x1D8 is 0x100 + 0x80 + 0x40 + 0x10 + 0x08, which is the 0x58 of M8574 with
// 0x80 and 0x100 added. M8577A01 uses it as it stands, while M8577A02 returns its own value.
std::uint32_t M8577AX::getOptions() const {
    return 0x1D8;
}
// Both members share this page, as neither is given one of its own here. The path has no engine
// number in it: it is m8577a for the one-engine and the two-engine model alike.
std::wstring M8577AX::getProductPage() const {
    return productPageFor(L"m8577a/");
}

// Appends the lists of one engine with their default values. The constructor of M8577AX adds none,
// so engines gets its entries from the members' constructors. Nothing here checks the number: a
// second call with the same engine would append a second entry under that number. Calls should run
// 0, 1 and so on without gaps, so that an entry's position in engines equals its engine number.
void M8577AX::addEngine(int engine) {
    // The three class arguments name the list types for the engine, its groups and its channels,
    // in the same order as the three tables. The tables are constant and serve every engine, so
    // the engine number cannot be kept in them: their engine field stays -1 and the number goes in
    // as the first argument. The group and channel tables come with a count because each covers
    // many lists, while engineTable describes a single engine and needs none.
    engines.push_back(
        makeEngineLists<HBAudioEngineSettings, HBAEGroupSettings, HBAEChannelSettings>(
            engine, engineTable, groupTable, kEngineGroups, channelTable, kEngineChannels));
}

// --- Members -------------------------------------------------------------------------------

M8577A01::M8577A01(DeviceIdentity identity) : M8577AX(std::move(identity)) {
    // One call, to match the count of 1 that M8577AX reports. The base class is fully constructed
    // by now, so engines exists and is ready to be appended to.
    addEngine(0);
}

M8577A02::M8577A02(DeviceIdentity identity) : M8577AX(std::move(identity)) {
    // Engine 0 has to come first: addEngine appends, so swapping the two calls would put engine 1
    // at position 0. Both engines start from identical defaults, labels included, so Ch1 and Group
    // A appear once in each and only the engine number tells them apart.
    addEngine(0);
    addEngine(1);
}

// Replaces the 1 of M8577AX and has to equal the number of addEngine calls in the constructor
// above. The group and channel counts are not replaced, since they are per engine.
int M8577A02::getAudioEngineCount() const {
    return 2;
}
// The value of M8577AX with one more bit: 0x1D8 + 0x200 = 0x3D8. It is written out in full and not
// derived from the base, so a bit added to or removed from M8577AX::getOptions has to be changed
// here too if both models are to keep it.
std::uint32_t M8577A02::getOptions() const {
    return 0x3D8;
}

// The entry point for the one-engine model. Callers get a DevicePtr whose lists are already
// filled, because the constructor does the loading. The identity is a by-value parameter that is
// moved along through each constructor to HarbrookDevice, so none of the constructor bodies may
// read it.
DevicePtr makeM8577A01(DeviceIdentity identity) {
    return makeModel<M8577A01>(std::move(identity));
}
// Differs from makeM8577A01 only in the class it names; that class alone decides how many engines
// the device gets, as nothing here looks at the identity. Passing the identity of a one-engine
// device would still produce two engines, so the caller has to pick the right maker.
DevicePtr makeM8577A02(DeviceIdentity identity) {
    return makeModel<M8577A02>(std::move(identity));
}

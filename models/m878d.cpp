/*
 * Builds the settings model of the 878D from two constant tables: one system list for line levels
 * and tally settings, and four output bus lists of one source record each. The constructor fills
 * both, starting with the five-value tally choice. applyFirmwareOptions1 can later swap the values
 * offered by the two tally source settings in that same system list, so it works on what the
 * constructor built.
 */
#include "models/m878d.h"

#include <span>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/output_bus_settings.h"
#include "settings/system_settings.h"

namespace {

// Equals the number of records in outputBusTable, which gives each list one record; a fifth bus
// needs both a new record and a higher count.
constexpr int kOutputBuses = 4;
// This id and the next must match the tally_source records in systemTable, since
// applyFirmwareOptions1 picks the settings by them.
constexpr int kTallySource1Id = 21;
constexpr int kTallySource2Id = 22;

// clang-format off
constexpr std::int32_t lineLevelValues[] = {4, -2, -10};
constexpr std::int32_t tallySourceValues[] = {0, 10, 11, 14, 15};  // variant 2
// These are the first three entries of tallySourceValues in the same order, so each position still
// fits tallySourceLabels. The table defaults 10 and 11 occur in both sets.
constexpr std::int32_t olderTallySourceValues[] = {0, 10, 11};     // variant 1
constexpr const wchar_t* tallySourceLabels[] = {L"Velmora On/Off Button", L"TOX - Dante Receiver Ch 1", L"TOX - Dante Receiver Ch 2", L"VOX - Dante Receiver Ch 1", L"VOX - Dante Receiver Ch 2"};
// Pairs by position with busSourceLabels: 18 is the fifth value and goes with "1 kHz Tone". The
// records state the count 7 by hand, so it has to change with both arrays.
constexpr std::int32_t busSourceValues[] = {1, 2, 10, 11, 18, 19, 20};
constexpr const wchar_t* busSourceLabels[] = {L"Analog Line Input Ch 1", L"Analog Line Input Ch 2", L"Dante Receiver Ch 1", L"Dante Receiver Ch 2", L"1 kHz Tone", L"18 kHz Tone", L"20 kHz Tone"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 50, 0x5, 0, 0, -1, -1, -1, 4, L"", 3, lineLevelValues, nullptr, L"", ""},               // line_input_level
    {SetSystemSettingsId, 51, 0x5, 0, 0, -1, -1, -1, 4, L"", 3, lineLevelValues, nullptr, L"", ""},               // line_output_level
    {SetSystemSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 10, L"", 5, tallySourceValues, tallySourceLabels, L"", ""},  // tally_source1
    {SetSystemSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 11, L"", 5, tallySourceValues, tallySourceLabels, L"", ""},  // tally_source2
    {SetSystemSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},       // tally_override1
    {SetSystemSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},       // tally_override2
};

// List i holds record i; the buses are found by their channel fields.
const SettingRecord outputBusTable[] = {
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 10, L"", 7, busSourceValues, busSourceLabels, L"", ""},  // Left Source
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 11, L"", 7, busSourceValues, busSourceLabels, L"", ""},  // Left Source
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 24, 1, L"", 7, busSourceValues, busSourceLabels, L"", ""},  // Left Source
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 25, 2, L"", 7, busSourceValues, busSourceLabels, L"", ""},  // Left Source
};
// clang-format on

}  // namespace

M878D::M878D(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    systemList = makeList<HBSystemSettings>(systemTable);
    // The channel numbers come from the records because they have a gap: the third list is channel
    // 24, not 2.
    outputBusLists = makeSlicedLists<HBOutputBusSettings>(outputBusTable, kOutputBuses,
                                                          ChannelNumbers::FromTable);
}

int M878D::getOutputBusCount() const {
    return kOutputBuses;
}
std::uint32_t M878D::getOptions() const {
    return 0x118;
}
std::wstring M878D::getProductPage() const {
    return productPageFor(L"m878d/");
}

bool M878D::applyFirmwareOptions1(int variant) {
    std::span<const std::int32_t> values;
    // A variant other than 1 or 2 returns false before either setting is touched.
    if (variant == 1)
        values = olderTallySourceValues;
    else if (variant == 2)
        values = tallySourceValues;
    else
        return false;
    // Both settings are given the variant, even when the first one holds it already.
    const bool first = swapOptionValues(systemList.get(), kTallySource1Id, values);
    const bool second = swapOptionValues(systemList.get(), kTallySource2Id, values);
    // Both calls have already run here, so the short-circuit of || cannot skip the second swap.
    return first || second;
}

DevicePtr makeM878D(DeviceIdentity identity) {
    return makeModel<M878D>(std::move(identity));
}

/*
 * Builds two related device models from constant record tables. The shared base constructor runs
 * first and fills the button and output-bus lists; the constructor of the concrete model then adds
 * its own system and status lists. Records hold bare pointers to value and label arrays, so the
 * option count written in each record must be kept equal to the array length by hand. The make
 * functions at the end hand out finished devices as DevicePtr.
 */
#include "models/m83x.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/output_bus_settings.h"
#include "settings/status_settings.h"
#include "settings/system_settings.h"

namespace {

// Serves both as the slice count for outputBusTable and as the reported bus count, so another bus
// needs a new record and a new number here together.
constexpr int kOutputBuses = 2;

// clang-format off
constexpr std::int32_t buttonValues[] = {4, 1, 2};
// Paired by position with buttonValues: 4 is Disabled, 1 Momentary and 2 Latching, which makes the
// table default of 1 Momentary.
constexpr const wchar_t* buttonLabels[] = {L"Disabled", L"Momentary", L"Latching"};
// Same order as busSourceLabels, so 10 stands for Rx Ch1 and 11 for Rx Ch2; the default 0 is Off.
constexpr std::int32_t busSourceValues[] = {0, 10, 11};
constexpr const wchar_t* busSourceLabels[] = {L"Off", L"Rx Ch1", L"Rx Ch2"};
constexpr std::int32_t ioStatusValues[] = {0, 1, 4};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, buttonValues, buttonLabels, L"", ""},  // button, channel 1
    {SetButtonSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, buttonValues, buttonLabels, L"", ""},  // button, channel 2
};

// Record i fills the bus list at position i; the records name the buses 24 and 25 (Dante Tx
// Ch 1 and 2) and keep those numbers.
const SettingRecord outputBusTable[] = {
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 24, 0, L"", 3, busSourceValues, busSourceLabels, L"", ""},  // left_source
    {SetOutputBusSettingsId, 0, 0x1, 0, 0, -1, -1, 25, 0, L"", 3, busSourceValues, busSourceLabels, L"", ""},  // left_source
};

const SettingRecord m838SystemTable[] = {
    {SetSystemSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // tally_override1
    {SetSystemSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // tally_override2
};

// Id 26 is also tally_override2 in m838SystemTable; ids are only distinct within one message id.
const SettingRecord m838StatusTable[] = {
    {SetStatusSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, ioStatusValues, nullptr, L"", ""},  // gpi_status_ch1
    {SetStatusSettingsId, 27, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, ioStatusValues, nullptr, L"", ""},  // gpi_status_ch2
};

// The GPO types run from 1 to 3, so 0 is not an offered value. The override records equal those in
// m838SystemTable, and a change meant for both models has to be made twice.
const SettingRecord m832SystemTable[] = {
    {SetSystemSettingsId, 62, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"GPO 1 Type", ""},  // tally_gpo_type1
    {SetSystemSettingsId, 63, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"GPO 2 Type", ""},  // tally_gpo_type2
    {SetSystemSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // tally_override1
    {SetSystemSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},            // tally_override2
};

const SettingRecord m832StatusTable[] = {
    {SetStatusSettingsId, 30, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, ioStatusValues, nullptr, L"", ""},  // gpo_status_ch1
    {SetStatusSettingsId, 31, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, ioStatusValues, nullptr, L"", ""},  // gpo_status_ch2
};
// clang-format on

}  // namespace

// --- M83X ----------------------------------------------------------------------------------

M83X::M83X(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    buttonList = makeList<HBButtonSettings>(buttonTable);
    // Two records over two slices give one record per list. The channel fields hold bus numbers,
    // not list positions, so numbering by list would lose 24 and 25.
    outputBusLists = makeSlicedLists<HBOutputBusSettings>(outputBusTable, kOutputBuses,
                                                          ChannelNumbers::FromTable);
}

int M83X::getOutputBusCount() const {
    return kOutputBuses;
}
std::uint32_t M83X::getOptions() const {
    // The sum of 0x100, 0x10 and 0x8, one bit per option named. M8422 instead ORs its bits into
    // the options field.
    return 0x118;  // OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAskCapabilities
}

// --- Members -------------------------------------------------------------------------------

M838::M838(DeviceIdentity identity) : M83X(std::move(identity)) {
    systemList = makeList<HBSystemSettings>(m838SystemTable);
    statusList = makeList<HBStatusSettings>(m838StatusTable);
}
std::wstring M838::getProductPage() const {
    return productPageFor(L"m838/");
}

M832::M832(DeviceIdentity identity) : M83X(std::move(identity)) {
    systemList = makeList<HBSystemSettings>(m832SystemTable);
    statusList = makeList<HBStatusSettings>(m832StatusTable);
}
std::wstring M832::getProductPage() const {
    return productPageFor(L"m832/");
}

DevicePtr makeM838(DeviceIdentity identity) {
    return makeModel<M838>(std::move(identity));
}
DevicePtr makeM832(DeviceIdentity identity) {
    return makeModel<M832>(std::move(identity));
}

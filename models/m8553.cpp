#include "models/m8553.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

// clang-format off
const std::int32_t m8553MicGainValues[kM8553MicGainOptions] = {
    0,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
    35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord m8553SystemTable[kM8553SystemRecords] = {
    {SetSystemSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // meter_enable
    {SetSystemSettingsId, 56, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // venue_meter_enable
};
// clang-format on

namespace {

constexpr int kMicPreChannels = 8;

// clang-format off
constexpr std::int32_t micHpfValues[] = {0, 75};
constexpr std::int32_t micAttenuationValues[] = {0, 255};

// One table for all eight channels; each list is loaded with its own channel number.
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},                // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 0, L"", kM8553MicGainOptions, m8553MicGainValues, nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},                       // Mic Power
    {SetMicPreBusSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micHpfValues, nullptr, L"", ""},                           // Mic HPF
    {SetMicPreBusSettingsId, 5, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micAttenuationValues, nullptr, L"", ""},                   // Mic Attenuation
};
// clang-format on

}  // namespace

M8553::M8553(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
    systemList = makeList<HBSystemSettings>(m8553SystemTable);
}

int M8553::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8553::getOptions() const {
    return 0x8F8;
}
VersionInfo M8553::getLegacyMicPreVersion() const {
    return modelVersion(2, 0, L"2.0");
}
std::wstring M8553::getProductPage() const {
    return productPageFor(L"m8553/");
}
int M8553::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeM8553(DeviceIdentity identity) {
    return makeModel<M8553>(std::move(identity));
}

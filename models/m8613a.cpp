#include "models/m8613a.h"

#include "models/m8553.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kMicPreChannels = 8;

// clang-format off
constexpr std::int32_t micHpfValues[] = {0, 75};
constexpr std::int32_t micAttenuationValues[] = {0, 255};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
// One table for all eight channels; each list is loaded with its own channel number, which
// tells the HTTP-API device path the channel index of the API paths.
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},                                                // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 0, L"", kM8553MicGainOptions, m8553MicGainValues, nullptr, L"", "_oem_custom_tree.mic_inputs.gain"},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x4001, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", "_oem_custom_tree.mic_inputs.p48"},                     // Mic Power
    {SetMicPreBusSettingsId, 3, 0x4001, 0, 0, -1, -1, 0, 0, L"", 2, micHpfValues, nullptr, L"", "_oem_custom_tree.mic_inputs.hpf"},                         // Mic HPF
    {SetMicPreBusSettingsId, 5, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micAttenuationValues, nullptr, L"", ""},                                                   // Mic Attenuation
};
// clang-format on

}  // namespace

M8613A::M8613A(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    protocolSupported = true;
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
    systemList = makeList<HBSystemSettings>(m8553SystemTable);
}

int M8613A::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8613A::getOptions() const {
    return 0x7C0D8;
}
std::wstring M8613A::getProductPage() const {
    return productPageFor(L"m8613a/");
}
int M8613A::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeM8613A(DeviceIdentity identity) {
    return makeModel<M8613A>(std::move(identity));
}

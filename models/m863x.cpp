#include "models/m863x.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

// The limiter carries its own "Off" / "On" labels. With a single mic-pre list the HTTP-API
// device path uses the API paths without a channel index.
// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},                                 // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 20, L"", 46, valueRange<20, 65>.data(), nullptr, L"", "_oem_custom_tree.mic.gain"},    // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x4001, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", "_oem_custom_tree.mic.p48"},             // Mic Power
    {SetMicPreBusSettingsId, 6, 0x4001, 0, 0, -1, -1, 0, 0, L"", 2, valueRange<0, 1>.data(), offOnLabels, L"", "_oem_custom_tree.mic.lim"},  // Mic Limiter
};
// clang-format on

}  // namespace

// --- M863X ---------------------------------------------------------------------------------

M863X::M863X(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    protocolSupported = true;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
}

int M863X::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M863X::getOptions() const {
    return 0x3C0C8;
}
int M863X::getPhantomPowerValue() const {
    return 48;
}

// --- Members -------------------------------------------------------------------------------

M8637::M8637(DeviceIdentity identity) : M863X(std::move(identity)) {}
std::wstring M8637::getProductPage() const {
    return productPageFor(L"m8637/");
}

M8638::M8638(DeviceIdentity identity) : M863X(std::move(identity)) {}
std::wstring M8638::getProductPage() const {
    return productPageFor(L"m8638/");
}

M8635::M8635(DeviceIdentity identity) : M863X(std::move(identity)) {}
std::wstring M8635::getProductPage() const {
    return productPageFor(L"m8635/");
}

DevicePtr makeM8637(DeviceIdentity identity) {
    return makeModel<M8637>(std::move(identity));
}
DevicePtr makeM8638(DeviceIdentity identity) {
    return makeModel<M8638>(std::move(identity));
}
DevicePtr makeM8635(DeviceIdentity identity) {
    return makeModel<M8635>(std::move(identity));
}

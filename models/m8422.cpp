#include "models/m8422.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"

namespace {

constexpr int kMicPreChannels = 2;

constexpr std::int32_t micGainValues[] = {0, 20, 30, 40, 50, 60};

// One table for both channels; each list is loaded with its own channel number.
// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, -1, 0, L"", 6, micGainValues, nullptr, L"", ""},            // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, micPower48Values, nullptr, L"", ""},         // Mic Power
};
// clang-format on

}  // namespace

M8422::M8422(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    options |= 0x910;  // OptionDeviceInfoCommand, OptionAskCapabilities, OptionVenueView
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
}

int M8422::getMicPreChannelCount() const {
    return kMicPreChannels;
}
VersionInfo M8422::getMinProtocolVersion() const {
    return modelVersion(2, 1, L"2.1");
}
VersionInfo M8422::getLegacyMicPreVersion() const {
    return modelVersion(2, 3, L"2.3");
}
std::wstring M8422::getProductPage() const {
    return productPageFor(L"m8422/");
}
int M8422::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeM8422(DeviceIdentity identity) {
    return makeModel<M8422>(std::move(identity));
}

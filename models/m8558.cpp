#include "models/m8558.h"

#include <iterator>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"

namespace {

constexpr int kMicPreChannels = 4;

// clang-format off
// 0 dB, 10 dB, then 19 to 70 dB in steps of 3.
constexpr std::int32_t micGainValues[] = {0, 10, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58, 61, 64, 67, 70};
static_assert(std::size(micGainValues) == 20);
constexpr std::int32_t micHpfValues[] = {0, 75};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
// One table for all four channels; each list is loaded with its own channel number.
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 0, L"", 20, micGainValues, nullptr, L"", ""},           // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},         // Mic Power
    {SetMicPreBusSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micHpfValues, nullptr, L"", ""},             // Mic HPF
};
// clang-format on

}  // namespace

// --- M8558 ---------------------------------------------------------------------------------

M8558::M8558(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, kMicPreChannels);
}

int M8558::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M8558::getOptions() const {
    return 0x4;
}
VersionInfo M8558::getMinProtocolVersion() const {
    return modelVersion(2, 1, L"2.1");
}
VersionInfo M8558::getLegacyMicPreVersion() const {
    return modelVersion(0, 7, L"07");
}
std::wstring M8558::getProductPage() const {
    return productPageFor(L"m8558/");
}
int M8558::getPhantomPowerValue() const {
    return 48;
}

// --- KX9 -----------------------------------------------------------------------------------

KX9::KX9(DeviceIdentity identity) : M8558(std::move(identity)) {
    legacyMicPre = true;
}

std::uint32_t KX9::getOptions() const {
    return 0x2;
}
VersionInfo KX9::getMinProtocolVersion() const {
    return modelVersion(1, 1, L"1.1");
}
std::wstring KX9::getProductPage() const {
    return productPageFor(L"kx9/");
}

DevicePtr makeM8558(DeviceIdentity identity) {
    return makeModel<M8558>(std::move(identity));
}
DevicePtr makeKX9(DeviceIdentity identity) {
    return makeModel<KX9>(std::move(identity));
}

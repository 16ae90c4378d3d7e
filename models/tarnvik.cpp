#include "models/tarnvik.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

// Texts from the list classes; the tally sources offer "None", "GPI 1" and "GPI 2" only.
// clang-format off
constexpr std::int32_t tallySourceValues[] = {0, 2, 3};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},      // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 20, L"", 46, valueRange<20, 65>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},             // Mic Power
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, tallySourceValues, nullptr, L"", ""},  // tally_source1
    {SetSystemSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, tallySourceValues, nullptr, L"", ""},  // tally_source2
};
// clang-format on

}  // namespace

Tarnvik::Tarnvik(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    systemList = makeList<HBSystemSettings>(systemTable);
}

int Tarnvik::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t Tarnvik::getOptions() const {
    return 0x2;
}
VersionInfo Tarnvik::getSetAllVersion() const {
    return modelVersion(0, 0, L"0.0");
}
std::wstring Tarnvik::getProductPage() const {
    return std::wstring(kTarnvikWebHost);
}
int Tarnvik::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeTarnvik(DeviceIdentity identity) {
    return makeModel<Tarnvik>(std::move(identity));
}

#include "models/m8515.h"

#include "models/m77xa.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

constexpr std::int32_t headsetGainValues[] = {22, 30, 42, 48};

}  // namespace

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord m8515MicPreTable[kM8515MicPreRecords] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 30, L"", 4, headsetGainValues, nullptr, L"", ""},      // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 0, 5, L"", 2, micPower5Values, nullptr, L"", ""},         // Headset Power
};

// The headphone list is M770A's (routes for channels 1 and 2, sidetone level), and so are the
// two channel buttons.

const SettingRecord m8515SystemTable[kM8515SystemRecords] = {
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},   // mic_kill
    {SetSystemSettingsId, 77, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // aux_power_enable
};
// clang-format on

M8515::M8515(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAskCapabilities
    options |= 0x119;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m8515MicPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(m770aHeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m770aButtonTable);
    systemList = makeList<HBSystemSettings>(m8515SystemTable);
}

int M8515::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::wstring M8515::getProductPage() const {
    return productPageFor(L"m8515/");
}
int M8515::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM8515(DeviceIdentity identity) {
    return makeModel<M8515>(std::move(identity));
}

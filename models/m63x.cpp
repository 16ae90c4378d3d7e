/*
 * Builds a microphone list and a headphone list in the family constructor and returns fixed values
 * from the getters. The member constructors only pass the identity on, so a member differs from
 * the others in its product page alone. The microphone table has external linkage because the
 * M63XA family builds its list from it too.
 */
#include "models/m63x.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

constexpr std::int32_t gainValues[] = {0, 255};

}  // namespace

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord m63xMicPreTable[kM63XMicPreRecords] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},         // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 19, L"", 16, valueRange<19, 64, 3>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},                // Mic Power
};

namespace {

// The only headphone record; its count of 2 must match gainValues, whose first entry, 0, is the
// initial value.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},  // gain
};

}  // namespace
// clang-format on

M63X::M63X(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    legacyMicPre = true;
    // A change to this table reaches M63XA devices as well. Its gain record counts 16 options: 19,
    // 22 and so on to 64, which is (64 - 19) / 3 + 1.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m63xMicPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
}

int M63X::getMicPreChannelCount() const {
    return kMicPreChannels;
}
VersionInfo M63X::getMinProtocolVersion() const {
    // Number and text must name the same version.
    return modelVersion(2, 1, L"2.1");
}
int M63X::getPhantomPowerValue() const {
    return 48;
}

M638::M638(DeviceIdentity identity) : M63X(std::move(identity)) {}
std::wstring M638::getProductPage() const {
    return productPageFor(L"m638/");
}

M632::M632(DeviceIdentity identity) : M63X(std::move(identity)) {}
std::wstring M632::getProductPage() const {
    return productPageFor(L"m632/");
}

M635::M635(DeviceIdentity identity) : M63X(std::move(identity)) {}
std::wstring M635::getProductPage() const {
    return productPageFor(L"m635/");
}

DevicePtr makeM638(DeviceIdentity identity) {
    return makeModel<M638>(std::move(identity));
}
DevicePtr makeM632(DeviceIdentity identity) {
    return makeModel<M632>(std::move(identity));
}
DevicePtr makeM635(DeviceIdentity identity) {
    return makeModel<M635>(std::move(identity));
}

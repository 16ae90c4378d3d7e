/*
 * Describes a console with a microphone and a line input, and owns tables that M619A reuses. The
 * shared tables have external linkage and fixed sizes declared in the header, while the headphone
 * and system tables stay private to this unit. The constructor builds the lists from both kinds,
 * so an edit to a shared table changes two models at once.
 */
#include "models/m619.h"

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

constexpr int kMicPreChannels = 2;

// The name is private to this unit, but m619ButtonTable stores its address, so M619A's main button
// gets these values too. After 3 come 9 and 11: index 5 is value 11.
constexpr std::int32_t mainButtonValues[] = {0, 1, 2, 3, 9, 11};

}  // namespace

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord m619MicPreTable0[kM619MicPre0Records] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},        // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 36, L"", 5, valueRange<24, 48, 6>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},                // Mic Power
};

// A namespace-level const is local to its unit by default; the extern declaration in the header is
// what lets M619A link to this table. The bound comes from there as well, so raise
// kM619MicPre1Records when adding a record. Line Gain runs 12, 9, 6, 3, 0, -3, which puts its
// value 0 at index 4.
const SettingRecord m619MicPreTable1[kM619MicPre1Records] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 1, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},       // Input Source
    {SetMicPreBusSettingsId, 7, 0x5, 0, 0, -1, -1, 1, 0, L"", 6, valueRange<12, -3, -3>.data(), nullptr, L"", ""},  // Line Gain
};

const SettingRecord m619ButtonTable[kM619ButtonRecords] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, mainButtonValues, nullptr, L"", ""},         // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // talkback1
};

namespace {

// Both level settings count down from 5: sidetone_level's value 3 is index 2, and ch34_level's
// value 0 is index 5.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // output_routing
    {SetHeadphoneSettingsId, 24, 0x1, 0, 0, -1, -1, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},       // pot_controls_abc
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, m619SidetoneModeValues, m619SidetoneModeLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},   // sidetone_level
    {SetHeadphoneSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},   // ch34_level
};

// light_intensity lists 1 before 0, so its value 1 is the first option.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // operating_mode
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},     // light_intensity
    {SetSystemSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // underglow
};

}  // namespace
// clang-format on

M619::M619(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    // Table order is channel order: microphone first, then line input. useSetAll is not set here;
    // this model states a firmware version in getSetAllVersion instead.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m619MicPreTable0, m619MicPreTable1});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(m619ButtonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
}

int M619::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// The version is given twice, as numbers and as text; change both together.
VersionInfo M619::getSetAllVersion() const {
    return modelVersion(1, 4, L"1.4");
}
std::wstring M619::getProductPage() const {
    return productPageFor(L"m619/");
}
// Matches micPower5Values in m619MicPreTable0.
int M619::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM619(DeviceIdentity identity) {
    return makeModel<M619>(std::move(identity));
}

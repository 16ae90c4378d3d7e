/*
 * Builds three beltpacks on a common microphone stage. The M77XA constructor runs first and sets
 * the Mic Kill option, the legacy flag and the mic-pre list; each member then adds its headphone,
 * button and system lists. M778A loads its tables whole, while the smaller models take slices of
 * shared tables, so the record order in those tables decides which settings a model has.
 */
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
// The members without call indication and remote controls hold Mic Kill, the first record of
// M778A's system table.
constexpr int kMicKillOnly = 1;
// M774A's headphone list: the sidetone level, the last record of M770A's table.
constexpr int kSidetoneOnly = 1;

// clang-format off
constexpr std::int32_t micGainValues[] = {22, 30, 42, 48};
// Used for the buttons of channels 1 to 3. The default 3 in the table is the value at index 1.
constexpr std::int32_t m778aButtonValues[] = {1, 3, 5, 6};
// Channel 4 offers the same four values and also 10, which is why its record has an option count
// of 5.
constexpr std::int32_t m778aButton4Values[] = {1, 3, 5, 6, 10};
// The default 4 is a value, found at index 1; read as an index it would lie outside these four
// entries.
constexpr std::int32_t callIndicationValues[] = {0, 4, 1, 9};
// Shared by remote_control1 and remote_control2, so an edit changes the choices of both.
constexpr std::int32_t remoteControlValues[] = {0, 11, 12, 13, 14};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 42, L"", 4, micGainValues, nullptr, L"", ""},           // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},          // Mic Power
};

// The default routes alternate: channels 1 and 3 start at 0, channels 2 and 4 at 1. The ids of the
// routes are the channel numbers counted from zero.
const SettingRecord m778aHeadphoneTable[] = {
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 2
    {SetHeadphoneSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 3
    {SetHeadphoneSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 4
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

const SettingRecord m778aButtonTable[] = {
    {SetButtonSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, m778aButtonValues, nullptr, L"", ""},   // button, channel 1
    {SetButtonSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, m778aButtonValues, nullptr, L"", ""},   // button, channel 2
    {SetButtonSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, m778aButtonValues, nullptr, L"", ""},   // button, channel 3
    {SetButtonSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 3, L"", 5, m778aButton4Values, nullptr, L"", ""},  // button, channel 4
};

// M770A and M774A hold the first record only.
const SettingRecord m778aSystemTable[] = {
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // mic_kill
    {SetSystemSettingsId, 12, 0x1, 0, 0, -1, -1, -1, 4, L"", 4, callIndicationValues, nullptr, L"", ""},    // call_indication
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, remoteControlValues, nullptr, L"", ""},      // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, remoteControlValues, nullptr, L"", ""},      // remote_control2
};

}  // namespace

// Stands outside the unnamed namespace because M777A loads it as well. The sidetone level must
// stay last, since M774A takes only the final record. The explicit size makes an extra record a
// compile error, but a missing one would leave an empty record at the end.
const SettingRecord m770aHeadphoneTable[kM770AHeadphoneRecords] = {
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 2
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

// Loaded whole by both M770A and M774A, so a changed default or option set reaches both. Values 1
// to 4 are offered here, unlike the {1, 3, 5, 6} of M778A.
const SettingRecord m770aButtonTable[kM770AButtonRecords] = {
    {SetButtonSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // button, channel 1
    {SetButtonSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // button, channel 2
};
// clang-format on

// --- M77XA ---------------------------------------------------------------------------------

M77XA::M77XA(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    // Adds the bit with OR, so whatever the base constructor put into options is kept.
    options |= 0x1;  // OptionMicKill
    legacyMicPre = true;
    // One table in the braces gives one list, in step with kMicPreChannels.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
}

int M77XA::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// M770A and M778A keep this version; M774A overrides it.
VersionInfo M77XA::getSetAllVersion() const {
    return modelVersion(1, 4, L"1.4");
}
int M77XA::getPhantomPowerValue() const {
    return 5;
}

// --- Members -------------------------------------------------------------------------------

M770A::M770A(DeviceIdentity identity) : M77XA(std::move(identity)) {
    headphoneList = makeList<HBHeadphoneSettings>(m770aHeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m770aButtonTable);
    // first(1) cuts the four system records down to mic_kill, so that record has to stay at the
    // head of m778aSystemTable.
    systemList = makeList<HBSystemSettings>(RecordTable(m778aSystemTable).first(kMicKillOnly));
}
std::wstring M770A::getProductPage() const {
    return productPageFor(L"m770a/");
}

M774A::M774A(DeviceIdentity identity) : M77XA(std::move(identity)) {
    // last(1) drops the two routes and keeps only sidetone_level, the third of the three records.
    headphoneList =
        makeList<HBHeadphoneSettings>(RecordTable(m770aHeadphoneTable).last(kSidetoneOnly));
    buttonList = makeList<HBButtonSettings>(m770aButtonTable);
    systemList = makeList<HBSystemSettings>(RecordTable(m778aSystemTable).first(kMicKillOnly));
}
VersionInfo M774A::getSetAllVersion() const {
    return modelVersion(1, 3, L"1.3");
}
std::wstring M774A::getProductPage() const {
    return productPageFor(L"m774a/");
}

// Uses each table in full: five headphone, four button and four system records, including call
// indication and both remote controls.
M778A::M778A(DeviceIdentity identity) : M77XA(std::move(identity)) {
    headphoneList = makeList<HBHeadphoneSettings>(m778aHeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m778aButtonTable);
    systemList = makeList<HBSystemSettings>(m778aSystemTable);
}
std::wstring M778A::getProductPage() const {
    return productPageFor(L"m778a/");
}

DevicePtr makeM770A(DeviceIdentity identity) {
    return makeModel<M770A>(std::move(identity));
}
DevicePtr makeM774A(DeviceIdentity identity) {
    return makeModel<M774A>(std::move(identity));
}
DevicePtr makeM778A(DeviceIdentity identity) {
    return makeModel<M778A>(std::move(identity));
}

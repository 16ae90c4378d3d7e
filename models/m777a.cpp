/*
 * Builds two beltpacks that share all their lists. The M777A constructor loads the mic-pre and
 * button tables defined here and the headphone table it borrows from the M77XA family, and M771A
 * inherits the result and overrides only constants.
 */
#include "models/m777a.h"

#include "models/m77xa.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},        // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 36, L"", 5, valueRange<24, 48, 6>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},                // Mic Power
};

// The headphone list is M770A's (routes for channels 1 and 2, sidetone level).

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 3, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // main
};
// clang-format on

}  // namespace

// The class does not derive from M77XA, so it sets legacyMicPre itself. Because
// m770aHeadphoneTable is shared, a change to that table for M770A also changes this model and
// M771A.
M777A::M777A(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    legacyMicPre = true;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(m770aHeadphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
}

int M777A::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// Returns the bit directly, where M77XA sets it in the options field instead; bits added to that
// field would not appear here.
std::uint32_t M777A::getOptions() const {
    return 0x1;
}
VersionInfo M777A::getSetAllVersion() const {
    return modelVersion(1, 3, L"1.3");
}
std::wstring M777A::getProductPage() const {
    return productPageFor(L"m777a/");
}
int M777A::getPhantomPowerValue() const {
    return 5;
}

// The body is empty because the M777A constructor has already built the lists, so a change to
// those reaches this model too.
M771A::M771A(DeviceIdentity identity) : M777A(std::move(identity)) {}
VersionInfo M771A::getSetAllVersion() const {
    return modelVersion(1, 2, L"1.2");
}
std::wstring M771A::getProductPage() const {
    return productPageFor(L"m771a/");
}

DevicePtr makeM777A(DeviceIdentity identity) {
    return makeModel<M777A>(std::move(identity));
}
DevicePtr makeM771A(DeviceIdentity identity) {
    return makeModel<M771A>(std::move(identity));
}

/*
 * Describes a model that borrows the mic-pre and button tables of M619 and adds its own headphone,
 * system and audio-matrix settings. The borrowed tables are read in place, so a change made for
 * M619 shows up here as well. The constructor turns them and the private tables into typed lists;
 * the matrix texts come from M619ASettings, whose label arrays have to fit the option counts given
 * here.
 */
#include "models/m619a.h"

#include "models/m619.h"
#include "models/m619a_settings.h"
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
constexpr int kMeterChannels = 1;

// Not a plain range: the record's value 3 is index 2, and index 3 is value 5.
constexpr std::int32_t noiseLevelValues[] = {0, 1, 3, 5};

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, m619SidetoneModeValues, m619SidetoneModeLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 29, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, noiseLevelValues, nullptr, L"", ""},                      // noise_level
};

// The first three records repeat M619's system settings as a separate copy, so a change there does
// not reach this model. underglow_color exists only here.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},      // operating_mode
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // light_intensity
    {SetSystemSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},      // underglow
    {SetSystemSettingsId, 60, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},     // underglow_color
};

// Texts from M619ASettings.
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // game_audio_src
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // comms_src
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, valueRange<0, 0>.data(), nullptr, L"", ""},  // sidetone_src
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // noise_src
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // game_audio_dest
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // comms_dest
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // sidetone_dest
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // noise_dest
};
// clang-format on

}  // namespace

M619A::M619A(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The two tables give channels 0 and 1, in line with kMicPreChannels. Their record counts come
    // from the constants in the M619 header.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m619MicPreTable0, m619MicPreTable1});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(m619ButtonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    // The matrix ranges start at 0, so a value is also the index of its label in M619ASettings.
    // game_audio_src holds 2, "Stereo Line In", and game_audio_dest holds 1, "Headset". A longer
    // range needs another label there.
    deviceSpecificList = makeList<M619ASettings>(deviceSpecificTable);
}

int M619A::getMicPreChannelCount() const {
    return kMicPreChannels;
}
int M619A::getMeterChannelCount() const {
    return kMeterChannels;
}
// Returns 0x800 + 0x100 + 0x10 + 0x8 without reading the options field, so bits added to that
// field do not show up here.
std::uint32_t M619A::getOptions() const {
    return 0x918;
}
std::wstring M619A::getProductPage() const {
    return productPageFor(L"m619a/");
}
// Must agree with micPower5Values, which this model gets through the borrowed m619MicPreTable0.
int M619A::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM619A(DeviceIdentity identity) {
    return makeModel<M619A>(std::move(identity));
}

/*
 * Describes a beltpack with two unlike mic-pre channels through constant tables, where a
 * SettingRecord row gives a setting its message, id, channel, value and permitted options. The
 * constructor turns the tables into the setting lists inherited from HarbrookDevice, and the
 * overrides report the channel counts and the product page. A row holds only a pointer to its
 * option values, so the option count written beside it has to match the length of that array.
 */
#include "models/m812.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

// Has to equal the number of tables given to makeListsFromTables in the constructor.
constexpr int kMicPreChannels = 2;
constexpr int kMeterChannels = 1;

// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable0[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},      // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 40, L"", 46, valueRange<20, 65>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},             // Mic Power
    {SetMicPreBusSettingsId, 6, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, valueRange<0, 1>.data(), offOnLabels, L"", ""},  // Mic Limiter
};

// The channel column is 1 here, the same as the table's position in the constructor's list.
// Headset Gain offers five steps, 24, 30, 36, 42 and 48, against the 46 single steps from 20 to 65
// of channel 0.
const SettingRecord micPreTable1[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},         // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 1, 36, L"", 5, valueRange<24, 48, 6>.data(), nullptr, L"", ""},  // Headset Gain
    {SetMicPreBusSettingsId, 14, 0x1, 0, 0, -1, -1, 1, 0, L"", 2, micPower5Values, nullptr, L"", ""},                // Headset Power
};

// The sidetone range counts down, so its six options are offered as 5, 4, 3, 2, 1, 0. Option
// position and value differ: position 0 is value 5, and the row's value 3 sits at position 2.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 30, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},      // main_route
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 2
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // main
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},   // mic_kill
    {SetSystemSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // meter_enable
    {SetSystemSettingsId, 56, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // venue_meter_enable
};
// clang-format on

}  // namespace

M812::M812(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAudioMeter,
    // OptionCapabilitiesMenu, OptionAskCapabilities, OptionVenueView
    options |= 0x979;
    // The order of the tables is the channel order, so a table for a further channel goes at the
    // end.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable0, micPreTable1});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
}

int M812::getMicPreChannelCount() const {
    return kMicPreChannels;
}
int M812::getMeterChannelCount() const {
    return kMeterChannels;
}
std::wstring M812::getProductPage() const {
    return productPageFor(L"m812/");
}

DevicePtr makeM812(DeviceIdentity identity) {
    return makeModel<M812>(std::move(identity));
}

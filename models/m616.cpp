/*
 * Describes a console with one device-specific setting besides the usual lists. Constant tables
 * feed the constructor, which builds the typed lists and adds this model's option bits to those
 * the base already holds. Labels given in a table are matched to values by position; where the
 * label pointer is null, the texts come from the list class, which for the device-specific list is
 * M616Settings. makeM616 creates the finished device, and the overrides report constants that must
 * agree with the tables.
 */
#include "models/m616.h"

#include "models/m616_settings.h"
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

// clang-format off
constexpr std::int32_t sidetoneModeValues[] = {1, 2, 3};
// Matched by position to sidetoneModeValues: the record's value 3 is index 2, "Always Active". The
// same number has a different text in the M611 table, so these labels belong to this model alone.
constexpr const wchar_t* sidetoneModeLabels[] = {L"Main Active", L"Talkback Active", L"Always Active"};
// Just two choices, and the record holds 40, the second one (index 1).
constexpr std::int32_t minimumGainValues[] = {0, 40};
// The order is that of the labels, not of the numbers: value 12 is index 2, "Momentary - Doesn't
// Mute Main Out", and value 4 comes last as "Disabled". Sorting the values alone would attach the
// wrong texts.
constexpr std::int32_t mainButtonValues[] = {0, 2, 12, 13, 4};
constexpr const wchar_t* mainButtonLabels[] = {L"Momentary - Mutes Main Out", L"Latching - Mutes Main Out", L"Momentary - Doesn't Mute Main Out", L"Latching - Doesn't Mute Main Out", L"Disabled"};
// Values 4 and 5 are skipped, so value 6 is index 4, "TOX - Headphone Ch1". Both tally source
// records point to this array and its labels, so an edit changes the two outputs together and
// needs the count 6 updated in both records.
constexpr std::int32_t tallySourceValues[] = {0, 1, 2, 3, 6, 7};
constexpr const wchar_t* tallySourceLabels[] = {L"Velmora On/Off Button", L"Main Output Active", L"GPI 1", L"GPI 2", L"TOX - Headphone Ch1", L"TOX - Headphone Ch2"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},     // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 50, L"", 46, valueRange<20, 65>.data(), nullptr, L"", ""}, // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},            // Mic Power
};

// sidetone_level runs downwards from 5 to 0, so value 0 is index 5, while the ranges of
// output_routing and sidetone_level_adj run upwards and have value equal to index.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // output_routing
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 3, sidetoneModeValues, sidetoneModeLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},   // sidetone_level
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},            // minimum_gain
    {SetHeadphoneSettingsId, 27, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},       // sidetone_level_adj
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, mainButtonLabels, L"", ""},  // main
};

// The tally settings come in pairs with separate ids: 21 and 22 for the sources, 25 and 26 for the
// overrides. tally_out_mode (31) has a single record.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},      // signal_presence_display
    {SetSystemSettingsId, 13, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},      // vu_display
    {SetSystemSettingsId, 29, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},      // button_tb_ctrl1
    {SetSystemSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, tallySourceValues, tallySourceLabels, L"", ""},  // tally_source1
    {SetSystemSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, tallySourceValues, tallySourceLabels, L"", ""},  // tally_source2
    {SetSystemSettingsId, 31, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},      // tally_out_mode
    {SetSystemSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},      // tally_override1
    {SetSystemSettingsId, 26, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},      // tally_override2
};

// Texts "Off" and "On" from M616Settings.
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"Upside Down Mode", ""},  // inverted_mode
};
// clang-format on

}  // namespace

// The identity is moved into the base before the body runs. The base is also fully constructed by
// then, which the change to its options field below relies on.
M616::M616(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // OR keeps the bits the base constructor has set; a plain assignment would drop them. The mask
    // is 0x800 + 0x40 + 0x8. This class does not override getOptions, so the field is where its
    // bits have to go.
    options |= 0x848;  // OptionVenueView, OptionCapabilitiesMenu, OptionTwoDigitMinor
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    // The table holds only id 11 of the ids M616Settings knows. Its record carries the label
    // "Upside Down Mode", while the class's own row names the setting "Inverted Mode".
    deviceSpecificList = makeList<M616Settings>(deviceSpecificTable);
}

int M616::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::wstring M616::getProductPage() const {
    return productPageFor(L"m616/");
}
// Has to agree with the micPower48Values options of the Mic Power record.
int M616::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeM616(DeviceIdentity identity) {
    return makeModel<M616>(std::move(identity));
}

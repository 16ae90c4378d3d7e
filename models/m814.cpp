/*
 * Builds a one-microphone beltpack from constant tables and lets its talkback button offer
 * different actions depending on the firmware. The constructor fills the inherited lists with the
 * full set of five actions. applyFirmwareOptions1 can later replace the options of that one button
 * record, so it needs the button list to exist already. The remaining overrides report fixed facts
 * about the model.
 */
#include "models/m814.h"

#include <iterator>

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
// Has to equal the id of the record in buttonTable, because applyFirmwareOptions1 names the record
// to change by this id.
constexpr int kTalkBack1Id = 17;

// clang-format off
constexpr std::int32_t sidetoneModeValues[] = {1, 2, 3};
// Labels pair with sidetoneModeValues by position, and the values start at 1: value 1 is "Main
// Active", not value 0.
constexpr const wchar_t* sidetoneModeLabels[] = {L"Main Active", L"Talkback Active", L"Always Active"};
// "Talk Back 1": the table's five actions (variant 2) and the two that firmware below 2.0 knows
// (variant 1).
constexpr std::int32_t talkBackValues[] = {0, 2, 12, 13, 4};
constexpr const wchar_t* talkBackLabels[] = {L"Momentary - Mutes Main Out", L"Latching - Mutes Main Out", L"Momentary - Doesn't Mute Main Out", L"Latching - Doesn't Mute Main Out", L"Disabled"};
// Both values also occur in the full list, so a current 0 or 2 fits either variant and only its
// label changes: 2 reads "Latching" here and "Latching - Mutes Main Out" there.
constexpr std::int32_t olderTalkBackValues[] = {0, 2};
constexpr const wchar_t* olderTalkBackLabels[] = {L"Momentary", L"Latching"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},        // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 42, L"", 5, valueRange<36, 60, 6>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},               // Mic Power
};

const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},        // output_routing
    {SetHeadphoneSettingsId, 23, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},        // pot_controls_ab
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, sidetoneModeValues, sidetoneModeLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},    // sidetone_level
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, talkBackValues, talkBackLabels, L"", ""},  // talkback1
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},   // main_output_source
    {SetSystemSettingsId, 56, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // venue_meter_enable
};
// clang-format on

// Each variant gives one label per option value.
static_assert(std::size(talkBackLabels) == std::size(talkBackValues));
static_assert(std::size(olderTalkBackLabels) == std::size(olderTalkBackValues));

}  // namespace

M814::M814(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    // Adds the bit with |= so that options already set by the base class stay set.
    options |= 0x800;  // OptionVenueView
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
}

int M814::getMicPreChannelCount() const {
    return kMicPreChannels;
}
VersionInfo M814::getLegacyMicPreVersion() const {
    // The two numbers and the text state the same version and have to be changed together.
    return modelVersion(2, 4, L"2.4");
}
std::wstring M814::getProductPage() const {
    return productPageFor(L"m814/");
}
int M814::getPhantomPowerValue() const {
    return 48;
}

// Values and labels are swapped together, since a label belongs to the value at the same position.
// The table starts out as variant 2, so applying 2 restores the five actions after a 1. For
// another variant nothing changes and the result is false; otherwise it is the result of
// swapOptions.
bool M814::applyFirmwareOptions1(int variant) {
    if (variant == 1)
        return swapOptions(buttonList.get(), kTalkBack1Id, olderTalkBackValues,
                           olderTalkBackLabels);
    if (variant == 2)
        return swapOptions(buttonList.get(), kTalkBack1Id, talkBackValues, talkBackLabels);
    return false;
}

DevicePtr makeM814(DeviceIdentity identity) {
    return makeModel<M814>(std::move(identity));
}

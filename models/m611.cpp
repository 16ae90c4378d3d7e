/*
 * Describes one console model to the shared device code. Constant tables list the settings with
 * their permitted values, and the constructor turns each table into a typed settings list on the
 * HarbrookDevice base. A record holds an option count beside a bare pointer to the values, so the
 * two have to be kept equal by hand. The value arrays have static storage, so those pointers stay
 * valid after the constructor returns. makeM611 creates the device, and the overrides then answer
 * fixed facts about the model.
 */
#include "models/m611.h"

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
// Paired with sidetoneModeValues by position: value 2 sits at index 1 and reads "Talkback Active".
// Reorder or extend both arrays together, along with the count 3 in the record.
constexpr const wchar_t* sidetoneModeLabels[] = {L"Main Active", L"Talkback Active", L"Main and Talkback Active"};
// Jumps from 3 to 9, so index 4 stands for value 9; an index is not a value here.
constexpr std::int32_t mainButtonValues[] = {0, 1, 2, 3, 9};
constexpr std::int32_t backlightActionValues[] = {0, 2};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},        // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 42, L"", 5, valueRange<36, 60, 6>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},               // Mic Power
};

// sidetone_level counts down 5, 4, 3, 2, 1, 0, so its value 0 is the last option (index 5), not
// the first.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // output_routing
    {SetHeadphoneSettingsId, 23, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // pot_controls_ab
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, sidetoneModeValues, sidetoneModeLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},   // sidetone_level
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Main", ""},              // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"Talkback", ""},  // talkback1
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // operating_mode
    {SetSystemSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // main_output_source
    {SetSystemSettingsId, 33, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, backlightActionValues, nullptr, L"", ""},   // backlight_action_mode
};
// clang-format on

}  // namespace

// The identity is moved into the base, so the body must not read it.
M611::M611(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
}

int M611::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// A fixed mask, 0x100 + 0x10 + 0x8, that takes the place of the options field: setting a bit in
// that field does not change this answer.
std::uint32_t M611::getOptions() const {
    return 0x118;
}
std::wstring M611::getProductPage() const {
    return productPageFor(L"m611/");
}
// Goes with micPower48Values in the Mic Power record; change the two together.
int M611::getPhantomPowerValue() const {
    return 48;
}

DevicePtr makeM611(DeviceIdentity identity) {
    return makeModel<M611>(std::move(identity));
}

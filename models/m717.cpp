/*
 * Describes a one-microphone intercom station as static setting records and loads them into lists
 * when the device is constructed. The constructor builds the mic-pre, headphone, button and system
 * lists from the tables in the unnamed namespace, and the small overrides return constants. The
 * microphone channel count and the number of mic-pre tables passed to the constructor have to
 * agree.
 */
#include "models/m717.h"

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
constexpr std::int32_t callIndicationValues[] = {0, 4, 1, 9};
// Value 1 is not offered, so option index 1 stands for value 2.
constexpr std::int32_t backlightActionValues[] = {0, 2};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},        // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 36, L"", 5, valueRange<24, 48, 6>.data(), nullptr, L"", ""},  // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower5Values, nullptr, L"", ""},                // Mic Power
};

// The option count is written by hand because data() passes a bare pointer: 5 down to 0 in steps
// of -1 gives 6 options. The routes start on different values, 0 for channel 1 and 1 for channel
// 2.
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 2
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // button, channel 1
    {SetButtonSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},  // button, channel 2
};

// The default is an option value, not an index: call_indication starts at 4, which is index 1 of
// {0, 4, 1, 9}.
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},      // mic_kill
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // light_intensity
    {SetSystemSettingsId, 33, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, backlightActionValues, nullptr, L"", ""},       // backlight_action_mode
    {SetSystemSettingsId, 12, 0x1, 0, 0, -1, -1, -1, 4, L"", 4, callIndicationValues, nullptr, L"", ""},        // call_indication
};
// clang-format on

}  // namespace

// The braces around micPreTable make a list of tables with one entry, which gives the one mic-pre
// list that kMicPreChannels reports.
M717::M717(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
}

int M717::getMicPreChannelCount() const {
    return kMicPreChannels;
}
// The value is 0x100 + 0x10 + 0x08 + 0x01. Being a constant, it has to be edited here when an
// option changes.
std::uint32_t M717::getOptions() const {
    return 0x119;
}
std::wstring M717::getProductPage() const {
    return productPageFor(L"m717/");
}
int M717::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM717(DeviceIdentity identity) {
    return makeModel<M717>(std::move(identity));
}

#include "models/qrt.h"

#include <iterator>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "models/qrt_settings.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kMicPreChannels = 1;

// Every text comes from the list classes: the headphone gain by option position ("Low",
// "High"), the light intensity with two options as 0 "Low", 1 "High".
// clang-format off
// 0 dB, then 10 to 65 dB in steps of 1.
constexpr std::int32_t headsetGainValues[] = {
    0,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
};
static_assert(std::size(headsetGainValues) == 57);
constexpr std::int32_t headphoneGainValues[] = {0, 255};
constexpr std::int32_t talkBackValues[] = {4, 1, 2};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 2, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 13, 0x5, 0, 0, -1, -1, 0, 60, L"", 57, headsetGainValues, nullptr, L"", ""},     // Headset Gain
};

const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, valueRange<5, 0, -1>.data(), nullptr, L"", ""},  // sidetone_level
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, headphoneGainValues, nullptr, L"", ""},          // gain
};

const SettingRecord buttonTable[] = {
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, talkBackValues, nullptr, L"", ""},  // talkback1
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // light_intensity
};

const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // auto_subscribe
};
// clang-format on

}  // namespace

QRT::QRT(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
    buttonList = makeList<HBButtonSettings>(buttonTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    deviceSpecificList = makeList<QRTSettings>(deviceSpecificTable);
}

int QRT::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t QRT::getOptions() const {
    return 0x2;
}
std::wstring QRT::getProductPage() const {
    return productPageFor(L"qrt/");
}

DevicePtr makeQRT(DeviceIdentity identity) {
    return makeModel<QRT>(std::move(identity));
}

/*
 * Sets up a headphone-only beltpack: the constructor loads one static table into the headphone
 * list and marks the device for set-all, and the remaining methods return constants. No other list
 * is built here.
 */
#include "models/m757a.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"

namespace {

// clang-format off
constexpr std::int32_t potControlsValues[] = {0, 3, 1};
// Pairs by position with potControlsValues {0, 3, 1}: value 3 is "Left Level / Right Level" and
// value 1 is "Stereo Level / Balance".
constexpr const wchar_t* potControlsLabels[] = {L"Ch 1 Level / Ch 2 Level", L"Left Level / Right Level", L"Stereo Level / Balance"};
// The default in the table is the value 40, which is index 1.
constexpr std::int32_t minimumGainValues[] = {0, 40};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 1
    {SetHeadphoneSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},       // route, channel 2
    {SetHeadphoneSettingsId, 23, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, potControlsValues, potControlsLabels, L"", ""},  // pot_controls_ab
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},           // minimum_gain
};
// clang-format on

}  // namespace

M757A::M757A(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
}

std::uint32_t M757A::getOptions() const {
    return 0x18;
}
// The capital A belongs to the path; keep it, since URL paths can be case-sensitive.
std::wstring M757A::getProductPage() const {
    return productPageFor(L"m757A/");
}

DevicePtr makeM757A(DeviceIdentity identity) {
    return makeModel<M757A>(std::move(identity));
}

#include "models/m917.h"

#include "models/m917_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"

namespace {

// Texts from M917Settings.
// clang-format off
constexpr std::int32_t outputDimValues[] = {10, 15, 20, 25, 255};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},  // input_button
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 20, L"", 5, outputDimValues, nullptr, L"", ""},         // output_dim
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // out_ch34_mode
};
// clang-format on

}  // namespace

M917::M917(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    options |= 0x118;  // OptionAskCapabilities, OptionDeviceInfoCommand, OptionTwoDigitMinor
    deviceSpecificList = makeList<M917Settings>(deviceSpecificTable);
}

std::wstring M917::getProductPage() const {
    return productPageFor(L"m917/");
}

DevicePtr makeM917(DeviceIdentity identity) {
    return makeModel<M917>(std::move(identity));
}

#include "models/m75xa.h"

#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"

namespace {

// clang-format off
constexpr std::int32_t minimumGainValues[] = {0, 40};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord headphoneTable[] = {
    {SetHeadphoneSettingsId, 24, 0x1, 0, 0, -1, -1, -1, 0, L"", 9, valueRange<0, 8>.data(), nullptr, L"", ""},  // pot_controls_abc
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},       // minimum_gain
};
// clang-format on

}  // namespace

M75XA::M75XA(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
}

DevicePtr makeM75XA(DeviceIdentity identity) {
    return makeModel<M75XA>(std::move(identity));
}

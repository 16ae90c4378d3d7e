#include "models/m871d.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "settings/hb_msg_id.h"
#include "settings/status_settings.h"

namespace {

// Texts from HBStatusSettings: 0 "Off", 1 "On", 3 "Low Voltage / Short Circuit".
// clang-format off
constexpr std::int32_t outputPowerValues[] = {0, 1, 3};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord statusTable[] = {
    {SetStatusSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, outputPowerValues, nullptr, L"", ""},  // output_pwr_status_ch1
    {SetStatusSettingsId, 23, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, outputPowerValues, nullptr, L"", ""},  // output_pwr_status_ch2
};
// clang-format on

}  // namespace

M871D::M871D(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    statusList = makeList<HBStatusSettings>(statusTable);
}

std::uint32_t M871D::getOptions() const {
    return 0x518;
}
std::wstring M871D::getProductPage() const {
    return productPageFor(L"m871d/");
}

DevicePtr makeM871D(DeviceIdentity identity) {
    return makeModel<M871D>(std::move(identity));
}

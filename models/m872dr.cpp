#include "models/m872dr.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/status_settings.h"
#include "settings/system_settings.h"

namespace {

// Texts from the system and status list classes. The nulling switch (45) has no XML key in the
// system list class, so configuration files leave it out.
// clang-format off
constexpr std::int32_t partyLineStatusValues[] = {0, 1, 3};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 43, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // local_power_line1
    {SetSystemSettingsId, 45, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // Auto NULL Enable Ch 1
    {SetSystemSettingsId, 40, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // call_enable
    {SetSystemSettingsId, 41, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // party_detect_line1
};

const SettingRecord statusTable[] = {
    {SetStatusSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, partyLineStatusValues, nullptr, L"", ""},     // party_line_status1
    {SetStatusSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // auto_null_status_ch1
    {SetStatusSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // auto_null_status_ch2
};
// clang-format on

}  // namespace

M872DR::M872DR(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    systemList = makeList<HBSystemSettings>(systemTable);
    statusList = makeList<HBStatusSettings>(statusTable);
}

std::uint32_t M872DR::getOptions() const {
    return 0x118;
}
std::wstring M872DR::getProductPage() const {
    return productPageFor(L"m872dr/");
}

DevicePtr makeM872DR(DeviceIdentity identity) {
    return makeModel<M872DR>(std::move(identity));
}

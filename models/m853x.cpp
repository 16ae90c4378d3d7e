#include "models/m853x.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/status_settings.h"

namespace {

// Texts of every status value from HBStatusSettings; the clock source shows its text by option
// position (bit 7 of its value marks an active failover).
// clang-format off
constexpr std::int32_t clockSourceValues[] = {0, 1, 2, 3, 128, 129, 130, 131};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
// M8537 holds every record, M8534A the first seven.
const SettingRecord statusTable[] = {
    {SetStatusSettingsId, 14, 0x1, 0, 0, -1, -1, -1, 0, L"", 8, clockSourceValues, nullptr, L"", ""},          // current_clock_source
    {SetStatusSettingsId, 15, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},    // sync_input_status
    {SetStatusSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},    // sync_input_type
    {SetStatusSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 7, L"", 14, valueRange<0, 13>.data(), nullptr, L"", ""},  // primary_ptpv1_status
    {SetStatusSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 4, L"", 14, valueRange<0, 13>.data(), nullptr, L"", ""},  // primary_ptpv2_status
    {SetStatusSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 4, L"", 14, valueRange<0, 13>.data(), nullptr, L"", ""},  // secondary_ptpv1_status
    {SetStatusSettingsId, 20, 0x1, 0, 0, -1, -1, -1, 4, L"", 14, valueRange<0, 13>.data(), nullptr, L"", ""},  // secondary_ptpv2_status
    {SetStatusSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 3, L"", 7, valueRange<0, 6>.data(), nullptr, L"", ""},    // gnss_input_status
};
constexpr std::size_t kM8534AStatusRecords = 7;
// clang-format on

}  // namespace

// --- M853X ---------------------------------------------------------------------------------

M853X::M853X(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
}

std::uint32_t M853X::getOptions() const {
    return 0x4D8;
}

// --- Members -------------------------------------------------------------------------------

M8534A::M8534A(DeviceIdentity identity) : M853X(std::move(identity)) {
    statusList = makeList<HBStatusSettings>(RecordTable(statusTable).first(kM8534AStatusRecords));
}
std::wstring M8534A::getProductPage() const {
    return productPageFor(L"m8534a/");
}

M8537::M8537(DeviceIdentity identity) : M853X(std::move(identity)) {
    statusList = makeList<HBStatusSettings>(statusTable);
}
std::wstring M8537::getProductPage() const {
    return productPageFor(L"m8537/");
}

DevicePtr makeM8534A(DeviceIdentity identity) {
    return makeModel<M8534A>(std::move(identity));
}
DevicePtr makeM8537(DeviceIdentity identity) {
    return makeModel<M8537>(std::move(identity));
}

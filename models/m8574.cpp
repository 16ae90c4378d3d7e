/*
 * Builds the two intercom engine models from one table of eight device-specific records. The M8574
 * constructor turns the table into a list of class M8574Settings, which supplies the keys and
 * option texts, and M8574A reaches the same list through its base class. Table order is not id
 * order: ids 4 to 7 stand before 2 and 3, so a record's position must not be taken for its id.
 */
#include "models/m8574.h"

#include "models/m8574_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"

namespace {

// Texts from M8574Settings; "mic_active" offers on before off.
// clang-format off
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 2, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // channels_per_group
    {SetDeviceSpecificSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},      // auto_mix
    {SetDeviceSpecificSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // grp_funcation_a
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // grp_funcation_b
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // grp_funcation_c
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // grp_funcation_d
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // mic_active
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},      // max_bus_bypass
};
// clang-format on

}  // namespace

M8574::M8574(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    deviceSpecificList = makeList<M8574Settings>(deviceSpecificTable);
}

// 0x58 is 0x40 + 0x10 + 0x08. M8574A has no version of its own, so a bit changed here changes both
// models.
std::uint32_t M8574::getOptions() const {
    return 0x58;
}
std::wstring M8574::getProductPage() const {
    return productPageFor(L"m8574/");
}

// The body is empty because the M8574 constructor has already loaded the list by the time it runs.
M8574A::M8574A(DeviceIdentity identity) : M8574(std::move(identity)) {}
std::wstring M8574A::getProductPage() const {
    return productPageFor(L"m8574a/");
}

// The identity is taken by value and moved on, so it must not be read after the call.
DevicePtr makeM8574(DeviceIdentity identity) {
    return makeModel<M8574>(std::move(identity));
}
DevicePtr makeM8574A(DeviceIdentity identity) {
    return makeModel<M8574A>(std::move(identity));
}

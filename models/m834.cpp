/*
 * Supplies the records of an alerting unit that has two modes, with both modes held side by side
 * in a single device-specific list. Setting 0 selects the active mode, and a mode 2 record mostly
 * repeats its mode 1 counterpart under an id 11 higher, for example call_source as 2 and 13. The
 * rows carry no labels, so their texts come from the tables of M834Settings, which are indexed by
 * option value. An option value added here therefore needs an entry at that index there.
 */
#include "models/m834.h"

#include "models/m834_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"

namespace {

// clang-format off
constexpr std::int32_t audioActionValues[] = {0, 2, 3, 4};
// The array order is the order of the options, not numeric order: position 1 holds value 3, "On
// when Call Active", ahead of the always-on values 1, 2 and 4. The audio actions above likewise
// skip value 1, "Continuous - Delayed Start", so their position 1 is value 2, "Slow Beep".
constexpr std::int32_t lineOutputValues[] = {0, 3, 1, 2, 4};

// Mode 1 has no enable setting (id 1). The colours (4, 15) have no options: any 24-bit value.
// Texts from M834Settings.
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 2>.data(), nullptr, L"", ""},          // active_mode
    {SetDeviceSpecificSettingsId, 12, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},     // mode_enable (2)
    {SetDeviceSpecificSettingsId, 4, 0x3, 0, 0, -1, -1, -1, 65280, L"", 0, nullptr, nullptr, L"", ""},                     // visual_color (1)
    {SetDeviceSpecificSettingsId, 15, 0x3, 0, 0, -1, -1, -1, 16711935, L"", 0, nullptr, nullptr, L"", ""},                 // visual_color (2)
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},          // call_source (1)
    {SetDeviceSpecificSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},          // visual_status (1)
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},          // visual_intensity (1)
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},          // visual_action (1)
    {SetDeviceSpecificSettingsId, 8, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},          // audio_status (1)
    {SetDeviceSpecificSettingsId, 10, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, audioActionValues, nullptr, L"", ""},               // audio_action (1)
    {SetDeviceSpecificSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 3, L"", 5, lineOutputValues, nullptr, L"", ""},                // line_output (1)
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},       // visual_minimum_on_time (1)
    {SetDeviceSpecificSettingsId, 9, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},       // audio_delay (1)
    {SetDeviceSpecificSettingsId, 23, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},      // audio_minimum_on_time (1)
    {SetDeviceSpecificSettingsId, 13, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, valueRange<1, 4>.data(), nullptr, L"", ""},         // call_source (2)
    {SetDeviceSpecificSettingsId, 14, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},         // visual_status (2)
    {SetDeviceSpecificSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},         // visual_intensity (2)
    {SetDeviceSpecificSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 2, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},         // visual_action (2)
    {SetDeviceSpecificSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},         // audio_status (2)
    {SetDeviceSpecificSettingsId, 21, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, audioActionValues, nullptr, L"", ""},               // audio_action (2)
    {SetDeviceSpecificSettingsId, 22, 0x1, 0, 0, -1, -1, -1, 3, L"", 5, lineOutputValues, nullptr, L"", ""},                // line_output (2)
    {SetDeviceSpecificSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},      // visual_minimum_on_time (2)
    {SetDeviceSpecificSettingsId, 20, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},      // audio_delay (2)
    {SetDeviceSpecificSettingsId, 24, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), nullptr, L"", ""},      // audio_minimum_on_time (2)
};
// clang-format on

}  // namespace

M834::M834(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    // The list has to be an M834Settings, because that class turns the bare numbers of the table
    // into texts. A time value of 4 becomes "4 Seconds", and the two colours 65280 and 16711935
    // become "00ff00" and "ff00ff". The minimum on times for audio, 23 and 24, lie outside the
    // distance of 11 that separates the other pairs, so their mode cannot be worked out from that
    // distance.
    deviceSpecificList = makeList<M834Settings>(deviceSpecificTable);
}

VersionInfo M834::getMinProtocolVersion() const {
    // The numeric parts and the text have to name the same version.
    return modelVersion(1, 0, L"1.0");
}
std::wstring M834::getProductPage() const {
    return productPageFor(L"m834/");
}

DevicePtr makeM834(DeviceIdentity identity) {
    return makeModel<M834>(std::move(identity));
}

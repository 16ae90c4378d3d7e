/*
 * Sets up an indicator light from tables of its own while reusing M834Settings for texts and
 * parsing. Only some of that class's ids appear: there is no active mode record, and the mode 2
 * ids 15 and 16 hold the second colour and intensity. Two records bring their own labels; the
 * others with options rely on the tables of the class.
 */
#include "models/m837.h"

#include "models/m834_settings.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/status_settings.h"
#include "settings/system_settings.h"

namespace {

// clang-format off
constexpr std::int32_t callSourceValues[] = {0, 4, 1, 5};
// Paired with callSourceValues by position. The class's own table would call value 0 "None",
// whereas here it is the on/off button, so the record needs these labels.
constexpr const wchar_t* callSourceLabels[] = {L"Velmora On/Off Button", L"UDP Commands", L"Tone Detect (TOX)", L"Input Audio (Level Meter)"};
// Indexed by option position, not by seconds: value 4 is at position 2 and reads "4 Seconds".
constexpr const wchar_t* minimumOnTimeLabels[] = {L"Follow Source", L"2 Seconds", L"4 Seconds", L"6 Seconds"};
constexpr std::int32_t offIntensityValues[] = {2, 1, 0, 3};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord deviceSpecificTable[] = {
    {SetDeviceSpecificSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, callSourceValues, callSourceLabels, L"", ""},                   // call_source (1)
    {SetDeviceSpecificSettingsId, 6, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 6, 2>.data(), minimumOnTimeLabels, L"", ""},     // visual_minimum_on_time (1)
    {SetDeviceSpecificSettingsId, 5, 0x1, 0, 0, -1, -1, -1, 2, L"", 3, valueRange<2, 0, -1>.data(), nullptr, L"", ""},                // visual_intensity (1)
    {SetDeviceSpecificSettingsId, 7, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},                    // visual_action (1)
    {SetDeviceSpecificSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 1, L"", 4, offIntensityValues, nullptr, L"", ""},                        // visual_intensity (2)
    {SetDeviceSpecificSettingsId, 4, 0x3, 0, 0, -1, -1, -1, 255, L"", 0, nullptr, nullptr, L"", ""},                                  // visual_color (1)
    {SetDeviceSpecificSettingsId, 15, 0x3, 0, 0, -1, -1, -1, 16777215, L"", 0, nullptr, nullptr, L"", ""},                            // visual_color (2)
};

const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 25, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // tally_override1
};

const SettingRecord statusTable[] = {
    {SetStatusSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},  // indicatorstatus1
};
// clang-format on

}  // namespace

M837::M837(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The colours 255 and 16777215 are shown by this class as "0000ff" and "ffffff". The second
    // intensity adds value 3, "Off", to the three levels of the first.
    deviceSpecificList = makeList<M834Settings>(deviceSpecificTable);
    systemList = makeList<HBSystemSettings>(systemTable);
    statusList = makeList<HBStatusSettings>(statusTable);
}

// Returns a constant, so a bit set in the options field does not show up in this result.
std::uint32_t M837::getOptions() const {
    return 0x118;  // OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAskCapabilities
}
std::wstring M837::getProductPage() const {
    return productPageFor(L"m837/");
}

DevicePtr makeM837(DeviceIdentity identity) {
    return makeModel<M837>(std::move(identity));
}

/*
 * Describes a two-input device whose settings all sit in per-input lists. The constructor cuts two
 * record tables into equal slices, one microphone list and one information list for each input.
 * One constant gives the slice count and the numbers reported for meters, microphone lists and
 * information lists, so these agree as long as the tables hold a full slice per input. Metering is
 * tied to the microphone lists through the list type returned next to the meter count.
 */
#include "models/m8425.h"

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/hb_msg_id.h"
#include "settings/teds_info_settings.h"
#include "settings/teds_mic_settings.h"

namespace {

// Changing this alone is not enough: tedsMicTable holds 7 records per input and tedsInfoTable 12,
// so each further input needs 7 and 12 more records with the next channel number.
constexpr int kTedsInputs = 2;

// clang-format off
constexpr std::int32_t micGainValues[] = {-12, 0, 12, 24};
// A printf-style pattern rather than an option text. It sits in the optionLabels field of a record
// that has an option count of 1 and no option values; 12.34 under this pattern reads 12.3.
constexpr const wchar_t* oneDecimalFormat[] = {L"%.1f"};
constexpr const wchar_t* twoDecimalsFormat[] = {L"%.2f"};
// Prints no decimal point, which suits equiv_mic_vol with its start of 0 and whole step of 1.
constexpr const wchar_t* noDecimalsFormat[] = {L"%.0f"};

// One slice per input; the slices differ only in the channel field.
// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord tedsMicTable[] = {
    {SetTedsMicSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // mic_type
    {SetTedsMicSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 0, L"", 4, micGainValues, nullptr, L"", ""},            // mic_gain
    {SetTedsMicSettingsId, 2, 0x1002, 0.1, 0.1, -1, -1, 0, 499, L"", 1, nullptr, nullptr, L"", ""},         // man_sensitivity
    {SetTedsMicSettingsId, 3, 0x0, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},                  // mic_status
    {SetTedsMicSettingsId, 4, 0x0, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},                  // iec_compliance
    {SetTedsMicSettingsId, 5, 0x0, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},                  // dbfs_db_spl
    {SetTedsMicSettingsId, 6, 0x0, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},                  // dbfs_mv_pa
    {SetTedsMicSettingsId, 0, 0x1, 0, 0, -1, -1, 1, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},  // mic_type
    {SetTedsMicSettingsId, 1, 0x5, 0, 0, -1, -1, 1, 0, L"", 4, micGainValues, nullptr, L"", ""},            // mic_gain
    {SetTedsMicSettingsId, 2, 0x1002, 0.1, 0.1, -1, -1, 1, 499, L"", 1, nullptr, nullptr, L"", ""},         // man_sensitivity
    {SetTedsMicSettingsId, 3, 0x0, 0, 0, -1, -1, 1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // mic_status
    {SetTedsMicSettingsId, 4, 0x0, 0, 0, -1, -1, 1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // iec_compliance
    {SetTedsMicSettingsId, 5, 0x0, 0, 0, -1, -1, 1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // dbfs_db_spl
    {SetTedsMicSettingsId, 6, 0x0, 0, 0, -1, -1, 1, 0, L"", 1, nullptr, nullptr, L"", ""},                  // dbfs_mv_pa
};

// One slice per input; the slices differ in the channel field and the serial number. Ids 2 and
// 3 are not held.
const SettingRecord tedsInfoTable[] = {
    {SetTedsMicInfoId, 0, 0x2, 0, 0, -1, -1, 0, 82, L"", 1, nullptr, nullptr, L"", ""},                       // mfr_id
    {SetTedsMicInfoId, 1, 0x2, 0, 0, -1, -1, 0, 121, L"", 1, nullptr, nullptr, L"", ""},                      // model_number
    {SetTedsMicInfoId, 4, 0x3, 0, 0, -1, -1, 0, 4001234, L"", 1, nullptr, nullptr, L"", ""},                  // serial_number
    {SetTedsMicInfoId, 5, 0x2102, 1e-05, 0.0001, -1, -1, 0, 42591, L"", 1, nullptr, oneDecimalFormat, L"", ""}, // sensitivity
    {SetTedsMicInfoId, 6, 0x2001, 0.35, 0.0175, -1, -1, 0, 191, L"", 1, nullptr, twoDecimalsFormat, L"", ""},  // ref_freq
    {SetTedsMicInfoId, 7, 0x1, 0, 0, -1, -1, 0, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},        // polarization_voltage
    {SetTedsMicInfoId, 8, 0x1, 0, 0, -1, -1, 0, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},        // mic_type
    {SetTedsMicInfoId, 9, 0x1, 0, 0, -1, -1, 0, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},        // mic_size
    {SetTedsMicInfoId, 10, 0x1001, 0, 1, -1, -1, 0, 250, L"", 1, nullptr, noDecimalsFormat, L"", ""},         // equiv_mic_vol
    {SetTedsMicInfoId, 11, 0x1, 0, 0, -1, -1, 0, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},       // polarity
    {SetTedsMicInfoId, 12, 0x2, 0, 0, -1, -1, 0, 9873, L"", 1, nullptr, nullptr, L"", ""},                    // cal_date
    {SetTedsMicInfoId, 13, 0x2, 0, 0, -1, -1, 0, 365, L"", 1, nullptr, nullptr, L"", ""},                     // cal_period
    {SetTedsMicInfoId, 0, 0x2, 0, 0, -1, -1, 1, 82, L"", 1, nullptr, nullptr, L"", ""},                       // mfr_id
    {SetTedsMicInfoId, 1, 0x2, 0, 0, -1, -1, 1, 121, L"", 1, nullptr, nullptr, L"", ""},                      // model_number
    {SetTedsMicInfoId, 4, 0x3, 0, 0, -1, -1, 1, 4001235, L"", 1, nullptr, nullptr, L"", ""},                  // serial_number
    {SetTedsMicInfoId, 5, 0x2102, 1e-05, 0.0001, -1, -1, 1, 42591, L"", 1, nullptr, oneDecimalFormat, L"", ""}, // sensitivity
    {SetTedsMicInfoId, 6, 0x2001, 0.35, 0.0175, -1, -1, 1, 191, L"", 1, nullptr, twoDecimalsFormat, L"", ""},  // ref_freq
    {SetTedsMicInfoId, 7, 0x1, 0, 0, -1, -1, 1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},        // polarization_voltage
    {SetTedsMicInfoId, 8, 0x1, 0, 0, -1, -1, 1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},        // mic_type
    {SetTedsMicInfoId, 9, 0x1, 0, 0, -1, -1, 1, 1, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},        // mic_size
    {SetTedsMicInfoId, 10, 0x1001, 0, 1, -1, -1, 1, 250, L"", 1, nullptr, noDecimalsFormat, L"", ""},         // equiv_mic_vol
    {SetTedsMicInfoId, 11, 0x1, 0, 0, -1, -1, 1, 1, L"", 2, valueRange<0, 1>.data(), nullptr, L"", ""},       // polarity
    {SetTedsMicInfoId, 12, 0x2, 0, 0, -1, -1, 1, 9873, L"", 1, nullptr, nullptr, L"", ""},                    // cal_date
    {SetTedsMicInfoId, 13, 0x2, 0, 0, -1, -1, 1, 365, L"", 1, nullptr, nullptr, L"", ""},                     // cal_period
};
// clang-format on

}  // namespace

// The identity is moved into the base class before the body runs, so the body must not read the
// parameter.
M8425::M8425(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // The 14 records split into records 0 to 6 for the first input and 7 to 13 for the second. A
    // setting added for one input must be added at the same place for the other, or the slices no
    // longer line up. ByList fits because the channel fields, 0 and 1, equal the list positions.
    tedsMicLists =
        makeSlicedLists<HBTedsMicSettings>(tedsMicTable, kTedsInputs, ChannelNumbers::ByList);
    // Here 24 records make two slices of 12, the second starting at the record with index 12.
    // Position and id differ within a slice, since ids 2 and 3 are left out: the third record has
    // id 4.
    tedsInfoLists =
        makeSlicedLists<HBTedsInfoSettings>(tedsInfoTable, kTedsInputs, ChannelNumbers::ByList);
}

// Belongs with getMeterListType: there is one meter channel for each list of the type named there.
int M8425::getMeterChannelCount() const {
    return kTedsInputs;
}
// Must name a list type this device really fills; the constructor makes one TedsMic list per meter
// channel.
SettingsListType M8425::getMeterListType() const {
    return SettingsListType::TedsMic;
}
int M8425::getTedsMicCount() const {
    return kTedsInputs;
}
int M8425::getTedsInfoCount() const {
    return kTedsInputs;
}
std::uint32_t M8425::getOptions() const {
    // The bits are 0x800, 0x100, 0x10 and 0x8. Compared with the 0x118 of M83X, the added 0x800 is
    // OptionVenueView, which M8422 also sets.
    return 0x918;  // OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAskCapabilities,
                   // OptionVenueView
}
std::wstring M8425::getProductPage() const {
    return productPageFor(L"m8425/");
}

DevicePtr makeM8425(DeviceIdentity identity) {
    return makeModel<M8425>(std::move(identity));
}

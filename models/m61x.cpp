/*
 * Builds the setting lists of four consoles from constant record tables and narrows some of their
 * options for older firmware. The M61X constructor runs first and makes the microphone list; the
 * constructor of the member then makes its headphone, button and system lists. The tables start
 * out with the variant 2 options. The applyFirmwareOptions methods choose an array of option
 * values by variant and hand it to swapOptionValues with a list and a setting id, so they have
 * something to work on only once the member's constructor has run.
 */
#include "models/m61x.h"

#include <span>

#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "models/option_values.h"
#include "settings/button_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/label_tables.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

// Has to agree with the number of tables given to makeListsFromTables in the family constructor,
// which is one.
constexpr int kMicPreChannels = 1;
// These three are setting ids, not positions: each equals the second field of the record it refers
// to, 16 in the button tables, 2 and 4 in the system tables. If an id changed here but not in the
// tables, the swap would no longer find its setting.
constexpr int kMainButtonId = 16;
constexpr int kRemoteControl1Id = 2;
constexpr int kLightIntensityId = 4;

// clang-format off
constexpr std::int32_t micGainValues[] = {35, 43, 52, 59};
// Variant 1 is this array without the 9. The value 0, with which the main records start, is in
// both, so narrowing never takes away the initial value.
constexpr std::int32_t mainButtonValues[] = {0, 1, 2, 3, 9};                    // variant 2
constexpr std::int32_t olderMainButtonValues[] = {0, 1, 2, 3};                  // variant 1
// The remote-control values grow with the talkback buttons: M618, M612 and M615 have one, two and
// three of them, and variant 1 ends in 2, 3 and 4. Variant 2 appends 5 in each case;
// remote_control2 does not offer that 5.
constexpr std::int32_t m618RemoteControl1Values[] = {0, 1, 2, 5};               // variant 2
constexpr std::int32_t m618OlderRemoteControl1Values[] = {0, 1, 2};             // variant 1
constexpr std::int32_t m612RemoteControl1Values[] = {0, 1, 2, 3, 5};            // variant 2
constexpr std::int32_t m612OlderRemoteControl1Values[] = {0, 1, 2, 3};          // variant 1
constexpr std::int32_t m615RemoteControl1Values[] = {0, 1, 2, 3, 4, 5};         // variant 2
constexpr std::int32_t m615OlderRemoteControl1Values[] = {0, 1, 2, 3, 4};       // variant 1
// The order is that of the options, not of the numbers: 1 comes first, and it is also the initial
// value of the light_intensity records.
constexpr std::int32_t backlightModeValues[] = {1, 0, 2, 4, 3, 5};              // variant 2
constexpr std::int32_t gainValues[] = {0, 255};
constexpr std::int32_t minimumGainValues[] = {0, 40};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 8, valueRange<0, 7>.data(), nullptr, L"", ""},  // Input Source
    {SetMicPreBusSettingsId, 1, 0x5, 0, 0, -1, -1, 0, 35, L"", 4, micGainValues, nullptr, L"", ""},          // Mic Gain
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 0, L"", 2, micPower48Values, nullptr, L"", ""},         // Mic Power
};

// In every table the option count stands beside a bare pointer, so it must be kept equal to the
// array length by hand: gainValues has two entries and the gain record says 2. The value field
// holds an option value, not an index: minimum_gain starts at 40, which is index 1 of {0, 40}.
const SettingRecord m618HeadphoneTable[] = {
    {SetHeadphoneSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), modeNumberLabels, L"", ""},          // output_mode
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), mainTalkbackButtonLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},                                // gain
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},                        // minimum_gain
};

// M612 and M615.
const SettingRecord m612HeadphoneTable[] = {
    {SetHeadphoneSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), modeNumberLabels, L"", ""},  // output_mode
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // sidetone_mode
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},                        // gain
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},                // minimum_gain
};

// Differs from the M618 table in two records: output_mode offers 0 to 3 instead of 0 to 4 and has
// no label table, and sidetone_mode takes its texts from another one.
const SettingRecord m613HeadphoneTable[] = {
    {SetHeadphoneSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},                   // output_mode
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), micTalkbackButtonLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},                               // gain
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},                       // minimum_gain
};

// A talkback button has no option 0, unlike main: its values run from 1 to 3 and it starts at 1.
const SettingRecord m618ButtonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Main", ""},              // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"Talkback", ""},  // talkback1
};

// M612 holds the first three records, M615 all four.
const SettingRecord m615ButtonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Main", ""},     // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback1
    {SetButtonSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback2
    {SetButtonSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback3
};
// Cuts m615ButtonTable after talkback2. The order of that table therefore matters: a record
// inserted before talkback3 would reach M612 and push talkback2 out or shift it.
constexpr int kM612Buttons = 3;

// Keeps id 16 and the same five main values as the other members, so the main-button swap
// inherited from M61X fits this table too.
const SettingRecord m613ButtonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Mic On/Off", ""},       // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"Talkback", ""},  // talkback1
};

// Index and value part ways in remote_control1: its four options are 0, 1, 2 and 5, so index 3
// means value 5.
const SettingRecord m618SystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                   // operating_mode
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, m618RemoteControl1Values, tallyButtonLabels, L"", ""},        // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), mainTalkbackButtonLabels, L"", ""},  // remote_control2
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 6, backlightModeValues, nullptr, L"Button Backlight Mode", ""},   // light_intensity
};

const SettingRecord m612SystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                  // operating_mode
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, m612RemoteControl1Values, nullptr, L"", ""},                 // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},                  // remote_control2
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 6, backlightModeValues, nullptr, L"Button Backlight Mode", ""},  // light_intensity
};

// M613 holds the first record only.
const SettingRecord m615SystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                  // operating_mode
    {SetSystemSettingsId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, m615RemoteControl1Values, nullptr, L"", ""},                 // remote_control1
    {SetSystemSettingsId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},                  // remote_control2
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 6, backlightModeValues, nullptr, L"Button Backlight Mode", ""},  // light_intensity
};
// Keeps operating_mode alone, which must therefore stay the first record of m615SystemTable. M613
// has no setting 2 or 4 for a swap to find, and accordingly overrides neither
// applyFirmwareOptions2 nor applyFirmwareOptions3.
constexpr int kM613SystemSettings = 1;
// clang-format on

// The option values of a variant, or none for a variant other than 1 and 2.
std::span<const std::int32_t> variantValues(int variant, std::span<const std::int32_t> older,
                                            std::span<const std::int32_t> current) {
    // The span only points at the caller's array. The callers pass arrays of namespace scope,
    // which live as long as the program, so the result stays valid after the return.
    if (variant == 1) return older;
    if (variant == 2) return current;
    // An empty span can stand for an unknown variant because none of the option arrays is empty.
    return {};
}

// "Remote Control 1" of a member: the variant's option values; false, with nothing changed,
// for a variant other than 1 and 2, a missing system list or setting, or a setting that holds
// the variant already.
bool applyRemoteControl1Options(HBSettingsList* systemList, int variant,
                                std::span<const std::int32_t> older,
                                std::span<const std::int32_t> current) {
    const auto values = variantValues(variant, older, current);
    // The test for an empty span comes first and stops the swap, so an unknown variant cannot
    // leave a setting without options. Example: M618 with variant 1 gets {0, 1, 2}, and the swap
    // takes 5 away from setting 2.
    return !values.empty() && swapOptionValues(systemList, kRemoteControl1Id, values);
}

}  // namespace

// --- M61X ----------------------------------------------------------------------------------

M61X::M61X(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    legacyMicPre = true;
    // One table makes one list, for the single microphone channel; its records carry channel 0.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable});
}

int M61X::getMicPreChannelCount() const {
    return kMicPreChannels;
}
VersionInfo M61X::getMinProtocolVersion() const {
    // The numbers and the text name the same version and have to be changed together, here and in
    // the other modelVersion calls.
    return modelVersion(1, 0, L"1.0");
}
int M61X::getPhantomPowerValue() const {
    return 48;
}

bool M61X::applyFirmwareOptions1(int variant) {
    const auto values = variantValues(variant, olderMainButtonValues, mainButtonValues);
    // One pair of arrays serves all four members because their main records hold the same five
    // values. A new device already has the variant 2 options, so variant 1 is the one that changes
    // it.
    return !values.empty() && swapOptionValues(buttonList.get(), kMainButtonId, values);
}

bool M61X::applyBacklightOptions(int variant) {
    // The range counts down and yields 1, 0, the first two entries of backlightModeValues, so the
    // initial value 1 is an option in either variant.
    if (variant == 1)
        return swapOptionValues(systemList.get(), kLightIntensityId, valueRange<1, 0, -1>,
                                L"Button Backlight Intensity");
    // The name is passed here as well, so that a change from variant 1 back to variant 2 also
    // replaces the name that variant 1 gave the setting.
    if (variant == 2)
        return swapOptionValues(systemList.get(), kLightIntensityId, backlightModeValues,
                                L"Button Backlight Mode");
    return false;
}

// --- Members -------------------------------------------------------------------------------

M618::M618(DeviceIdentity identity) : M61X(std::move(identity)) {
    // Or-ing the bit in keeps whatever the base class has put into options. M613 does not set it.
    options |= 0x800;  // OptionVenueView
    // Table and list class belong together: the records of each table carry the message id of that
    // kind of list.
    headphoneList = makeList<HBHeadphoneSettings>(m618HeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m618ButtonTable);
    systemList = makeList<HBSystemSettings>(m618SystemTable);
}
VersionInfo M618::getLegacyMicPreVersion() const {
    return modelVersion(2, 0, L"2.0");
}
VersionInfo M618::getSetAllVersion() const {
    return modelVersion(2, 0, L"2.0");
}
std::wstring M618::getProductPage() const {
    return productPageFor(L"m618/");
}
bool M618::applyFirmwareOptions2(int variant) {
    return applyRemoteControl1Options(systemList.get(), variant, m618OlderRemoteControl1Values,
                                      m618RemoteControl1Values);
}
bool M618::applyFirmwareOptions3(int variant) {
    // The shared body is protected in M61X and each member with a backlight setting forwards to
    // it, so M613 does not take part.
    return applyBacklightOptions(variant);
}

M612::M612(DeviceIdentity identity) : M61X(std::move(identity)) {
    options |= 0x800;  // OptionVenueView
    headphoneList = makeList<HBHeadphoneSettings>(m612HeadphoneTable);
    // Takes main, talkback1 and talkback2 from the M615 table, so a change to one of these records
    // affects both models.
    buttonList = makeList<HBButtonSettings>(RecordTable(m615ButtonTable).first(kM612Buttons));
    systemList = makeList<HBSystemSettings>(m612SystemTable);
}
VersionInfo M612::getLegacyMicPreVersion() const {
    return modelVersion(2, 0, L"2.0");
}
VersionInfo M612::getSetAllVersion() const {
    return modelVersion(2, 0, L"2.0");
}
std::wstring M612::getProductPage() const {
    return productPageFor(L"m612/");
}
bool M612::applyFirmwareOptions2(int variant) {
    return applyRemoteControl1Options(systemList.get(), variant, m612OlderRemoteControl1Values,
                                      m612RemoteControl1Values);
}
bool M612::applyFirmwareOptions3(int variant) {
    return applyBacklightOptions(variant);
}

M615::M615(DeviceIdentity identity) : M61X(std::move(identity)) {
    options |= 0x800;  // OptionVenueView
    headphoneList = makeList<HBHeadphoneSettings>(m612HeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m615ButtonTable);
    systemList = makeList<HBSystemSettings>(m615SystemTable);
}
VersionInfo M615::getLegacyMicPreVersion() const {
    return modelVersion(2, 0, L"2.0");
}
VersionInfo M615::getSetAllVersion() const {
    return modelVersion(2, 0, L"2.0");
}
std::wstring M615::getProductPage() const {
    return productPageFor(L"m615/");
}
bool M615::applyFirmwareOptions2(int variant) {
    return applyRemoteControl1Options(systemList.get(), variant, m615OlderRemoteControl1Values,
                                      m615RemoteControl1Values);
}
bool M615::applyFirmwareOptions3(int variant) {
    return applyBacklightOptions(variant);
}

M613::M613(DeviceIdentity identity) : M61X(std::move(identity)) {
    // No option bit is set and no version getter is overridden, so the base class answers for
    // those. The swap of applyFirmwareOptions1 still works, since this button table has setting
    // 16.
    headphoneList = makeList<HBHeadphoneSettings>(m613HeadphoneTable);
    buttonList = makeList<HBButtonSettings>(m613ButtonTable);
    systemList =
        makeList<HBSystemSettings>(RecordTable(m615SystemTable).first(kM613SystemSettings));
}
std::wstring M613::getProductPage() const {
    return productPageFor(L"m613/");
}

DevicePtr makeM618(DeviceIdentity identity) {
    // The identity is taken by value and moved on through the member and family constructors to
    // HarbrookDevice; after the move it must not be read here.
    return makeModel<M618>(std::move(identity));
}
DevicePtr makeM612(DeviceIdentity identity) {
    return makeModel<M612>(std::move(identity));
}
DevicePtr makeM615(DeviceIdentity identity) {
    return makeModel<M615>(std::move(identity));
}
DevicePtr makeM613(DeviceIdentity identity) {
    return makeModel<M613>(std::move(identity));
}

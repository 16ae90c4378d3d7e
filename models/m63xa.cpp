/*
 * Builds the lists of three consoles from constant record tables. The M63XA constructor makes the
 * microphone list from the table it shares with the M63X family, then the constructor of the
 * member adds system, button and headphone lists. The three lists of a member do not depend on
 * each other, so their order is free. Unlike M61X, nothing here changes the options after
 * construction: the tables hold what the device offers for good, as far as this code goes.
 */
#include "models/m63xa.h"

#include "models/m63x.h"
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

// Matches the single table given to makeListsFromTables.
constexpr int kMicPreChannels = 1;

// clang-format off
constexpr std::int32_t m638aRelayOutputValues[] = {0, 1, 2, 10};
// The relay values grow with the talkback buttons: M638A, M632A and M635A have one, two and three
// of them, and their arrays run to 2, 3 and 4 before the closing 10. Index and value therefore
// differ for the last option: 10 is index 3, 4 or 5.
constexpr std::int32_t m632aRelayOutputValues[] = {0, 1, 2, 3, 10};
constexpr std::int32_t m635aRelayOutputValues[] = {0, 1, 2, 3, 4, 10};
// One text for each of the values 0 to 3 of the hot_mic records, so 2 reads "Tally Tone". A
// further value needs a further text here.
constexpr const wchar_t* hotMicLabels[] = {L"Off", L"Hot Mic", L"Tally Tone", L"Main with 18 kHz Tone"};
constexpr std::int32_t mainButtonValues[] = {0, 1, 2, 3, 9};
constexpr std::int32_t gainValues[] = {0, 255};
// The minimum_gain records start at 40, the second entry: the value field holds an option value,
// not an index.
constexpr std::int32_t minimumGainValues[] = {0, 40};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord m638aSystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},                  // operating_mode
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},              // light_intensity
    {SetSystemSettingsId, 52, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, m638aRelayOutputValues, mainTalkbackButtonLabels, L"", ""},  // relay_output1
    {SetSystemSettingsId, 53, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, m638aRelayOutputValues, mainTalkbackButtonLabels, L"", ""},  // relay_output2
    {SetSystemSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), hotMicLabels, L"", ""},            // hot_mic
};

// Both relay records have five options here against four on M638A, and no label table. The count
// stands beside a bare pointer, so it has to follow the length of m632aRelayOutputValues by hand.
const SettingRecord m632aSystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, valueRange<0, 2>.data(), nullptr, L"", ""},        // operating_mode
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},    // light_intensity
    {SetSystemSettingsId, 52, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, m632aRelayOutputValues, nullptr, L"", ""},        // relay_output1
    {SetSystemSettingsId, 53, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, m632aRelayOutputValues, nullptr, L"", ""},        // relay_output2
    {SetSystemSettingsId, 11, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, valueRange<0, 3>.data(), hotMicLabels, L"", ""},  // hot_mic
};

// Two things set this table apart from the other two: operating_mode offers 0 to 4 instead of 0 to
// 2, and there is no hot_mic record.
const SettingRecord m635aSystemTable[] = {
    {SetSystemSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), nullptr, L"", ""},      // operating_mode
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, valueRange<1, 0, -1>.data(), nullptr, L"", ""},  // light_intensity
    {SetSystemSettingsId, 52, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, m635aRelayOutputValues, nullptr, L"", ""},      // relay_output1
    {SetSystemSettingsId, 53, 0x1, 0, 0, -1, -1, -1, 0, L"", 6, m635aRelayOutputValues, nullptr, L"", ""},      // relay_output2
};

// The main button offers 0, 1, 2, 3 and 9 and starts at 0; the talkback button has no 0 and starts
// at 1.
const SettingRecord m638aButtonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Main", ""},              // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"Talkback", ""},  // talkback1
};

// M632A holds the first three records, M635A all four.
const SettingRecord m635aButtonTable[] = {
    {SetButtonSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, mainButtonValues, nullptr, L"Main", ""},     // main
    {SetButtonSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback1
    {SetButtonSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback2
    {SetButtonSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 1, L"", 3, valueRange<1, 3>.data(), nullptr, L"", ""},  // talkback3
};
// Cuts m635aButtonTable after talkback2, so talkback3 must stay behind the first three records.
constexpr int kM632AButtons = 3;

// Same ids, values and initial values as m632aHeadphoneTable; the difference is the label table of
// sidetone_mode, which is null there.
const SettingRecord m638aHeadphoneTable[] = {
    {SetHeadphoneSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), modeNumberLabels, L"", ""},          // output_mode
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), mainTalkbackButtonLabels, L"", ""},  // sidetone_mode
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},                                // gain
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},                        // minimum_gain
};

// M632A and M635A.
const SettingRecord m632aHeadphoneTable[] = {
    {SetHeadphoneSettingsId, 17, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, valueRange<0, 4>.data(), modeNumberLabels, L"", ""},  // output_mode
    {SetHeadphoneSettingsId, 18, 0x1, 0, 0, -1, -1, -1, 3, L"", 4, valueRange<0, 3>.data(), nullptr, L"", ""},           // sidetone_mode
    {SetHeadphoneSettingsId, 16, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, gainValues, nullptr, L"", ""},                        // gain
    {SetHeadphoneSettingsId, 19, 0x1, 0, 0, -1, -1, -1, 40, L"", 2, minimumGainValues, nullptr, L"", ""},                // minimum_gain
};
// clang-format on

}  // namespace

M63XA::M63XA(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    // Set in the family constructor, so it holds for each member before its own lists are built.
    // The legacyMicPre flag that M61X and M63X set is left alone here.
    useSetAll = true;
    // The table is defined with the M63X family. An edit to gain range or power options there
    // changes these devices too.
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m63xMicPreTable});
}

int M63XA::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::uint32_t M63XA::getOptions() const {
    // The value is the sum of 0x800, 0x100, 0x10 and 0x8. Because it is a constant, a member that
    // set a bit in the options field, as M618 does, would not change what this method returns.
    return 0x918;
}
int M63XA::getPhantomPowerValue() const {
    return 48;
}

M638A::M638A(DeviceIdentity identity) : M63XA(std::move(identity)) {
    // The records of a table carry the message id of the list class they are loaded into, so table
    // and class must be changed together.
    systemList = makeList<HBSystemSettings>(m638aSystemTable);
    buttonList = makeList<HBButtonSettings>(m638aButtonTable);
    headphoneList = makeList<HBHeadphoneSettings>(m638aHeadphoneTable);
}
std::wstring M638A::getProductPage() const {
    return productPageFor(L"m638a/");
}

M632A::M632A(DeviceIdentity identity) : M63XA(std::move(identity)) {
    systemList = makeList<HBSystemSettings>(m632aSystemTable);
    // Main, talkback1 and talkback2 are shared with M635A; an edit to one of them affects both
    // models.
    buttonList = makeList<HBButtonSettings>(RecordTable(m635aButtonTable).first(kM632AButtons));
    headphoneList = makeList<HBHeadphoneSettings>(m632aHeadphoneTable);
}
std::wstring M632A::getProductPage() const {
    return productPageFor(L"m632a/");
}

M635A::M635A(DeviceIdentity identity) : M63XA(std::move(identity)) {
    systemList = makeList<HBSystemSettings>(m635aSystemTable);
    buttonList = makeList<HBButtonSettings>(m635aButtonTable);
    // Uses the M632A table, so the two models have the same headphone settings.
    headphoneList = makeList<HBHeadphoneSettings>(m632aHeadphoneTable);
}
std::wstring M635A::getProductPage() const {
    return productPageFor(L"m635a/");
}

DevicePtr makeM638A(DeviceIdentity identity) {
    // The identity is moved on to the constructors and must not be read here afterwards.
    return makeModel<M638A>(std::move(identity));
}
DevicePtr makeM632A(DeviceIdentity identity) {
    return makeModel<M632A>(std::move(identity));
}
DevicePtr makeM635A(DeviceIdentity identity) {
    return makeModel<M635A>(std::move(identity));
}

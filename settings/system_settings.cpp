/*
 * Gives the system settings, ids 0 to 77, their keys, names and option texts, and turns texts back
 * into values. A row of systemRows describes an id by a text rule, a parse rule and a label table.
 * Five ids with time, dBu or negative attenuation texts are formatted by ownValueText instead, and
 * light intensity changes to a second row when its record has two options. For output the base
 * class is asked first, then the own formats, then the row; parsing follows a similar order,
 * starting with the record's labels. The tables are constant, and current values stay in the base
 * class's records.
 */
#include "settings/system_settings.h"

#include <iterator>

#include "settings/number_format.h"
#include "settings/setting_text_rules.h"
#include "settings/value_text.h"

namespace {

// Label tables, entry k the text of option value k.
// clang-format off
constexpr const wchar_t* operatingModeLabels[] = {L"On-Air", L"Production", L"Production with Dim", L"Production with Tone", L"Production with Dim and Tone"};
constexpr const wchar_t* micKillLabels[] = {L"Off", L"Device ID", L"Global Kill Command", L"Device ID / Global Kill Command"};
// The order is the value numbering and is not sorted: Talkback 3 is 4 but Talkback 4 is 6, and
// Channel 8 is 18 but Channel 9 is 23. Regrouping the entries would change what stored values
// mean.
constexpr const wchar_t* remoteControlLabels[] = {
    L"Off", L"Main Button", L"Talkback 1 Button", L"Talkback 2 Button", L"Talkback 3 Button", L"Main Out Tally",
    L"Talkback 4 Button", L"Talkback 5 Button", L"Talkback 6 Button", L"Talkback 7 Button", L"Talkback 8 Button",
    L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4", L"Channel 5", L"Channel 6", L"Channel 7", L"Channel 8",
    L"Aux 1", L"Aux 2", L"Aux 3", L"Aux 4",
    L"Channel 9", L"Channel 10", L"Channel 11", L"Channel 12", L"Channel 13", L"Channel 14", L"Channel 15", L"Channel 16",
};
// Used through twoLevelLightRow for light intensity. Values 0 and 1 are the ones
// lightIntensityLabels calls "Standard - Low" and "Standard - High".
constexpr const wchar_t* twoLevelLabels[] = {L"Low", L"High"};
// Related modes are not adjacent: "Off when Inactive" is value 2 for Standard - High but 7 for
// Standard - Low. A new mode belongs at the end, where it leaves the existing values alone.
constexpr const wchar_t* lightIntensityLabels[] = {
    L"Standard - Low", L"Standard - High", L"Standard - High - Off when Inactive",
    L"Reverse - Low", L"Reverse - High", L"Reverse - High - Off when Inactive", L"Reverse - Low - Off when Inactive",
    L"Standard - Low - Off when Inactive", L"Standard - Low - Red when Inactive", L"Standard - High - Red when Inactive",
    L"High - Green Low when Inactive",
};
constexpr const wchar_t* compressorPositionLabels[] = {L"Pre-Compressor", L"Post-Compressor"};
constexpr const wchar_t* speakerSourceLabels[] = {L"Off", L"Monitor A", L"Monitor B"};
constexpr const wchar_t* signalPresenceLabels[] = {L"Off", L"On", L"Main Inputs", L"Talkback Inputs", L"All Inputs"};
constexpr const wchar_t* hotMicLabels[] = {L"Off", L"Hot Mic", L"Tally Tone", L"Hot Mic with Tally Tone", L"Follows Interpret 1 Button", L"Follows Interpret 2 Button", L"Any Talkback Active"};
constexpr const wchar_t* callIndicationLabels[] = {L"Off", L"Solid", L"Continuous", L"Slow Flash", L"Flash", L"Fast Flash", L"Slow Pulse", L"Pulse", L"Fast Pulse", L"Flash then Solid"};
constexpr const wchar_t* vuDisplayLabels[] = {L"Off", L"Always On", L"On when Main Active"};
constexpr const wchar_t* sidetoneModeLabels[] = {L"Off", L"Main Button", L"Talkback Buttons", L"Main and Talkback Buttons"};
constexpr const wchar_t* analogMicOutputLabels[] = {L"Off", L"Switched", L"Always On"};
// The last two groups cover the same Dante channels four values apart: Dante Rx Ch 2 is 11 and its
// VOX variant is 15.
constexpr const wchar_t* tallySourceLabels[] = {
    L"None", L"Main Output Active", L"GPI 1", L"GPI 2", L"GPI 3", L"GPI 4",
    L"Tone Ch 1", L"Tone Ch 2", L"Tone Ch 3", L"Tone Ch 4",
    L"Dante Rx Ch 1", L"Dante Rx Ch 2", L"Dante Rx Ch 3", L"Dante Rx Ch 4",
    L"VOX - Dante Rx Ch 1", L"VOX - Dante Rx Ch 2", L"VOX - Dante Rx Ch 3", L"VOX - Dante Rx Ch 4",
};
// Here the value equals the GPI number, whereas in tallySourceLabels GPI 1 is value 2, so the
// tables cannot stand in for each other.
constexpr const wchar_t* gpiChoiceLabels[] = {L"None", L"GPI 1", L"GPI 2", L"GPI 3", L"GPI 4"};
constexpr const wchar_t* tallyOutputModeLabels[] = {L"Independent", L"Differential - Active High", L"Differential - Active Low"};
constexpr const wchar_t* backlightLabels[] = {L"Red when Off / Green when On", L"Green when Off / Red when On", L"Unlit when Off / Green when On", L"Unlit when Off / Red when On"};
// The value splits into two choices: the low bit selects the counter-clockwise limit (0 full mute,
// 1 -40 dB minimum), and the next bit disables tap to mute. Value 3 therefore means both -40 dB
// and no tap.
constexpr const wchar_t* encoderActionLabels[] = {L"Tap to Mute, CCW Full Mute", L"Tap to Mute, CCW -40 dB Minimum", L"Tap to Mute Disabled, CCW Full Mute", L"Tap to Mute Disabled, CCW -40 dB Minimum"};
// Talkback n is value n + 1 throughout, so Talkback 4 is 5 here, while remoteControlLabels has it
// at 6.
constexpr const wchar_t* relayOutputLabels[] = {
    L"Off", L"Main Button",
    L"Talkback 1 Button", L"Talkback 2 Button", L"Talkback 3 Button", L"Talkback 4 Button",
    L"Talkback 5 Button", L"Talkback 6 Button", L"Talkback 7 Button", L"Talkback 8 Button",
    L"Main and Talkback Buttons",
};
constexpr const wchar_t* underglowColorLabels[] = {L"Blue", L"Red"};
constexpr const wchar_t* gpoTypeLabels[] = {L"Off", L"Logic (Sinks to Common)", L"Voltage Source (+12 Vdc)", L"Voltage Source (+3.3 Vdc)"};
constexpr const wchar_t* gpiModeLabels[] = {L"Off", L"Input", L"GPI 1 Status Output", L"GPI 2 Status Output"};
constexpr const wchar_t* gpoConfigLabels[] = {L"Off / On", L"Off / Color 1 / Color 2"};
// These texts are also what the parser matches against, so a change of spelling changes which
// texts are understood, not just what is displayed.
constexpr const wchar_t* gpoStateLabels[] = {L"Off", L"Color1", L"Color2"};
// The text of the time value 0 (a time setting switched off).
constexpr const wchar_t* timeOffLabels[] = {L"Off"};
// clang-format on

static_assert(std::size(remoteControlLabels) == 31);
// The sizes are pinned because an entry's place is its value: 31 labels serve values 0 to 30. The
// assertions catch a lost or added label but not two that were swapped.
static_assert(std::size(lightIntensityLabels) == 11);
static_assert(std::size(tallySourceLabels) == 18);
static_assert(std::size(relayOutputLabels) == 11);

// The ids whose option texts or parse rules no row kind gives; the class handles them itself.
enum SystemSettingId : int {
    LightIntensity = 4,       // two-level labels on a record with exactly 2 options
    SlowDown = 39,            // time text
    // The two levels are special for output alone. Their rows carry ParseRule::Integer, so
    // tryParseText needs no case for them.
    LineInputLevel = 50,      // level in dBu
    LineOutputLevel = 51,     // level in dBu
    // Handled here in both directions, as are the two time settings, because their rows have
    // neither a text rule nor a parse rule.
    EncoderAttenuation = 57,  // attenuation shown negative
    IfbVoxMinTime = 61,       // time text
};

constexpr OptionTextRule Labels = OptionTextRule::Labels;
// Stands in the rows of the five ids with a number text of their own and in that of the meter rate
// (19). The meter rate has no format here either, so its text can come from the base class alone.
constexpr OptionTextRule NoText = OptionTextRule::None;

// One row per id 0 to 77. Ids 45 to 48 are never written to files: they have no key.
// clang-format off
constexpr SettingTextRow systemRows[] = {
    {0, L"operating_mode", L"Operating Mode", Labels, ParseRule::Labels, operatingModeLabels},
    {1, L"mic_kill", L"Mic Kill", Labels, ParseRule::Labels, micKillLabels},
    {2, L"remote_control1", L"Remote Control 1", Labels, ParseRule::Labels, remoteControlLabels},
    {3, L"remote_control2", L"Remote Control 2", Labels, ParseRule::Labels, remoteControlLabels},
    {4, L"light_intensity", L"Light Intensity", Labels, ParseRule::Labels, lightIntensityLabels},
    {5, L"main_output_source", L"Main Output Source", Labels, ParseRule::Labels, compressorPositionLabels},
    {6, L"speaker_source", L"Speaker Source", Labels, ParseRule::Labels, speakerSourceLabels},
    {7, L"speaker_attenuation", L"Speaker Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {8, L"underglow", L"Underglow", Labels, ParseRule::Labels, offLowMediumHighLabels},
    {9, L"level_control_display", L"Level Control Display", Labels, ParseRule::Labels, offOnLabels},
    {10, L"signal_presence_display", L"Signal Presence Display", Labels, ParseRule::Labels, signalPresenceLabels},
    {11, L"hot_mic", L"Hot Mic", Labels, ParseRule::Labels, hotMicLabels},
    {12, L"call_indication", L"Call Indication", Labels, ParseRule::Labels, callIndicationLabels},
    {13, L"vu_display", L"VU Display", Labels, ParseRule::Labels, vuDisplayLabels},
    {14, L"sidetone_mode", L"Sidetone Mode", Labels, ParseRule::Labels, sidetoneModeLabels},
    {15, L"analog_mic_output", L"Analog Mic Output", Labels, ParseRule::Labels, analogMicOutputLabels},
    {16, L"remote_control3", L"Remote Control 3", Labels, ParseRule::Labels, remoteControlLabels},
    {17, L"remote_control4", L"Remote Control 4", Labels, ParseRule::Labels, remoteControlLabels},
    {18, L"meter_enable", L"Meter Enable", Labels, ParseRule::Labels, offOnLabels},
    {19, L"meter_rate", L"Meter Rate", NoText, ParseRule::None, {}},
    {20, L"sidetone_route", L"Sidetone Route", Labels, ParseRule::Labels, leftRightBothLabels},
    {21, L"tally_source1", L"Tally Source 1", Labels, ParseRule::Labels, tallySourceLabels},
    {22, L"tally_source2", L"Tally Source 2", Labels, ParseRule::Labels, tallySourceLabels},
    {23, L"tally_source3", L"Tally Source 3", Labels, ParseRule::Labels, tallySourceLabels},
    {24, L"tally_source4", L"Tally Source 4", Labels, ParseRule::Labels, tallySourceLabels},
    {25, L"tally_override1", L"Tally Override 1", Labels, ParseRule::Labels, offOnLabels},
    {26, L"tally_override2", L"Tally Override 2", Labels, ParseRule::Labels, offOnLabels},
    {27, L"tally_override3", L"Tally Override 3", Labels, ParseRule::Labels, offOnLabels},
    {28, L"tally_override4", L"Tally Override 4", Labels, ParseRule::Labels, offOnLabels},
    {29, L"button_tb_ctrl1", L"Button TB Ctrl 1", Labels, ParseRule::Labels, gpiChoiceLabels},
    {30, L"button_tb_ctrl2", L"Button TB Ctrl 2", Labels, ParseRule::Labels, gpiChoiceLabels},
    {31, L"tally_out_mode", L"Tally Out Mode", Labels, ParseRule::Labels, tallyOutputModeLabels},
    {32, L"allow_file_update", L"Allow File Update", Labels, ParseRule::Labels, noYesLabels},
    {33, L"backlight_action_mode", L"Backlight Action Mode", Labels, ParseRule::Labels, backlightLabels},
    {34, L"file1_gain", L"File 1 Gain", OptionTextRule::Decibel, ParseRule::Integer, {}},
    {35, L"file2_gain", L"File 2 Gain", OptionTextRule::Decibel, ParseRule::Integer, {}},
    {36, L"talkback1_enable", L"Talkback 1 Enable", Labels, ParseRule::Labels, offOnLabels},
    {37, L"talkback2_enable", L"Talkback 2 Enable", Labels, ParseRule::Labels, offOnLabels},
    {38, L"talkback3_enable", L"Talkback 3 Enable", Labels, ParseRule::Labels, offOnLabels},
    {39, L"slow_down", L"Slow Down", NoText, ParseRule::None, {}},
    {40, L"call_enable", L"Call Enable", Labels, ParseRule::Labels, offOnLabels},
    {41, L"party_detect_line1", L"Party Detect Line 1", Labels, ParseRule::Labels, offOnLabels},
    {42, L"party_detect_line2", L"Party Detect Line 2", Labels, ParseRule::Labels, offOnLabels},
    {43, L"local_power_line1", L"Local Power Line 1", Labels, ParseRule::Labels, offOnLabels},
    {44, L"local_power_line2", L"Local Power Line 2", Labels, ParseRule::Labels, offOnLabels},
    {45, nullptr, L"Auto NULL Enable Ch 1", Labels, ParseRule::Labels, offOnLabels},
    {46, nullptr, L"Auto NULL Enable Ch 2", Labels, ParseRule::Labels, offOnLabels},
    {47, nullptr, L"Auto NULL Enable Ch 3", Labels, ParseRule::Labels, offOnLabels},
    {48, nullptr, L"Auto NULL Enable Ch 4", Labels, ParseRule::Labels, offOnLabels},
    {49, L"main_encoder_action", L"Main Encoder Action", Labels, ParseRule::Labels, encoderActionLabels},
    {50, L"line_input_level", L"Line Input Level", NoText, ParseRule::Integer, {}},
    {51, L"line_output_level", L"Line Output Level", NoText, ParseRule::Integer, {}},
    {52, L"relay_output1", L"Relay Output 1", Labels, ParseRule::Labels, relayOutputLabels},
    {53, L"relay_output2", L"Relay Output 2", Labels, ParseRule::Labels, relayOutputLabels},
    {54, L"relay_output3", L"Relay Output 3", Labels, ParseRule::Labels, relayOutputLabels},
    {55, L"relay_output4", L"Relay Output 4", Labels, ParseRule::Labels, relayOutputLabels},
    {56, L"venue_meter_enable", L"Venue Meter Enable", Labels, ParseRule::Labels, offOnLabels},
    {57, L"encoder_attenuation", L"Encoder Attenuation", NoText, ParseRule::None, {}},
    {58, L"encoder_action2", L"Encoder Action 2", Labels, ParseRule::Labels, encoderActionLabels},
    {59, L"speaker_dim_aux_in_d", L"Speaker Dim Aux In D", Labels, ParseRule::Labels, offOnLabels},
    {60, L"underglow_color", L"Underglow Color", Labels, ParseRule::Labels, underglowColorLabels},
    {61, L"ifb_vox_min_time", L"IFB Vox Min Time", NoText, ParseRule::None, {}},
    {62, L"tally_gpo_type1", L"Tally GPO Type 1", Labels, ParseRule::Labels, gpoTypeLabels},
    {63, L"tally_gpo_type2", L"Tally GPO Type 2", Labels, ParseRule::Labels, gpoTypeLabels},
    {64, L"tally_gpo_type3", L"Tally GPO Type 3", Labels, ParseRule::Labels, gpoTypeLabels},
    {65, L"tally_gpo_type4", L"Tally GPO Type 4", Labels, ParseRule::Labels, gpoTypeLabels},
    {66, L"tally_gpi_mode1", L"Tally GPI Mode 1", Labels, ParseRule::Labels, gpiModeLabels},
    {67, L"tally_gpi_mode2", L"Tally GPI Mode 2", Labels, ParseRule::Labels, gpiModeLabels},
    {68, L"gpo_config1", L"GPO Config 1", Labels, ParseRule::Labels, gpoConfigLabels},
    {69, L"gpo_config2", L"GPO Config 2", Labels, ParseRule::Labels, gpoConfigLabels},
    {70, L"gpo_config3", L"GPO Config 3", Labels, ParseRule::Labels, gpoConfigLabels},
    {71, L"gpo_config4", L"GPO Config 4", Labels, ParseRule::Labels, gpoConfigLabels},
    {72, L"gpo_state1", L"GPO State 1", Labels, ParseRule::Labels, gpoStateLabels},
    {73, L"gpo_state2", L"GPO State 2", Labels, ParseRule::Labels, gpoStateLabels},
    {74, L"gpo_state3", L"GPO State 3", Labels, ParseRule::Labels, gpoStateLabels},
    {75, L"gpo_state4", L"GPO State 4", Labels, ParseRule::Labels, gpoStateLabels},
    {76, L"activate_main", L"Activate Main", Labels, ParseRule::Labels, offOnLabels},
    {77, L"aux_power_enable", L"Aux Power Enable", Labels, ParseRule::Labels, offOnLabels},
};
// Light intensity on a record with exactly two options.
constexpr SettingTextRow twoLevelLightRow =
    {4, L"light_intensity", L"Light Intensity", Labels, ParseRule::Labels, twoLevelLabels};
// clang-format on

static_assert(std::size(systemRows) == 78);

// The row that applies to an id of this list: light intensity with exactly two options takes
// the two-level labels; otherwise (also when the list does not hold the id) the id's own row.
const SettingTextRow* systemTextRow(const HBSettingsList& list, int id) {
    // The option count tells the two forms of this setting apart: value 1 reads "High" on a record
    // with two options and "Standard - High" otherwise. Output and parsing both call this
    // function, so they agree on the labels.
    if (id == LightIntensity && list.getOptionCount(id) == 2) return &twoLevelLightRow;
    return findTextRow(systemRows, id);
}

// "Off" for 0, "1 second", "<n> seconds" for any other value.
std::wstring formatTimeText(int value) {
    // Zero has to be taken out first, or it would read "0 seconds" instead of the word that
    // parseTimeText recognizes.
    if (value == 0) return timeOffLabels[0];
    // The number leads the text so that parseLeadingInt can read it back: 5 becomes "5 seconds"
    // and returns as 5.
    return formatPrintf(L"%d %s", {value, value == 1 ? L"second" : L"seconds"});
}

// "Off" in any letter case 0, otherwise the leading integer.
int parseTimeText(std::string_view text) {
    // The test asks whether a label matched, not which one. A match yields an optional holding
    // position 0, which still counts as true, so "Off" gives 0 and other texts go to the integer
    // reader.
    return lookupLabel(text, timeOffLabels) ? 0 : parseLeadingInt(text);
}

// "+4 dBu" above 0, "0 dBu", "-10 dBu".
std::wstring formatDbuLevel(int value) {
    // The plus sign is part of the format for positive values; a plain %+d would print zero as "+0
    // dBu". Both formats take the same two arguments in the same order.
    return formatPrintf(value > 0 ? L"+%d %s" : L"%d %s", {value, L"dBu"});
}

// Whether an id's option text is a number text of its own (time, dBu level, negative
// attenuation) rather than a row rule.
bool hasOwnValueText(int id) {
    // Must be kept in step with ownValueText: an id added here without a case there falls into its
    // default branch and is shown as a dBu level.
    return id == SlowDown || id == IfbVoxMinTime || id == LineInputLevel || id == LineOutputLevel ||
           id == EncoderAttenuation;
}

// The text of a value of an id for which hasOwnValueText holds.
std::wstring ownValueText(int id, int value) {
    switch (id) {
        case SlowDown:
        case IfbVoxMinTime:
            return formatTimeText(value);
        // The flag selects the negative form and must match the one tryParseText hands to
        // parseAttenuation, or a displayed text would not read back to the same value.
        case EncoderAttenuation:
            return formatAttenuation(value, true);
        // Meant for the line input and output levels. It does not check the id, so callers have to
        // ask hasOwnValueText first.
        default:
            return formatDbuLevel(value);
    }
}

}  // namespace

// A free value has option position 0, so its current value is shown by asking getOptionText for
// index 0.
std::wstring HBSystemSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

// Three sources are tried in order of precedence: what the record itself provides, the number
// formats above, and finally the row of the id.
std::wstring HBSystemSettings::getOptionText(int id, int index) const {
    // The class name in the call is essential: a plain getOptionText would dispatch to this
    // override again and recurse without end. The base gives the record's own labels, scaled texts
    // and stored texts.
    std::wstring text = HBSettingsList::getOptionText(id, index);
    // The rows are found by id alone, so without the hasSetting test an id this list does not hold
    // could still be given a text.
    if (!text.empty() || !hasSetting(id)) return text;
    if (hasOwnValueText(id)) {
        // The format needs a value, not a position. With option values 0, 5 and 10, index 1 yields
        // 5 and thus "5 seconds"; a free value yields its current value.
        const std::optional<int> value = getOptionValueForText(id, index);
        // None means that the position lies outside the options, and the result is then an empty
        // text.
        return value ? ownValueText(id, *value) : std::wstring();
    }
    // Reached by ids without a number format. systemTextRow is used rather than a direct table
    // lookup so that light intensity gets the labels that fit its option count.
    return optionTextByRule(*this, id, index, systemTextRow(*this, id));
}

// Unlike getOptionText, this does not ask whether the list holds the id: a text is interpreted
// from the id's rule even when there is no such record.
std::optional<int> HBSystemSettings::tryParseText(int id, std::string_view text) const {
    // Labels on the record come first here as they do for output, so a text shown from them is
    // looked up among the same labels.
    if (hasOptionLabels(id)) return HBSettingsList::tryParseText(id, text);
    switch (id) {
        case SlowDown:
        case IfbVoxMinTime:
            // parseTimeText returns a plain int, so the time settings produce a value for whatever
            // text is given and do not report "no match".
            return parseTimeText(text);
        case EncoderAttenuation:
            return parseAttenuation(text, true);
        default:
            // The dBu levels arrive here too and are read by their rows' integer rule. Light
            // intensity accepts "High" as 1 when the record has two options, since the row is
            // chosen by option count.
            return parseTextByRule(text, systemTextRow(*this, id));
    }
}

std::wstring HBSystemSettings::getTypeName() const {
    return L"system";
}

// Reads systemRows directly, without systemTextRow. That works for light intensity because
// twoLevelLightRow repeats the key and name of row 4; a change to either must be made in both
// rows.
std::wstring HBSystemSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, systemRows, id);
}

// Needs the id alone, not the list. Ids 45 to 48 have a name here although they have no key, so
// they can still be named in windows and traces.
std::wstring HBSystemSettings::getSettingName(int id) const {
    return settingNameByRow(systemRows, id);
}

/*
 * Gives the settings of an input channel their texts, keys, names and parsing. The label tables
 * translate option values, and the row table assigns each setting id its key, its name, a rule for
 * showing and a rule for reading. The methods hold no logic of their own: they pass the rows to
 * the shared helpers, so a setting's behaviour is changed in its row or label table. The show and
 * read rules are chosen separately and need not match.
 */
#include "settings/channel_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// Label tables, entry k is the text of option value k.
// clang-format off
constexpr const wchar_t* monitorRoutingLabels[] = {L"Off", L"Monitor A", L"Monitor B", L"Monitor A and B"};
// The order follows the values, not the subject: "Talk with Quindar Tones" is 10, between the
// preamble entries 9 and 11, and the two "Don't Unlatch" forms are 16 and 17, far from their
// counterparts 5 and 6. Sorting the table would give existing values other meanings.
constexpr const wchar_t* channelFunctionLabels[] = {
    L"Talk",
    L"Talk with 18 kHz Tone",
    L"IFB",
    L"Disabled",
    L"Call",
    L"All IFB - Unlatch Muted Channels",
    L"All Talk - Unlatch Muted Channels",
    L"18 kHz Tone",
    L"20 kHz Tone",
    L"Preamble Audio Only - Play Once - Interruptible",
    L"Talk with Quindar Tones",
    L"Preamble Audio Only - Play Once - Complete",
    L"Preamble Audio Only - Play Continuous - Interruptible",
    L"Preamble Audio Only - Play Continuous - Complete",
    L"Preamble Audio - Play Once - Then Mic Audio",
    L"Preamble Audio - Play Once - Mix with Mic Audio",
    L"All IFB - Don't Unlatch Muted Channels",
    L"All Talk - Don't Unlatch Muted Channels",
};
// Value 3 is not a stronger form of 2: it pairs the visual signal with a disabled button and names
// no audible one.
constexpr const wchar_t* callIndicationLabels[] = {L"Off", L"Visual Only", L"Visual and Audible", L"Visual and Button Disabled"};
// Values 2 and 3 are opposites on the main output, while 4 and 5 both depend on talkback and
// differ in whether the mute is unlatched.
constexpr const wchar_t* listenModeLabels[] = {L"Mute", L"Always", L"Main Out Active", L"Main Out Inactive", L"Talkback Active", L"Talkback Active Unlatches Mute"};
constexpr const wchar_t* mainOutControlLabels[] = {L"None", L"Mutes"};
constexpr const wchar_t* toneDetectLabels[] = {L"None", L"Call Light", L"IFB (Dims Main Phones Audio)"};
// Decides how file audio is combined with the button function; which file is meant is a separate
// choice, made by setting 10 from the next table.
constexpr const wchar_t* fileAudioActionLabels[] = {L"None", L"Exclusive", L"Mix with Button Function"};
constexpr const wchar_t* fileAudioSourceLabels[] = {L"Off", L"File 1", L"File 2"};
// Each label describes a whole combination of states, so values cannot be combined like flags:
// value 6 already covers both the inactive and the active case.
constexpr const wchar_t* testSignalLabels[] = {
    L"None",
    L"16 kHz when Preamble or Mic Active",
    L"18 kHz when Preamble or Mic Active",
    L"18 kHz when Receive Channel Active",
    L"20 kHz when Preamble or Mic Active",
    L"20 kHz when Receiver Channel Active, None when Preamble or Mic Active",
    L"20 kHz when Inactive, 18 kHz when Preamble or Mic Active",
    L"16 kHz when Receiver Channel Inactive,  20 kHz when Receiver Channel Active, 18 kHz when Preamble or Mic Active",
};
// "None" takes value 0, so a channel's value equals its number: "Ch 5" is 5 and "Ch 16" is 16.
// "Channel X" follows at 17 and the auxiliary inputs at 18 to 21, so an entry inserted before them
// would break both patterns.
constexpr const wchar_t* programSourceLabels[] = {
    L"None",
    L"Ch 1", L"Ch 2", L"Ch 3", L"Ch 4", L"Ch 5", L"Ch 6", L"Ch 7", L"Ch 8",
    L"Ch 9", L"Ch 10", L"Ch 11", L"Ch 12", L"Ch 13", L"Ch 14", L"Ch 15", L"Ch 16",
    L"Channel X",
    L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D",
};
// As "None" is 0, the value is the input's number, 1 to 8.
constexpr const wchar_t* remoteInputLabels[] = {L"None", L"Remote In 1", L"Remote In 2", L"Remote In 3", L"Remote In 4", L"Remote In 5", L"Remote In 6", L"Remote In 7", L"Remote In 8"};
// Shared by settings 14 and 23, sources A and B, so a change here affects both.
constexpr const wchar_t* feedthroughSourceLabels[] = {L"None", L"Floor", L"Relay", L"Aux 1", L"Aux 2"};
constexpr const wchar_t* statusMessageLabels[] = {L"Normal", L"Play Message 1", L"Play Message 2"};
constexpr const wchar_t* dimMethodLabels[] = {L"Follows Button", L"Follows Button then VOX"};

// Setting 0 shows and reads only the labels its record carries.
constexpr SettingTextRow channelRows[] = {
    {0, L"main_button", L"Main Button", OptionTextRule::None, ParseRule::None, {}},
    {1, L"headphone_routing", L"Headphone Routing", OptionTextRule::Labels, ParseRule::Labels, offLeftRightDualLabels},
    {2, L"monitor_routing", L"Monitor Routing", OptionTextRule::Labels, ParseRule::Labels, monitorRoutingLabels},
    {3, L"channel_function", L"Channel Function", OptionTextRule::Labels, ParseRule::Labels, channelFunctionLabels},
    {4, L"ifb_attenuation", L"IFB Attenuation", OptionTextRule::Attenuation, ParseRule::Attenuation, {}},
    {5, L"call_indication", L"Call Indication", OptionTextRule::Labels, ParseRule::Labels, callIndicationLabels},
    {6, L"listen_mode", L"Listen Mode", OptionTextRule::Labels, ParseRule::Labels, listenModeLabels},
    {7, L"main_out_control", L"Main Out Control", OptionTextRule::Labels, ParseRule::Labels, mainOutControlLabels},
    {8, L"tone_detect_function", L"Tone Detect Function", OptionTextRule::Labels, ParseRule::Labels, toneDetectLabels},
    {9, L"file_audio_action", L"File Audio Action", OptionTextRule::Labels, ParseRule::Labels, fileAudioActionLabels},
    {10, L"file_audio_source", L"File Audio Source", OptionTextRule::Labels, ParseRule::Labels, fileAudioSourceLabels},
    {11, L"test_signal", L"Test Signal", OptionTextRule::Labels, ParseRule::Labels, testSignalLabels},
    {12, L"program_source", L"Program Source", OptionTextRule::Labels, ParseRule::Labels, programSourceLabels},
    {13, L"remote_in", L"Remote In", OptionTextRule::Labels, ParseRule::Labels, remoteInputLabels},
    {14, L"feedthrough_srcA", L"Feedthrough SRC A", OptionTextRule::Labels, ParseRule::Labels, feedthroughSourceLabels},
    {15, L"encoder_action", L"Encoder Action", OptionTextRule::Labels, ParseRule::Labels, disabledEnabledLabels},
    {16, L"status_msg", L"Status MSG", OptionTextRule::Labels, ParseRule::Labels, statusMessageLabels},
    {17, L"level_gain", L"Level Gain", OptionTextRule::SignedDecibel, ParseRule::Integer, {}},
    {18, L"hp_level_gain", L"Hp Level Gain", OptionTextRule::SignedDecibel, ParseRule::Integer, {}},
    {19, L"hp_level_steps", L"Hp Level Steps", OptionTextRule::Integer, ParseRule::Integer, {}},
    {20, L"line_out1_routing", L"Line Out 1 Routing", OptionTextRule::Labels, ParseRule::Labels, offLeftRightDualLabels},
    {21, L"line_out1_level_gain", L"Line Out 1 Level Gain", OptionTextRule::SignedDecibel, ParseRule::Integer, {}},
    {22, L"line_out1_level_steps", L"Line Out 1 Level Steps", OptionTextRule::Integer, ParseRule::Integer, {}},
    {23, L"feedthrough_srcB", L"Feedthrough SRC B", OptionTextRule::Labels, ParseRule::Labels, feedthroughSourceLabels},
    {24, L"dim_active_method", L"Dim Active Method", OptionTextRule::Labels, ParseRule::Labels, dimMethodLabels},
};
// clang-format on

}  // namespace

// Reads no row itself; the wording of a value is settled in getOptionText, so current and
// selectable texts have one place to be changed.
std::wstring HBChannelSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

// The row's show rule decides the form: setting 3 takes a label, setting 4 an attenuation text,
// setting 17 a signed decibel text and setting 19 a plain integer.
std::wstring HBChannelSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, channelRows);
}

// Uses the row's read rule, which can differ from the show rule: the gains 17, 18 and 21 are shown
// as signed decibels but read by the integer rule. Both rules must be considered when a row
// changes.
std::optional<int> HBChannelSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, channelRows);
}

std::wstring HBChannelSettings::getTypeName() const {
    return L"input_channel";
}

// Keys are unique across the rows, so no attribute is needed to tell two settings apart. The
// spelling is mixed, as in "feedthrough_srcA", and must be kept as it stands wherever keys are
// compared.
std::wstring HBChannelSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, channelRows, id);
}

// Gets no list, unlike the key lookup, so the name depends on the id and the rows alone.
std::wstring HBChannelSettings::getSettingName(int id) const {
    return settingNameByRow(channelRows, id);
}

// The names of the message ids and response codes, as the trace shows them.

#include <array>

#include "comm/hb_msg_packet.h"
#include "comm/vendor_message_ids.h"

namespace {

// clang-format off
constexpr std::array<const char*, kMessageIdCount> kMessageIdNames = {
    "GetVersionId",                 // 0
    "GetChannelInfoId",             // 1
    "SetChannelInfoId",             // 2
    "EnableEventsId",               // 3
    "GetHeadphoneSettingsId",       // 4
    "SetHeadphoneSettingsId",       // 5
    "GetButtonSettingsId",          // 6
    "SetButtonSettingsId",          // 7
    "GetSystemSettingsId",          // 8
    "SetSystemSettingsId",          // 9
    "GetAllDeviceSettingsId",       // 10
    "SetAllDeviceSettingsId",       // 11
    "GetDeviceSpecificSettingsId",  // 12
    "SetDeviceSpecificSettingsId",  // 13
    "LoadFactoryUserDefaultsId",    // 14
    "SaveFactoryUserDefaultsId",    // 15
    "MicKillId",                    // 16
    "GetMicPreBusSettingsId",       // 17
    "SetMicPreBusSettingsId",       // 18
    "GetChannelSettingsId",         // 19
    "SetChannelSettingsId",         // 20
    "GetDeviceInfoId",              // 21
    "SetOutputRemotelyId",          // 22
    "GetOutputRemotelyId",          // 23
    "SetHeadphoneLevelRemotelyId",  // 24
    "GetHeadphoneLevelRemotelyId",  // 25
    "SendVuMeterId",                // 26
    "GetOutputBusSettingsId",       // 27
    "SetOutputBusSettingsId",       // 28
    "GetStatusSettingsId",          // 29
    "SetStatusSettingsId",          // 30
    "SetDeviceInfoId",              // 31
    "GetAudioEngineSettingsId",     // 32
    "SetAudioEngineSettingsId",     // 33
    "SendVenueViewMeterId",         // 34
    "SendTaskMsgCmdId",             // 35
    "SendNotificationId",           // 36
    "GetTedsMicSettingsId",         // 37
    "SetTedsMicSettingsId",         // 38
    "GetTedsMicInfoId",             // 39
    "SetTedsMicInfoId",             // 40
    "DeviceBroadcastId",            // 41
};

// Indexed by response code, so the order is fixed. A table shorter than kResponseCodeCount would
// still compile and leave null pointers at its end, which the trace would then print as strings.
constexpr std::array<const char*, kResponseCodeCount> kResponseCodeNames = {
    "Response Ok",                      // 0
    "Response Bad Frame",               // 1
    "Response Bad CRC-8",               // 2
    "Response Unsupported Command",     // 3
    "Response Invalid Header",          // 4
    "Response Invalid Packet Length",   // 5
    "Response Not A Response Command",  // 6
    "Response Timeout",                 // 7
};
// clang-format on

}  // namespace

// Returns a string literal that lives as long as the program, so callers pass it straight to the
// trace and must not free it.
const char* HBMsgPacket::messageIdName(int messageId) {
    // The decoder traces a block's id before it looks at what the id means, so values outside the
    // table must give text as well: 41 gives "DeviceBroadcastId", 42 gives "Command ID Invalid".
    if (messageId < 0 || messageId >= kMessageIdCount) return "Command ID Invalid";
    return kMessageIdNames[static_cast<std::size_t>(messageId)];
}

// Works like messageIdName, with its own table and fallback text, and the result is likewise never
// null while the table is full.
const char* HBMsgPacket::responseCodeName(int code) {
    // The code is a signed int, so both ends are checked; -1 would otherwise turn into a huge
    // index in the cast below.
    if (code < 0 || code >= kResponseCodeCount) return "Response Code Invalid";
    // Code 7 reads "Response Timeout" also for a message that was abandoned in flight, since its
    // locally made reply carries the same code.
    return kResponseCodeNames[static_cast<std::size_t>(code)];
}

/*
 * Maps a vendor message id to the settings list its payload fills, and sorts list types by the
 * index bytes that open their payloads. MessageDecoder asks for the list of a whole message and of
 * each block in a block sequence, where NoList leaves the block undecoded. An entry alone does not
 * get a message decoded: 32, 33 and 35 have a list, but parse() returns on them, so they are read
 * only as blocks.
 */
#include "comm/message_lists.h"

#include <array>

#include "comm/vendor_message_ids.h"

namespace {

using enum SettingsListType;

// clang-format off
constexpr std::array<SettingsListType, kMessageIdCount> kListOfMessage = {
    NoList,          // 0 GetVersionId
    NoList,          // 1 GetChannelInfoId
    NoList,          // 2 SetChannelInfoId
    NoList,          // 3 EnableEventsId
    Headphone,       // 4 GetHeadphoneSettingsId
    Headphone,       // 5 SetHeadphoneSettingsId
    Buttons,         // 6 GetButtonSettingsId
    Buttons,         // 7 SetButtonSettingsId
    System,          // 8 GetSystemSettingsId
    System,          // 9 SetSystemSettingsId
    NoList,          // 10 GetAllDeviceSettingsId
    NoList,          // 11 SetAllDeviceSettingsId
    DeviceSpecific,  // 12 GetDeviceSpecificSettingsId
    DeviceSpecific,  // 13 SetDeviceSpecificSettingsId
    NoList,          // 14 LoadFactoryUserDefaultsId
    NoList,          // 15 SaveFactoryUserDefaultsId
    NoList,          // 16 MicKillId
    MicPre,          // 17 GetMicPreBusSettingsId
    MicPre,          // 18 SetMicPreBusSettingsId
    InputChannel,    // 19 GetChannelSettingsId
    InputChannel,    // 20 SetChannelSettingsId
    DeviceInfo,      // 21 GetDeviceInfoId
    NoList,          // 22 SetOutputRemotelyId
    NoList,          // 23 GetOutputRemotelyId
    NoList,          // 24 SetHeadphoneLevelRemotelyId
    NoList,          // 25 GetHeadphoneLevelRemotelyId
    NoList,          // 26 SendVuMeterId
    OutputBus,       // 27 GetOutputBusSettingsId
    OutputBus,       // 28 SetOutputBusSettingsId
    Status,          // 29 GetStatusSettingsId
    Status,          // 30 SetStatusSettingsId
    DeviceInfo,      // 31 SetDeviceInfoId
    AudioEngine,     // 32 GetAudioEngineSettingsId
    AudioEngine,     // 33 SetAudioEngineSettingsId
    NoList,          // 34 SendVenueViewMeterId
    Task,            // 35 SendTaskMsgCmdId
    Notification,    // 36 SendNotificationId
    TedsMic,         // 37 GetTedsMicSettingsId
    TedsMic,         // 38 SetTedsMicSettingsId
    TedsInfo,        // 39 GetTedsMicInfoId
    TedsInfo,        // 40 SetTedsMicInfoId
    NoList,          // 41 DeviceBroadcastId
};
// clang-format on

}  // namespace

SettingsListType settingsListForMessage(int messageId) {
    // Block ids come from the received packet, so the range is checked before the id becomes an
    // index: -1 and 42 both give NoList.
    if (messageId < 0 || messageId >= kMessageIdCount) return NoList;
    // The lookup is by position, so the table rows must stay in id order; 28 gives OutputBus.
    return kListOfMessage[static_cast<std::size_t>(messageId)];
}

bool isPerChannelListType(SettingsListType type) {
    // OutputBus counts as per-channel too, so parseSettingsList tests for it first to trace a bus
    // number instead of a channel.
    return type == MicPre || type == InputChannel || type == OutputBus || type == TedsMic ||
           type == TedsInfo;
}

bool isEngineListType(SettingsListType type) {
    // The table yields only AudioEngine, for 32 and 33; the group and channel types matter because
    // the decoder tests the type its payload reader reports.
    return type == AudioEngine || type == EngineGroup || type == EngineChannel;
}

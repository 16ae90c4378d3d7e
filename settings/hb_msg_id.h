#pragma once

// The vendor message ids (0 to 41) that the settings model uses. A setting record carries the
// id of the set-message that takes it to the device; 42 (kNoMessageId) is no vendor message id
// and marks a setting that is never sent.

#include <cstdint>

enum HBMsgId : std::int32_t {
    GetVersionId = 0,
    SetHeadphoneSettingsId = 5,
    SetButtonSettingsId = 7,
    SetSystemSettingsId = 9,
    SetAllDeviceSettingsId = 11,
    SetDeviceSpecificSettingsId = 13,
    MicKillId = 16,
    SetMicPreBusSettingsId = 18,
    SetChannelSettingsId = 20,
    GetDeviceInfoId = 21,
    SendVuMeterId = 26,
    SetOutputBusSettingsId = 28,
    SetStatusSettingsId = 30,
    SetDeviceInfoId = 31,
    SetAudioEngineSettingsId = 33,
    SendVenueViewMeterId = 34,
    SendTaskMsgCmdId = 35,
    SendNotificationId = 36,
    SetTedsMicSettingsId = 38,
    SetTedsMicInfoId = 40,
};

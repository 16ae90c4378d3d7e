#pragma once

// Every vendor message id (0 to 41) and the request kinds above them.
//
// The settings model declares HBMsgId with the ids its setting records carry
// (settings/hb_msg_id.h). The ids only the communication layer uses are added here as constants
// of the same type, so there is one HBMsgId type and every id has exactly one name.

#include <cstdint>

#include "settings/hb_msg_id.h"

inline constexpr HBMsgId GetChannelInfoId = static_cast<HBMsgId>(1);
inline constexpr HBMsgId SetChannelInfoId = static_cast<HBMsgId>(2);
inline constexpr HBMsgId EnableEventsId = static_cast<HBMsgId>(3);
inline constexpr HBMsgId GetHeadphoneSettingsId = static_cast<HBMsgId>(4);
inline constexpr HBMsgId GetButtonSettingsId = static_cast<HBMsgId>(6);
inline constexpr HBMsgId GetSystemSettingsId = static_cast<HBMsgId>(8);
inline constexpr HBMsgId GetAllDeviceSettingsId = static_cast<HBMsgId>(10);
inline constexpr HBMsgId GetDeviceSpecificSettingsId = static_cast<HBMsgId>(12);
inline constexpr HBMsgId LoadFactoryUserDefaultsId = static_cast<HBMsgId>(14);
inline constexpr HBMsgId SaveFactoryUserDefaultsId = static_cast<HBMsgId>(15);
inline constexpr HBMsgId GetMicPreBusSettingsId = static_cast<HBMsgId>(17);
inline constexpr HBMsgId GetChannelSettingsId = static_cast<HBMsgId>(19);
inline constexpr HBMsgId SetOutputRemotelyId = static_cast<HBMsgId>(22);
inline constexpr HBMsgId GetOutputRemotelyId = static_cast<HBMsgId>(23);
inline constexpr HBMsgId SetHeadphoneLevelRemotelyId = static_cast<HBMsgId>(24);
inline constexpr HBMsgId GetHeadphoneLevelRemotelyId = static_cast<HBMsgId>(25);
inline constexpr HBMsgId GetOutputBusSettingsId = static_cast<HBMsgId>(27);
inline constexpr HBMsgId GetStatusSettingsId = static_cast<HBMsgId>(29);
inline constexpr HBMsgId GetAudioEngineSettingsId = static_cast<HBMsgId>(32);
inline constexpr HBMsgId GetTedsMicSettingsId = static_cast<HBMsgId>(37);
inline constexpr HBMsgId GetTedsMicInfoId = static_cast<HBMsgId>(39);
inline constexpr HBMsgId DeviceBroadcastId = static_cast<HBMsgId>(41);

// Number of vendor message ids: 0 to 41 travel in packets; nothing above does.
inline constexpr int kMessageIdCount = 42;

// Request kinds that never travel as a vendor message id: they are sent as ConMon control
// messages under the vendor id "Audinate". 42 is also the message id of a setting that no
// message carries (kNoMessageId).
inline constexpr int IdentifyDeviceId = 42;
inline constexpr int GetDanteVersionsId = 43;
inline constexpr int GetManufacturerInfoId = 44;

// The highest request kind.
inline constexpr int kLastRequestKind = GetManufacturerInfoId;

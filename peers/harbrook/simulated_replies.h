#pragma once

// What a simulated Harbrook device answers: the reply to every vendor message id, built from
// the device's own settings model and, for a message that changes settings, after the change
// has been written into that model; and the packets of its own messages.

#include <cstdint>
#include <string>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "settings/firmware_version.h"
#include "settings/harbrook_device.h"

// Capability bits a device reports as device-information item 5.
inline constexpr std::uint32_t kCapabilityVuMeter = 0x10;
inline constexpr std::uint32_t kCapabilityVuMeterV2 = 0x20;
inline constexpr std::uint32_t kCapabilityVenueViewMeter = 0x400;
inline constexpr std::uint32_t kCapabilityVenueViewMeterV2 = 0x1000;

// The facts a device reports beside its settings lists.
struct SimulatedFacts {
    FirmwareVersion firmware{2, 1, 0};
    std::uint16_t serialNumber = 1234;
    std::uint16_t hardware = 1;
    std::uint32_t capabilities = 0;
    std::uint32_t address = 0xC0A80164;  // 192.168.1.100
};

// The answer to one request.
struct SimulatedAnswer {
    HBMsgPacket reply;
    // The device's own messages that follow the reply: a read of a per-channel list type
    // answers with the first list and sends the others as setting messages of their own.
    std::vector<HBMsgPacket> followUps;
};

// Writes what the request changes into `model` and builds the reply:
// - a request that fails the receive checks: a reply with that check's code;
// - GetVersionId: firmware major and minor; GetChannelInfoId: the channel-info body of the
//   channel asked for; SetChannelInfoId: the change, then the channel-info body;
// - a read of a settings list: the list's settings payload (per-channel types: the first list,
//   the others as follow-ups);
// - a change of one setting (and SendTaskMsgCmdId): the change, then the request's payload;
// - GetAllDeviceSettingsId: the block sequence of every list, the device-information block
//   carrying a device-information body; SetAllDeviceSettingsId: the change, then an empty
//   sequence;
// - GetDeviceInfoId and SetDeviceInfoId (after the change): the device-information body;
// - EnableEventsId, LoadFactoryUserDefaultsId, MicKillId, GetAudioEngineSettingsId: an empty
//   reply;
// - every other id: code 3 "Response Unsupported Command".
SimulatedAnswer answerRequest(HarbrookDevice& model, const SimulatedFacts& facts,
                              const HBMsgPacket& request);

// One VU meter entry of SendVuMeterId.
struct MeterEntry {
    std::uint8_t index = 0;
    std::uint8_t level = 0;
    std::uint8_t peak = 0;
    std::uint8_t flags = 0;  // sent when fourByteEntries
};

// SendVuMeterId with the entries (4 bytes each with capability 0x20, else 3).
HBMsgPacket meterMessage(const std::vector<MeterEntry>& entries, bool fourByteEntries);

// The level readings of one channel in a venue-view meter message: eight levels in dB, 125 ms
// apart, oldest first, and the peak.
struct LevelBlockEntry {
    std::uint8_t channel = 0;
    std::int8_t levels[8] = {};
    std::int8_t peak = 0;
    std::uint8_t flags = 0;  // sent when elevenByteEntries
};

// SendVenueViewMeterId: one channel-data section with the entries (11 bytes each with
// capability 0x1000, else 10).
HBMsgPacket levelBlockMessage(const std::vector<LevelBlockEntry>& entries, bool elevenByteEntries);

// The setting message of one setting of the model (its message id and SettingTlv with the
// model's current value); an empty packet when the model has no such setting.
HBMsgPacket settingMessage(const HarbrookDevice& model, SettingsListType type,
                           const SettingsKey& key, int settingId);

// DeviceBroadcastId: bytes 2 and 3 zero, then the name and a 0 (no name when empty).
HBMsgPacket broadcastMessage(const std::string& name);

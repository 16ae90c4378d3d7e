#pragma once

// The vendor packets a request is sent as, and the table that chooses the message of each
// request kind. Each writer builds the whole packet (start byte, id, payload, CRC) and returns
// false, after a trace line, when the packet could not be built (see HBMsgPacket::finish).

#include <cstdint>
#include <span>

#include "comm/device_request.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_bodies.h"
#include "settings/harbrook_device.h"

// The id alone.
bool writeCommand(HBMsgPacket& packet, int messageId);
// The id and one argument byte.
bool writeCommandByte(HBMsgPacket& packet, int messageId, std::uint8_t argument);
// SetChannelInfoId with the four channel-info bytes {channel, gain, power, filter}.
bool writeSetChannelInfo(HBMsgPacket& packet, std::span<const std::uint8_t> channelInfo);
// The single-setting message of a setting: its message id and its SettingTlv.
bool writeSetting(HBMsgPacket& packet, const SettingRecord& setting);
// The id with a counted block (count byte n, then n bytes). A block shorter than its count
// fails the packet.
bool writeCountedBlock(HBMsgPacket& packet, int messageId, std::span<const std::uint8_t> block);
// SetAllDeviceSettingsId with one block per list of the device.
bool writeAllDeviceSettings(HBMsgPacket& packet, const HarbrookDevice& device);
// SetAllDeviceSettingsId with the blocks of one audio-engine part.
bool writeAudioEngineSettings(HBMsgPacket& packet, const HarbrookDevice& device, int part);

// What a request is sent as.
struct RequestMessage {
    enum class Form {
        Nothing,        // the kind sends nothing
        VendorPacket,   // the packet that was built
        AudinateQuery,  // the query of `query`
        Failed,         // the message could not be built (traced)
    };
    Form form = Form::Nothing;
    int transmissions = 3;  // 1 for a probe; 0: sent once, no reply awaited
    bool opensQuietWindow = false;
    AudinateQuery query{};
};

// Builds the message of a request by its kind into `packet`.
RequestMessage buildRequestMessage(const DeviceRequest& request, HBMsgPacket& packet);

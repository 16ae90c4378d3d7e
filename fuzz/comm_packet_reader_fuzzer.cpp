// Feeds arbitrary bytes, as a received vendor packet, to every reader of the protocol: the
// receive checks, the trace dump, the settings payload of every list type, the block sequence
// with the body of each block, and the fixed bodies.
#include <cstddef>
#include <cstdint>
#include <span>

#include "comm/config_blocks.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_bodies.h"
#include "comm/message_lists.h"
#include "comm/setting_payload.h"
#include "comm/vendor_message_ids.h"

namespace {

volatile std::size_t sink;

// Reads a settings payload whose items take their kind word from their setting id, so every
// size code (0 text, 1-4 unsigned, 5-8 signed) is exercised.
void readPayload(HBMsgPacket& packet, SettingsListType type, int end) {
    SettingsPayloadReader reader(packet, type, end);
    sink = sink + static_cast<std::size_t>(reader.key().channel + reader.dataLength());
    while (const std::optional<int> id = reader.nextId()) {
        const std::optional<SettingItemValue> value = reader.readValue(*id % 9);
        if (!value) break;
        sink = sink + value->text.size() + static_cast<std::size_t>(value->value);
    }
}

void readBody(HBMsgPacket& packet, int id, int end) {
    const int start = packet.position();
    switch (id) {
        case GetVersionId:
            sink = sink + readVersionBody(packet, end).minor;
            break;
        case GetChannelInfoId:
        case SetChannelInfoId:
            sink = sink + readChannelInfoBody(packet, end).has_value();
            break;
        case GetDeviceInfoId:
        case SetDeviceInfoId:
            sink = sink + readDeviceInfoBody(packet, end).items.size();
            break;
        case SendVuMeterId: {
            MeterInfo meters;
            sink = sink + static_cast<std::size_t>(readVuMeterBody(packet, true, meters, end));
            packet.setPosition(start);
            sink = sink + static_cast<std::size_t>(readVuMeterBody(packet, false, meters, end));
            break;
        }
        case SendVenueViewMeterId: {
            ChannelStatusInfo status;
            sink = sink + readChannelStatusBody(packet, true, status, end);
            packet.setPosition(start);
            sink = sink + readChannelStatusBody(packet, false, status, end);
            break;
        }
        default: {
            const SettingsListType type = settingsListForMessage(id);
            if (type != SettingsListType::NoList) readPayload(packet, type, end);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HBMsgPacket packet;
    if (!packet.assign(std::span<const std::uint8_t>(data, size))) return 0;
    sink = sink + packet.checkReceived() + packet.checkBroadcast();
    sink = sink + packet.format(PacketDirection::Received).size();
    sink = sink + readBroadcastName(packet).size();

    const int id = packet.messageId();
    packet.startReading();
    if (id == GetAllDeviceSettingsId || id == SetAllDeviceSettingsId) {
        BlockSequenceReader sequence(packet);
        while (const std::optional<ConfigBlock> block = sequence.next())
            readBody(packet, block->id, block->end);
    } else {
        readBody(packet, id, -1);
    }
    // Every list type over the same payload.
    for (int type = 0; type <= static_cast<int>(SettingsListType::NoList); ++type) {
        packet.startReading();
        readPayload(packet, static_cast<SettingsListType>(type), -1);
    }
    packet.setPosition(0);
    while (packet.position() < packet.length())
        sink = sink + packet.readU32();
    return 0;
}

/*
 * Decodes the bodies of device messages from an HBMsgPacket and builds the body of an Audinate
 * query. The body readers that take an `end` first pass it through the packet's readLimit, then
 * check bytesLeft before they read, so a truncated body ends the reading early. Lengths announced
 * inside a body are cut to the bytes present in the same way. What was decoded before the cut is
 * kept where a body is a list; a fixed body such as the channel information is taken whole or not
 * at all.
 */
#include "comm/message_bodies.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "comm/setting_payload.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "settings/device_base_tables.h"

namespace {

// A position beyond `end` counts as nothing left, so callers can compare and take minimums without
// meeting a negative length.
int bytesLeft(const HBMsgPacket& packet, int end) {
    return std::max(0, end - packet.position());
}

// How a device-information item's value is laid out.
enum class ItemLayout { Bytes3, Bytes4, Number2, Number4, SettingItem };

// clang-format off
constexpr std::array<ItemLayout, kDeviceInfoSettingCount> kDeviceInfoItemLayouts = {
    ItemLayout::Bytes3,       // 0 Firmware Version MCU 1: major, minor, build
    ItemLayout::Bytes3,       // 1 Firmware Version MCU 2
    ItemLayout::Bytes3,       // 2 Firmware Version FPGA 1
    ItemLayout::Number2,      // 3 Serial Number
    ItemLayout::Number2,      // 4 Hardware
    ItemLayout::Number4,      // 5 Capabilities
    ItemLayout::Number4,      // 6 Management IP
    ItemLayout::SettingItem,  // 7 Firmware Version FPGA 2
    ItemLayout::Bytes4,       // 8 Build Info FPGA 1: year, month, day, build byte
    ItemLayout::SettingItem,  // 9 Network IP Address
    ItemLayout::SettingItem,  // 10 Network Mgmt IP Address
    ItemLayout::SettingItem,  // 11 Network Port
};

constexpr std::array<AudinateQuery, 3> kAudinateQueries = {{
    {IdentifyDeviceId, 99, 98},
    {GetDanteVersionsId, 97, 96},
    {GetManufacturerInfoId, 193, 192},
}};
// clang-format on

constexpr std::uint16_t kAudinateBodyVersion = 0x0739;
constexpr std::uint32_t kAudinateQueryValue = 1000000;

constexpr std::uint8_t kChannelDataSection = 0;
constexpr std::uint8_t kChannelStatusSection = 1;

// Reads one device-information item value of its layout; false when its bytes are not there.
bool readDeviceInfoValue(HBMsgPacket& packet, DeviceInfoItem& item, int end) {
    // The id indexes the layout table unchecked; readDeviceInfoBody rejects ids outside it before
    // calling.
    const ItemLayout layout = kDeviceInfoItemLayouts[static_cast<std::size_t>(item.id)];
    const int left = bytesLeft(packet, end);
    switch (layout) {
        case ItemLayout::Bytes3:
        case ItemLayout::Bytes4: {
            const int count = layout == ItemLayout::Bytes3 ? 3 : 4;
            if (left < count) return false;
            for (int i = 0; i < count; ++i)
                item.bytes[static_cast<std::size_t>(i)] = packet.readByte();
            return true;
        }
        case ItemLayout::Number2:
            if (left < 2) return false;
            // The low byte comes first: the bytes 0x34 0x12 give 0x1234.
            item.value = packet.readByte();
            item.value |= static_cast<std::uint32_t>(packet.readByte()) << 8;
            return true;
        case ItemLayout::Number4:
            if (left < 4) return false;
            item.value = packet.readU32();
            return true;
        case ItemLayout::SettingItem: {
            // These items are laid out as settings are, so the settings table names the kind and
            // readItemValue does the decoding; the result fills both the number and the text.
            const std::int32_t kind = deviceInfoSettingsTable[item.id].kind;
            const std::optional<SettingItemValue> value = readItemValue(packet, kind, end);
            if (!value) return false;
            item.value = static_cast<std::uint32_t>(value->value);
            item.text = value->text;
            return true;
        }
    }
    return false;
}

}  // namespace

// Each byte is checked on its own: a body of one byte sets major and leaves minor at its default.
VersionBody readVersionBody(HBMsgPacket& packet, int end) {
    end = packet.readLimit(end);
    VersionBody body;
    if (bytesLeft(packet, end) >= 1) body.major = packet.readByte();
    if (bytesLeft(packet, end) >= 1) body.minor = packet.readByte();
    return body;
}

std::optional<ChannelInfoBody> readChannelInfoBody(HBMsgPacket& packet, int end) {
    end = packet.readLimit(end);
    // Checked once for the four reads below, so no half-filled body is returned.
    if (bytesLeft(packet, end) < 4) return std::nullopt;
    ChannelInfoBody body;
    body.channel = packet.readByte();
    body.gain = packet.readByte();
    body.power = packet.readByte();
    body.filter = packet.readByte();
    return body;
}

DeviceInfoBody readDeviceInfoBody(HBMsgPacket& packet, int end) {
    end = packet.readLimit(end);
    DeviceInfoBody body;
    if (bytesLeft(packet, end) < 1) return body;
    body.dataLength = packet.readByte();
    // dataLength keeps the length the device announced, while the loop stops at the bytes present:
    // with 20 announced and 12 left, it reads 12.
    const int dataEnd = packet.position() + std::min(body.dataLength, bytesLeft(packet, end));
    while (packet.position() < dataEnd) {
        DeviceInfoItem item;
        item.id = packet.readByte();
        // An unknown id has no known layout, so where the next item starts cannot be told. The
        // walk ends here, as it does on a truncated value, and the items already read are
        // returned.
        if (item.id >= kDeviceInfoSettingCount) break;
        if (!readDeviceInfoValue(packet, item, dataEnd)) break;
        body.items.push_back(std::move(item));
    }
    return body;
}

int readVuMeterBody(HBMsgPacket& packet, bool fourByteEntries, MeterInfo& meters, int end) {
    end = packet.readLimit(end);
    // An empty body returns 0 without touching the meters, so their previous count stands.
    if (bytesLeft(packet, end) < 1) return 0;
    // This is a length in bytes, not a number of meters: 9 means three entries of three bytes.
    // With 8, two are read and the last two bytes are left unread.
    const int count = packet.readByte();
    const int entrySize = fourByteEntries ? 4 : 3;
    int left = std::min(count, bytesLeft(packet, end));
    int taken = 0;
    while (left >= entrySize) {
        const std::uint8_t* entry = packet.readBytes(entrySize);
        left -= entrySize;
        const int index = entry[0];
        // Levels and peaks are signed bytes: 0xF6 is -10.
        const auto level = static_cast<std::int8_t>(entry[1]);
        const auto peak = static_cast<std::int8_t>(entry[2]);
        const std::uint8_t flags = fourByteEntries ? entry[3] : 0;
        // The entry's bytes are already consumed, so skipping an index beyond the arrays keeps the
        // next entry aligned; it is not counted.
        if (index >= kMeterCount) continue;
        meters.level[index] = level;
        meters.peak[index] = peak;
        meters.flags[index] = flags;
        ++taken;
    }
    meters.count = static_cast<std::uint16_t>(taken);
    return taken;
}

// Sorts a status into four bands, the lowest values giving the highest type: 4 gives 3, 5 gives 2,
// 15 gives 1, and 40 or more gives 0.
int channelStatusType(int status) {
    if (status <= 4) return 3;
    if (status <= 14) return 2;
    if (status <= 39) return 1;
    return 0;
}

// Walks a body made of sections, each with an id byte, a length byte and its data. Returns whether
// any entry was stored; a body without even its length byte returns false and leaves the counts in
// `status` as they were.
bool readChannelStatusBody(HBMsgPacket& packet, bool elevenByteEntries, ChannelStatusInfo& status,
                           int end) {
    end = packet.readLimit(end);
    if (bytesLeft(packet, end) < 1) return false;
    const int bodyLength = packet.readByte();
    const int bodyEnd = packet.position() + std::min(bodyLength, bytesLeft(packet, end));
    const int entrySize = elevenByteEntries ? 11 : 10;
    int channels = 0;
    int statuses = 0;
    while (bytesLeft(packet, bodyEnd) >= 2) {
        const std::uint8_t sectionId = packet.readByte();
        const int sectionLength = packet.readByte();
        // A section is cut to the enclosing body, so an overlong length cannot carry the reading
        // past it.
        const int sectionEnd =
            packet.position() + std::min(sectionLength, bytesLeft(packet, bodyEnd));
        if (sectionId == kChannelDataSection) {
            while (bytesLeft(packet, sectionEnd) >= entrySize) {
                // Byte 0 is the channel, the levels start at byte 1, the peak is byte 9, and only
                // the eleven-byte form has flags, at byte 10.
                const std::uint8_t* entry = packet.readBytes(entrySize);
                const int channel = entry[0];
                MeterLevelBlock block;
                for (std::size_t i = 0; i < std::size(block.levels); ++i)
                    block.levels[i] = static_cast<std::int8_t>(entry[1 + i]);
                block.peak = static_cast<std::int8_t>(entry[9]);
                block.flags = elevenByteEntries ? entry[10] : 0;
                if (channel >= kMeterCount) continue;
                // Data is stored under its channel number, whereas the status entries below are
                // stored in order of arrival.
                status.channels[channel] = block;
                ++channels;
            }
        } else if (sectionId == kChannelStatusSection) {
            while (bytesLeft(packet, sectionEnd) >= 2) {
                const std::uint8_t source = packet.readByte();
                const std::uint8_t value = packet.readByte();
                // Once the array is full, further pairs are still read but dropped.
                if (statuses >= kMeterCount) continue;
                ChannelStatusEntry& entry = status.statuses[statuses++];
                // The top bit and the low seven bits are separate fields: source 0x83 is direction
                // 1, channel 3, and value 0x8A is flag 1 with status 10, stored as type 2.
                entry.direction = source >> 7;
                entry.channel = source & 0x7F;
                entry.status = static_cast<std::uint8_t>(channelStatusType(value & 0x7F));
                entry.flags = value >> 7;
            }
        }
        // Moves past whatever the section's loop left, be it an unknown section or a tail too
        // short for an entry, so the next read meets a section header.
        packet.setPosition(sectionEnd);
    }
    status.channelCount = static_cast<std::uint16_t>(channels);
    status.statusCount = static_cast<std::uint16_t>(statuses);
    return channels > 0 || statuses > 0;
}

std::wstring readBroadcastName(const HBMsgPacket& packet) {
    constexpr int kNameOffset = 4;
    const int end = packet.payloadEnd();
    // Without this check, a payload ending before the name would turn the negative difference into
    // a huge size.
    if (end <= kNameOffset) return {};
    const std::string_view raw(reinterpret_cast<const char*>(packet.data() + kNameOffset),
                               static_cast<std::size_t>(end - kNameOffset));
    // The name ends at the first NUL; when there is none, find returns npos and substr takes the
    // whole rest.
    return fromUtf8(raw.substr(0, raw.find('\0')));
}

std::optional<AudinateQuery> audinateQueryFor(int kind) {
    for (const AudinateQuery& query : kAudinateQueries) {
        if (query.kind == kind) return query;
    }
    return std::nullopt;
}

// Writes three numbers with the high byte first: 0x0739 as 07 39, the message type, and 1000000,
// which is 0x000F4240, as 00 0F 42 40.
std::array<std::uint8_t, 8> audinateQueryBody(std::uint16_t messageType) {
    return {static_cast<std::uint8_t>(kAudinateBodyVersion >> 8),
            static_cast<std::uint8_t>(kAudinateBodyVersion & 0xFF),
            static_cast<std::uint8_t>(messageType >> 8),
            static_cast<std::uint8_t>(messageType & 0xFF),
            static_cast<std::uint8_t>(kAudinateQueryValue >> 24),
            static_cast<std::uint8_t>((kAudinateQueryValue >> 16) & 0xFF),
            static_cast<std::uint8_t>((kAudinateQueryValue >> 8) & 0xFF),
            static_cast<std::uint8_t>(kAudinateQueryValue & 0xFF)};
}

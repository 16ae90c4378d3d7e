#pragma once

// The fixed bodies of the vendor messages: readers of what devices send (version, channel
// info, device information, VU meters, channel status, device broadcast) and the body of the
// Audinate-vendor queries. Every reader reads from the packet's position and nothing at or
// past `end` (-1: the packet's payload end, where the CRC sits); a part whose bytes are not all
// there is not read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "settings/meter_records.h"

// --- GetVersionId reply --------------------------------------------------------------------

struct VersionBody {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// Firmware major and minor; a missing byte reads 0.
VersionBody readVersionBody(HBMsgPacket& packet, int end = -1);

// --- Channel info (ids 1 and 2) ----------------------------------------------------------------

struct ChannelInfoBody {
    std::uint8_t channel = 0;
    std::uint8_t gain = 0;
    std::uint8_t power = 0;   // 0 off, else on
    std::uint8_t filter = 0;  // 0 off, else on
};

// The 4-byte channel-info body; none when fewer than 4 bytes are there.
std::optional<ChannelInfoBody> readChannelInfoBody(HBMsgPacket& packet, int end = -1);

// --- Device-information body (ids 21 and 31) ------------------------------------------------

// One item: the item id is the setting id in the device-information list.
struct DeviceInfoItem {
    int id = 0;
    // Items 0, 1, 2 (major, minor, build) and 8 (year, month, day, build byte): the bytes.
    std::array<std::uint8_t, 4> bytes{};
    // Items 3 and 4 (16 bits), 5 and 6 (32 bits), 11 (by the list): the number.
    std::uint32_t value = 0;
    // Items 7, 9, 10 (text items by the list): the text.
    std::wstring text;
};

struct DeviceInfoBody {
    int dataLength = 0;  // as received
    std::vector<DeviceInfoItem> items;
};

// One byte data length, then items until the data length is used up or an item id of 12 or
// more ends the body. Items 7, 9, 10 and 11 have the layout of a settings item sized by the
// device-information list. Reading stops before an item whose bytes are not all there.
DeviceInfoBody readDeviceInfoBody(HBMsgPacket& packet, int end = -1);

// --- VU meters (id 26) -------------------------------------------------------------------------

// One byte, the byte count of the entries; then entries of 3 bytes (meter index, level, peak),
// or 4 with a flags byte when fourByteEntries (capability 0x20). Entries are taken while the
// count left holds one; an index of 32 or more is skipped. Fills level, peak and flags by meter
// index and counts the entries taken in `meters.count` (the sequence is the caller's). Returns
// the number of entries taken.
int readVuMeterBody(HBMsgPacket& packet, bool fourByteEntries, MeterInfo& meters, int end = -1);

// --- Channel status (id 34) ----------------------------------------------------------------

// One byte body length, then sections: section id, section length, data. Section 0 "Channel
// Data": entries of 10 bytes (11 with elevenByteEntries, capability 0x1000): channel, eight
// levels, peak, flags; a channel below 32 fills its entry. Section 1 "Channel Status": pairs
// (source flag in bit 7 and channel in bits 0-6; mute flag in bit 7 and status in bits 0-6),
// the status 0-4 giving type 3, 5-14 type 2, 15-39 type 1, 40 and above type 0; stored in
// arrival order while fewer than 32 are. A section's unread bytes and any other section are
// skipped by the section length. Returns true when any entry was stored.
bool readChannelStatusBody(HBMsgPacket& packet, bool elevenByteEntries, ChannelStatusInfo& status,
                           int end = -1);

// The status type of a channel-status value.
int channelStatusType(int status);

// --- Device broadcast (id 41) --------------------------------------------------------------

// The device name a broadcast carries: the text from byte 4 up to the first 0 or the payload
// end; empty when there is none.
std::wstring readBroadcastName(const HBMsgPacket& packet);

// --- Audinate-vendor queries (request kinds 42 to 44) -----------------------------------------

struct AudinateQuery {
    int kind;
    std::uint16_t messageType;  // sent
    std::uint16_t replyType;    // recognises the reply
};

// The query of a request kind 42, 43 or 44; none for any other kind.
std::optional<AudinateQuery> audinateQueryFor(int kind);

// The 8-byte body of a query, big-endian: u16 0x0739, u16 message type, u32 1000000.
std::array<std::uint8_t, 8> audinateQueryBody(std::uint16_t messageType);

#pragma once

// HBMsgPacket: one vendor packet being built or read.
//
// Layout (multi-byte values little-endian):
//   0       start byte 0x5A
//   1       bits 0-6 message id, bit 7 response flag (set in a reply)
//   2       replies only: the ResponseCode
//   2 or 3  payload, by message id
//   last    CRC-8 over every earlier byte
// A packet holds at most 1445 bytes, CRC included.
//
// Building: begin a request or a reply, append the payload, then finish, which writes the
// CRC directly behind the last byte. A payload that does not fit is never cut short: the first
// byte that would not fit, or a length byte that would pass 255, makes the packet failed;
// further appends do nothing and finish traces why, empties the packet and returns false, so
// no packet with a valid CRC and a partial payload can leave.
//
// Reading: readByte and readU32 take bytes from the position while it is below the length; a
// read past the end gives 0 and leaves the position. readBytes takes n bytes at once or none. The
// body readers (message_bodies.h, setting_payload.h, config_blocks.h) read only up to payloadEnd
// (the CRC is no payload) and check every length against the bytes that are there before they read.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "comm/response_code.h"
#include "settings/setting_record.h"

inline constexpr int kMaxPacketSize = 1445;
inline constexpr std::uint8_t kStartByte = 0x5A;
inline constexpr std::uint8_t kResponseFlag = 0x80;

// Direction of a packet in a trace dump.
enum class PacketDirection { Sent, Received };

// Why building a packet failed.
enum class PacketBuildError {
    None,
    PacketFull,        // the payload would pass 1445 bytes with the CRC
    LengthOverflow,    // a length byte (data, block, text or count) would pass 255
    InvalidMessageId,  // the message id is no vendor message id (0 to 41)
    MissingData,       // the request lacks what its message needs (argument, setting, block)
};

class HBMsgPacket {
public:
    HBMsgPacket() = default;
    // A copy owns its bytes (also the copy of a view) and copies only the packet's length.
    HBMsgPacket(const HBMsgPacket& other) { copyFrom(other); }
    HBMsgPacket& operator=(const HBMsgPacket& other) {
        if (this != &other) copyFrom(other);
        return *this;
    }

    // --- Received bytes ------------------------------------------------------------------
    // Holds a copy of the bytes and reads from offset 0. Bytes over 1445 are no packet: the
    // packet is left empty and false is returned.
    bool assign(std::span<const std::uint8_t> bytes);
    // The same without the copy: the packet reads the bytes where they are, so they must
    // outlive its use (a receive handler's body, a decode of a packet the caller holds).
    bool view(std::span<const std::uint8_t> bytes);

    const std::uint8_t* data() const { return data_; }
    int length() const { return length_; }
    std::span<const std::uint8_t> bytes() const {
        return {data_, static_cast<std::size_t>(length_)};
    }
    // The byte at an offset; 0 outside the packet.
    std::uint8_t at(int offset) const {
        return static_cast<unsigned>(offset) < static_cast<unsigned>(length_) ? data_[offset] : 0;
    }

    // --- Header --------------------------------------------------------------------------
    bool isResponse() const { return length_ >= 2 && (data_[1] & kResponseFlag) != 0; }
    // Bits 0-6 of byte 1; -1 for a packet shorter than 2 bytes.
    int messageId() const { return length_ >= 2 ? (data_[1] & 0x7F) : -1; }
    // Byte 2 of a reply; 0 for a request.
    int responseCode() const { return isResponse() ? at(2) : 0; }
    // Where the payload starts: 3 for a reply, else 2.
    int payloadOffset() const { return isResponse() ? 3 : 2; }
    // Where the payload ends: the offset of the CRC (0 for an empty packet).
    int payloadEnd() const { return length_ > 0 ? length_ - 1 : 0; }
    // Where a body reader stops: `end` (the end of an enclosing block), or the payload end when
    // that comes first or `end` is negative.
    int readLimit(int end) const { return end < 0 ? payloadEnd() : std::min(end, payloadEnd()); }

    // --- Checks of a received packet -------------------------------------------------------
    // Whether the last byte is the CRC-8 of every earlier byte.
    bool crcMatches() const;
    // The checks of a packet from the status channel, in this order. A request: fewer than 3
    // bytes code 5, byte 0 not 0x5A code 4, an id of 42 or more code 3, a CRC mismatch code
    // 2. A reply: fewer than 4 bytes code 5, byte 0 not 0x5A code 4, id byte 0xFF code 3, a
    // response code other than 0 that code, a CRC mismatch code 2. 0 when it passes.
    ResponseCode checkReceived() const;
    // The checks of a packet from the vendor-broadcast channel: 2 bytes or fewer code 5, byte
    // 0 not 0x5A code 4, byte 1 (response flag included) of 42 or more code 3, a CRC mismatch
    // code 2; 0 when it passes.
    ResponseCode checkBroadcast() const;

    // --- Building ------------------------------------------------------------------------
    // Each write checks the room once for all its bytes (the CRC keeps the last byte).
    // Starts a request: 0x5A and the id. An id outside 0 to 41 fails the packet.
    void beginRequest(int messageId);
    // Starts a reply: 0x5A, the id with the response flag and the code.
    void beginReply(int messageId, int code);
    // Writes the 4-byte reply 0x5A, id | 0x80, code, CRC-8 (the locally made time-out
    // reply uses code 7). Only the low 7 bits of the id are used.
    void makeResponse(int messageId, int code);
    // The outcome of a request that a newer one replaced before it was sent: the bytes of the
    // time-out reply (no reply will come), marked superseded. No failure: the newer request
    // carries what it carried, and its reply tells what the device has.
    void makeSuperseded(int messageId);
    // Whether the packet is such an outcome. Never a packet received or built otherwise, so no
    // status a device sends can be taken for it; a copy keeps the mark.
    bool superseded() const { return superseded_; }

    void appendByte(std::uint8_t value) {
        if (!hasRoom(1)) return;
        put(value);
        position_ = length_;
    }
    void appendBytes(std::span<const std::uint8_t> bytes) {
        if (!hasRoom(static_cast<int>(std::min<std::size_t>(bytes.size(), kMaxPacketSize)))) return;
        if (bytes.size() <= kShortCopy) {
            for (const std::uint8_t byte : bytes)
                put(byte);
        } else {
            putMany(bytes);
        }
        position_ = length_;
    }
    // The low `size` bytes (0 to 4) of a value, least significant first.
    void appendLittleEndian(std::uint32_t value, int size) {
        const int count = std::clamp(size, 0, 4);
        if (!hasRoom(count)) return;
        putLittleEndian(value, count);
    }
    // The setting's id and the value's 1 to 4 little-endian bytes by its size code; returns
    // the size plus 1 (the bytes of the item).
    int appendSetting(const SettingRecord& setting, std::int32_t value);
    // The setting's id, the text length plus 1, the text in UTF-8 (the thread's ANSI code
    // page) and a 0; returns the text's byte length plus 3. A text of more than 254 bytes
    // fails the packet (its length byte would pass 255).
    int appendStringSetting(const SettingRecord& setting, std::wstring_view text);
    // Reserves a length byte and returns its offset (-1 once the packet has failed); close it
    // with endLengthByte, which stores the number of bytes written after it and fails the
    // packet when that number passes 255.
    int beginLengthByte();
    void endLengthByte(int offset);
    // Fails the packet (a builder found the request unusable).
    void fail(PacketBuildError error);

    // Appends the CRC-8 and returns true; for a failed packet traces the reason, empties the
    // packet and returns false.
    bool finish();

    bool failed() const { return error_ != PacketBuildError::None; }
    PacketBuildError buildError() const { return error_; }

    // --- Reading -------------------------------------------------------------------------
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // Sets the position to the payload's first byte.
    void startReading() { position_ = payloadOffset(); }
    // The byte at the position, advancing; 0 at or past the length.
    std::uint8_t readByte() {
        if (static_cast<unsigned>(position_) >= static_cast<unsigned>(length_)) return 0;
        return data_[position_++];
    }
    // Up to four bytes little-endian from the position, stopping at the length (fewer bytes
    // give a smaller value), advancing over what was read.
    std::uint32_t readU32();
    // The next `count` bytes when all of them are there (the position moves over them), else
    // null (the position stays).
    const std::uint8_t* readBytes(int count) {
        if (count < 0 || position_ < 0 || position_ > length_ - count) return nullptr;
        const std::uint8_t* first = data_ + position_;
        position_ += count;
        return first;
    }

    // --- Names and trace -----------------------------------------------------------------
    // "GetVersionId" ... "DeviceBroadcastId"; "Command ID Invalid" for any other value.
    static const char* messageIdName(int messageId);
    // "Response Ok" ... "Response Timeout"; "Response Code Invalid" for any other value (8 and
    // above: no status a device may send).
    static const char* responseCodeName(int code);

    // The dump of the packet for the trace: the direction word ("ResponseId: " for a packet
    // with the response flag, else "Tx HBMsgId: " for a packet being sent and "Rx HBMsgId: "
    // for one received), the message name, then "HBMsgPacket: " and every byte as "0x%02x, ",
    // the last as "0x%02x". print writes it to the trace with "\n" after the name and "\n\n"
    // at the end (nothing while the trace is off); format returns it with "\r\n" after the name
    // and "\r\n\r\n" at the end.
    void print(PacketDirection direction) const;
    std::wstring format(PacketDirection direction) const;

private:
    // Room for `count` more bytes and the CRC, in a packet that has not failed.
    bool hasRoom(int count) {
        if (error_ == PacketBuildError::None && length_ + count < kMaxPacketSize) return true;
        fail(PacketBuildError::PacketFull);
        return false;
    }
    // Writers store into the packet's own bytes (data_ points there while building).
    void put(std::uint8_t value) { bytes_[static_cast<std::size_t>(length_++)] = value; }
    void putLittleEndian(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            put(static_cast<std::uint8_t>(value >> (8 * i)));
        position_ = length_;
    }
    // Up to this many bytes are stored one by one: cheaper than a call to memcpy.
    static constexpr std::size_t kShortCopy = 8;
    void putMany(std::span<const std::uint8_t> bytes);
    void startBuilding();
    void copyFrom(const HBMsgPacket& other);
    std::string dump(PacketDirection direction, std::string_view nameEnd,
                     std::string_view end) const;

    // Not cleared when made: only the first length_ bytes are ever read.
    std::array<std::uint8_t, kMaxPacketSize> bytes_;
    const std::uint8_t* data_ = bytes_.data();  // bytes_, or the bytes of a view
    int length_ = 0;
    int position_ = 0;
    PacketBuildError error_ = PacketBuildError::None;
    bool superseded_ = false;
};

// The locally made reply for a request that gets no answer: 0x5A, the kind's low 7 bits with
// the response flag, code 7 "Response Timeout", CRC.
HBMsgPacket makeTimeoutReply(int kind);

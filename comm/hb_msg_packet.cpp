/*
 * Builds, checks, reads and dumps one packet of at most 1445 bytes. Writers store into the
 * packet's own array while readers, checks and the CRC go through data_, which may point at bytes
 * owned elsewhere; a build must therefore start with beginRequest or beginReply, which bring data_
 * back to the array. Appends share the length and one recorded error, and finish turns these into
 * either a closed packet or an empty one. The checks only report a code and change nothing.
 */
#include "comm/hb_msg_packet.h"

#include <algorithm>
#include <cstring>

#include "comm/crc8.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

namespace {

// The longest text a text item can carry: its length byte holds the length plus 1.
constexpr std::size_t kMaxItemTextBytes = 254;

const char* buildErrorText(PacketBuildError error) {
    switch (error) {
        case PacketBuildError::PacketFull:
            return "the payload does not fit in a packet of 1445 bytes";
        case PacketBuildError::LengthOverflow:
            return "a length byte would pass 255";
        case PacketBuildError::InvalidMessageId:
            return "the message id is no vendor message id";
        case PacketBuildError::MissingData:
            return "the request lacks the data its message needs";
        case PacketBuildError::None:
            break;
    }
    return "";
}

void appendHexByte(std::string& text, std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text += "0x";
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0xF]);
}

}  // namespace

// --- Received bytes ------------------------------------------------------------------------

void HBMsgPacket::copyFrom(const HBMsgPacket& other) {
    // memmove: the other packet may be a view of these very bytes.
    std::memmove(bytes_.data(), other.data_, static_cast<std::size_t>(other.length_));
    // Never other.data_: the copy would then read bytes that may go away with the other packet or
    // its view.
    data_ = bytes_.data();
    length_ = other.length_;
    // The position is kept too, so a copy made in the middle of a read goes on from the same byte.
    position_ = other.position_;
    error_ = other.error_;
    superseded_ = other.superseded_;
}

bool HBMsgPacket::assign(std::span<const std::uint8_t> bytes) {
    // view does the size check and the reset; its pointer is then replaced by the packet's own
    // array once the bytes are in it.
    if (!view(bytes)) return false;
    if (!bytes.empty()) std::memmove(bytes_.data(), bytes.data(), bytes.size());
    data_ = bytes_.data();
    return true;
}

bool HBMsgPacket::view(std::span<const std::uint8_t> bytes) {
    error_ = PacketBuildError::None;
    superseded_ = false;
    position_ = 0;
    if (bytes.size() > bytes_.size()) {
        // Back to the own array, so that a refused input leaves no pointer to bytes viewed
        // earlier.
        data_ = bytes_.data();
        length_ = 0;
        return false;
    }
    data_ = bytes.empty() ? bytes_.data() : bytes.data();  // never null
    length_ = static_cast<int>(bytes.size());
    return true;
}

// --- Checks --------------------------------------------------------------------------------

bool HBMsgPacket::crcMatches() const {
    // An empty packet has no CRC byte, and length_ - 1 would become a huge size in the cast below.
    if (length_ < 1) return false;
    return crc8(bytes().first(static_cast<std::size_t>(length_ - 1))) == data_[length_ - 1];
}

ResponseCode HBMsgPacket::checkReceived() const {
    if (length_ < 3) return ResponseInvalidPacketLength;
    if (isResponse()) {
        if (length_ < 4) return ResponseInvalidPacketLength;
        if (data_[0] != kStartByte) return ResponseInvalidHeader;
        if (data_[1] == 0xFF) return ResponseUnsupportedCommand;
        // A status other than 0 is returned before the CRC is looked at: 5A 85 07 with any last
        // byte gives code 7.
        if (data_[2] != ResponseOk) return static_cast<ResponseCode>(data_[2]);
    } else {
        if (data_[0] != kStartByte) return ResponseInvalidHeader;
        if (data_[1] >= kMessageIdCount) return ResponseUnsupportedCommand;
    }
    return crcMatches() ? ResponseOk : ResponseBadCrc;
}

ResponseCode HBMsgPacket::checkBroadcast() const {
    if (length_ <= 2) return ResponseInvalidPacketLength;
    if (data_[0] != kStartByte) return ResponseInvalidHeader;
    // The whole byte is compared, so a reply fails here as well: id 5 with the flag is 0x85, or
    // 133.
    if (data_[1] >= kMessageIdCount) return ResponseUnsupportedCommand;
    return crcMatches() ? ResponseOk : ResponseBadCrc;
}

// --- Building ------------------------------------------------------------------------------

void HBMsgPacket::startBuilding() {
    data_ = bytes_.data();
    length_ = 0;
    position_ = 0;
    error_ = PacketBuildError::None;
    superseded_ = false;
}

void HBMsgPacket::beginRequest(int messageId) {
    startBuilding();
    appendByte(kStartByte);
    if (messageId < 0 || messageId >= kMessageIdCount) {
        // An id byte that names no message, for the trace of the failure; the packet never
        // leaves.
        appendByte(0x7F);
        // Called after the append, because a failed packet takes no more bytes.
        fail(PacketBuildError::InvalidMessageId);
        return;
    }
    appendByte(static_cast<std::uint8_t>(messageId));
}

void HBMsgPacket::beginReply(int messageId, int code) {
    startBuilding();
    appendByte(kStartByte);
    // The mask keeps a larger id from disturbing the flag: 5 and 133 both give 0x85.
    appendByte(static_cast<std::uint8_t>((messageId & 0x7F) | kResponseFlag));
    appendByte(static_cast<std::uint8_t>(code));
}

void HBMsgPacket::makeResponse(int messageId, int code) {
    beginReply(messageId, code);
    // The result needs no check: startBuilding cleared the error and four bytes always fit.
    finish();
}

void HBMsgPacket::makeSuperseded(int messageId) {
    makeResponse(messageId, ResponseTimeout);
    // Set last, since startBuilding clears the mark.
    superseded_ = true;
}

// Checks nothing: the caller must have asked hasRoom for all the bytes, and sets the position
// itself.
void HBMsgPacket::putMany(std::span<const std::uint8_t> bytes) {
    std::memcpy(bytes_.data() + length_, bytes.data(), bytes.size());
    length_ += static_cast<int>(bytes.size());
}

int HBMsgPacket::appendSetting(const SettingRecord& setting, std::int32_t value) {
    const int size = settingValueSize(setting.kind);
    const int count = std::clamp(size, 0, 4);
    // Room is asked for the id and value together, so no id is left without its value. A value of
    // -2 in two bytes is stored as FE FF.
    if (hasRoom(1 + count)) {
        put(static_cast<std::uint8_t>(setting.id));
        putLittleEndian(static_cast<std::uint32_t>(value), count);
    }
    return size + 1;
}

int HBMsgPacket::appendStringSetting(const SettingRecord& setting, std::wstring_view text) {
    const std::string narrow = toStdString(text);
    // The 3 are the id, the length byte and the closing 0: "abc" returns 6 and stores the length
    // byte 4.
    const int result = static_cast<int>(narrow.size()) + 3;
    if (narrow.size() > kMaxItemTextBytes) {
        fail(PacketBuildError::LengthOverflow);
        // The size is returned on failure too; only failed() tells whether the item was written.
        return result;
    }
    if (hasRoom(result)) {
        put(static_cast<std::uint8_t>(setting.id));
        put(static_cast<std::uint8_t>(narrow.size() + 1));
        putMany({reinterpret_cast<const std::uint8_t*>(narrow.data()), narrow.size()});
        put(0);
        position_ = length_;
    }
    return result;
}

int HBMsgPacket::beginLengthByte() {
    if (!hasRoom(1)) return -1;
    const int offset = length_;
    // A placeholder that endLengthByte overwrites. Length bytes may be nested if each is closed by
    // its own offset.
    put(0);
    position_ = length_;
    return offset;
}

// Must run before finish, whose CRC covers the stored count. With offset 2 and length 8 the count
// is 5, the bytes at 3 to 7.
void HBMsgPacket::endLengthByte(int offset) {
    if (failed() || offset < 0 || offset >= length_) return;
    const int count = length_ - offset - 1;
    if (count > 255) {
        fail(PacketBuildError::LengthOverflow);
        return;
    }
    bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(count);
}

void HBMsgPacket::fail(PacketBuildError error) {
    // The first reason stays: later appends to a failed packet report PacketFull through hasRoom
    // and would hide it.
    if (!failed()) error_ = error;
}

bool HBMsgPacket::finish() {
    if (failed()) {
        // Traced before the length is cleared, as messageId needs the header bytes. The error
        // itself stays set, so finish keeps returning false until a new build starts.
        debugPrintf("!! HBMsgPacket: %s not built: %s\n", messageIdName(messageId()),
                    buildErrorText(error_));
        length_ = 0;
        position_ = 0;
        return false;
    }
    if (length_ >= kMaxPacketSize) {  // only reachable when the CRC was already written
        fail(PacketBuildError::PacketFull);
        // Recurses once only: the error is now set, so the branch above is taken.
        return finish();
    }
    bytes_[static_cast<std::size_t>(length_)] = crc8(bytes());
    ++length_;
    position_ = length_;
    return true;
}

// --- Reading -------------------------------------------------------------------------------

std::uint32_t HBMsgPacket::readU32() {
    // setPosition accepts any value, so a negative position is caught here too.
    if (position_ < 0 || position_ >= length_) return 0;
    // With only 34 12 left, the result is 0x1234 and the position moves by 2.
    const int count = std::min(4, length_ - position_);
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(data_[position_ + i]) << (8 * i);
    position_ += count;
    return value;
}

// --- Trace ---------------------------------------------------------------------------------

std::string HBMsgPacket::dump(PacketDirection direction, std::string_view nameEnd,
                              std::string_view end) const {
    std::string text;
    // Each byte takes six characters, as in "0x5a, "; the 64 are for the words around them.
    text.reserve(64 + 6 * static_cast<std::size_t>(length_));
    if (isResponse()) {
        text += "ResponseId: ";
    } else {
        text += direction == PacketDirection::Sent ? "Tx HBMsgId: " : "Rx HBMsgId: ";
    }
    text += messageIdName(messageId());
    text += nameEnd;
    text += "HBMsgPacket: ";
    for (int i = 0; i < length_; ++i) {
        if (i > 0) text += ", ";
        appendHexByte(text, data_[i]);
    }
    text += end;
    return text;
}

void HBMsgPacket::print(PacketDirection direction) const {
    // Tested first, so no text is built while the trace is off.
    if (!traceEnabled()) return;
    // One text for the whole dump: a full packet is longer than a debugPrintf buffer.
    writeTrace(dump(direction, "\n", "\n\n"));
}

std::wstring HBMsgPacket::format(PacketDirection direction) const {
    return fromUtf8(dump(direction, "\r\n", "\r\n\r\n"));
}

HBMsgPacket makeTimeoutReply(int kind) {
    HBMsgPacket packet;
    packet.makeResponse(kind, ResponseTimeout);
    // Returning by value is sound because copying points data_ at the new packet's own array.
    return packet;
}

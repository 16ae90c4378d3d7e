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

bool HBMsgPacket::assign(std::span<const std::uint8_t> bytes) {
    error_ = PacketBuildError::None;
    position_ = 0;
    if (bytes.size() > bytes_.size()) {
        length_ = 0;
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    length_ = static_cast<int>(bytes.size());
    return true;
}

std::uint8_t HBMsgPacket::at(int offset) const {
    return offset >= 0 && offset < length_ ? bytes_[static_cast<std::size_t>(offset)] : 0;
}

// --- Checks --------------------------------------------------------------------------------

bool HBMsgPacket::crcMatches() const {
    if (length_ < 1) return false;
    return crc8(bytes().first(static_cast<std::size_t>(length_ - 1))) == bytes_[length_ - 1];
}

ResponseCode HBMsgPacket::checkReceived() const {
    if (length_ < 3) return ResponseInvalidPacketLength;
    if (isResponse()) {
        if (length_ < 4) return ResponseInvalidPacketLength;
        if (bytes_[0] != kStartByte) return ResponseInvalidHeader;
        if (bytes_[1] == 0xFF) return ResponseUnsupportedCommand;
        if (bytes_[2] != ResponseOk) return static_cast<ResponseCode>(bytes_[2]);
    } else {
        if (bytes_[0] != kStartByte) return ResponseInvalidHeader;
        if (bytes_[1] >= kMessageIdCount) return ResponseUnsupportedCommand;
    }
    return crcMatches() ? ResponseOk : ResponseBadCrc;
}

ResponseCode HBMsgPacket::checkBroadcast() const {
    if (length_ <= 2) return ResponseInvalidPacketLength;
    if (bytes_[0] != kStartByte) return ResponseInvalidHeader;
    if (bytes_[1] >= kMessageIdCount) return ResponseUnsupportedCommand;
    return crcMatches() ? ResponseOk : ResponseBadCrc;
}

// --- Building ------------------------------------------------------------------------------

void HBMsgPacket::beginRequest(int messageId) {
    length_ = 0;
    position_ = 0;
    error_ = PacketBuildError::None;
    appendByte(kStartByte);
    if (messageId < 0 || messageId >= kMessageIdCount) {
        // An id byte that names no message, for the trace of the failure; the packet never
        // leaves.
        appendByte(0x7F);
        fail(PacketBuildError::InvalidMessageId);
        return;
    }
    appendByte(static_cast<std::uint8_t>(messageId));
}

void HBMsgPacket::beginReply(int messageId, int code) {
    length_ = 0;
    position_ = 0;
    error_ = PacketBuildError::None;
    appendByte(kStartByte);
    appendByte(static_cast<std::uint8_t>((messageId & 0x7F) | kResponseFlag));
    appendByte(static_cast<std::uint8_t>(code));
}

void HBMsgPacket::makeResponse(int messageId, int code) {
    beginReply(messageId, code);
    finish();
}

bool HBMsgPacket::hasRoom(int count) {
    if (failed()) return false;
    // The CRC always needs the last byte.
    if (length_ + count + 1 > kMaxPacketSize) {
        fail(PacketBuildError::PacketFull);
        return false;
    }
    return true;
}

void HBMsgPacket::appendByte(std::uint8_t value) {
    if (!hasRoom(1)) return;
    bytes_[static_cast<std::size_t>(length_)] = value;
    ++length_;
    position_ = length_;
}

void HBMsgPacket::appendBytes(std::span<const std::uint8_t> bytes) {
    if (!hasRoom(static_cast<int>(std::min<std::size_t>(bytes.size(), kMaxPacketSize)))) return;
    for (const std::uint8_t byte : bytes)
        appendByte(byte);
}

void HBMsgPacket::appendLittleEndian(std::uint32_t value, int size) {
    const int count = std::clamp(size, 0, 4);
    if (!hasRoom(count)) return;
    for (int i = 0; i < count; ++i)
        appendByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

int HBMsgPacket::appendSetting(const SettingRecord& setting, std::int32_t value) {
    const int size = settingValueSize(setting.kind);
    if (hasRoom(1 + size)) {
        appendByte(static_cast<std::uint8_t>(setting.id));
        appendLittleEndian(static_cast<std::uint32_t>(value), size);
    }
    return size + 1;
}

int HBMsgPacket::appendStringSetting(const SettingRecord& setting, std::wstring_view text) {
    const std::string narrow = toStdString(text);
    const int result = static_cast<int>(narrow.size()) + 3;
    if (narrow.size() > kMaxItemTextBytes) {
        fail(PacketBuildError::LengthOverflow);
        return result;
    }
    if (hasRoom(result)) {
        appendByte(static_cast<std::uint8_t>(setting.id));
        appendByte(static_cast<std::uint8_t>(narrow.size() + 1));
        appendBytes({reinterpret_cast<const std::uint8_t*>(narrow.data()), narrow.size()});
        appendByte(0);
    }
    return result;
}

int HBMsgPacket::beginLengthByte() {
    if (!hasRoom(1)) return -1;
    const int offset = length_;
    appendByte(0);
    return offset;
}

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
    if (!failed()) error_ = error;
}

bool HBMsgPacket::finish() {
    if (failed()) {
        debugPrintf("!! HBMsgPacket: %s not built: %s\n", messageIdName(messageId()),
                    buildErrorText(error_));
        length_ = 0;
        position_ = 0;
        return false;
    }
    if (length_ >= kMaxPacketSize) {  // only reachable when the CRC was already written
        fail(PacketBuildError::PacketFull);
        return finish();
    }
    bytes_[static_cast<std::size_t>(length_)] = crc8(bytes());
    ++length_;
    position_ = length_;
    return true;
}

// --- Reading -------------------------------------------------------------------------------

std::uint8_t HBMsgPacket::readByte() {
    if (position_ < 0 || position_ >= length_) return 0;
    return bytes_[static_cast<std::size_t>(position_++)];
}

std::uint32_t HBMsgPacket::readU32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && position_ >= 0 && position_ < length_; ++i)
        value |= static_cast<std::uint32_t>(readByte()) << (8 * i);
    return value;
}

// --- Trace ---------------------------------------------------------------------------------

std::string HBMsgPacket::dump(PacketDirection direction, std::string_view nameEnd,
                              std::string_view end) const {
    std::string text;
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
        appendHexByte(text, bytes_[static_cast<std::size_t>(i)]);
    }
    text += end;
    return text;
}

void HBMsgPacket::print(PacketDirection direction) const {
    // One write for the whole dump: a full packet is longer than a debugPrintf buffer.
    writeTrace(dump(direction, "\n", "\n\n"));
}

std::wstring HBMsgPacket::format(PacketDirection direction) const {
    return fromUtf8(dump(direction, "\r\n", "\r\n\r\n"));
}

HBMsgPacket makeTimeoutReply(int kind) {
    HBMsgPacket packet;
    packet.makeResponse(kind, ResponseTimeout);
    return packet;
}

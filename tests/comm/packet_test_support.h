#pragma once

// Helpers of the packet tests: packets written out by hand and the bytes of built packets.

#include <cstdint>
#include <vector>

#include "comm/crc8.h"
#include "comm/hb_msg_packet.h"

namespace commtest {

using Bytes = std::vector<std::uint8_t>;

// The bytes followed by their CRC-8.
inline Bytes withCrc(Bytes bytes) {
    bytes.push_back(crc8(bytes));
    return bytes;
}

inline Bytes bytesOf(const HBMsgPacket& packet) {
    return {packet.bytes().begin(), packet.bytes().end()};
}

// A received packet holding the bytes.
inline HBMsgPacket received(const Bytes& bytes) {
    HBMsgPacket packet;
    packet.assign(bytes);
    return packet;
}

}  // namespace commtest

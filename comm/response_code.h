#pragma once

// The status byte of a reply (byte 2 of a packet with the response flag). The program also
// uses codes 2 to 5 for its own checks of a received packet and makes code 7 itself when no
// reply will come. Any other status (8 and above) is none a device may send: "Response Code
// Invalid", a failure. That a newer request replaced one before it was sent is told apart from
// every status (HBMsgPacket::superseded).

#include <cstdint>

enum ResponseCode : std::int32_t {
    ResponseOk = 0,
    ResponseBadFrame = 1,
    ResponseBadCrc = 2,               // also: a received CRC does not match
    ResponseUnsupportedCommand = 3,   // also: a received id byte out of range
    ResponseInvalidHeader = 4,        // also: byte 0 is not 0x5A
    ResponseInvalidPacketLength = 5,  // also: a received packet too short (or too long)
    ResponseNotAResponseCommand = 6,
    ResponseTimeout = 7,  // made locally: no reply came, or none will come
};

// Number of response codes (0 to 7).
inline constexpr int kResponseCodeCount = 8;

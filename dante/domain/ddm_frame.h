// The frames of the Domain Manager channel: a 12-byte header of three big-endian 32-bit
// words (sync word, frame type, payload length) and the payload. The reader splits a byte
// stream into frames and refuses a wrong sync word and any payload above its ceiling, so a
// peer can never make it allocate more than the ceiling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dante/runtime/aud_error.h"

inline constexpr uint32_t DDM_SYNC_CLIENT = 0xB91A3726;  // on frames the client sends
inline constexpr uint32_t DDM_SYNC_SERVER = 0xB91A3725;  // on frames the server sends
inline constexpr size_t DDM_FRAME_HEADER_SIZE = 12;
// A payload and header must fit in 32 bits.
inline constexpr uint64_t DDM_FRAME_MAX_SEND_PAYLOAD = 0xFFFFFFF3u;
// The largest payload the reader accepts: far above any domain list or DDP packet
// (at most 64 KiB), far below what would hurt the program.
inline constexpr uint32_t DDM_FRAME_DEFAULT_CEILING = 4u << 20;

enum ddm_frame_type : uint32_t {
    DDM_FRAME_TOKEN = 1,        // client: the authentication token, no terminator
    DDM_FRAME_DDP = 2,          // both: one DDP packet
    DDM_FRAME_DOMAIN_LIST = 3,  // server: the packed domain list
    DDM_FRAME_OPENING = 5,      // client: four zero bytes, just before the token
    DDM_FRAME_KEEPALIVE = 6,    // client: empty
    DDM_FRAME_JSON = 7,         // both: one JSON text and a NUL
};

struct ddm_frame_header {
    uint32_t sync;
    uint32_t type;
    uint32_t length;
};

// Appends header and payload to out as one buffer. MSGSIZE (out unchanged) for a payload
// above DDM_FRAME_MAX_SEND_PAYLOAD; INVALIDPARAMETER for a null payload with a length.
aud_error ddm_frame_encode(uint32_t sync, uint32_t type, const uint8_t* payload, size_t length,
                           std::vector<uint8_t>* out);

// Reads the three words of a 12-byte header.
ddm_frame_header ddm_frame_header_decode(const uint8_t* header);

// Splits a received byte stream into frames.
struct ddm_frame_reader {
    uint32_t expected_sync;
    uint32_t ceiling;  // largest accepted payload length
    uint8_t header[DDM_FRAME_HEADER_SIZE];
    size_t header_used;
    bool in_payload;
    ddm_frame_header current;
    std::vector<uint8_t> payload;
    aud_error error;  // SUCCESS until the stream turned bad; then nothing more is read
};

typedef void (*ddm_frame_callback)(uint32_t type, const uint8_t* payload, size_t length,
                                   void* context);

void ddm_frame_reader_init(ddm_frame_reader* reader, uint32_t expected_sync, uint32_t ceiling);

// Feeds received bytes; every completed frame goes to the callback at once, in order. The
// first fault ends the stream: INVALIDDATA for a wrong sync word (the "Bad Sync String"
// line is printed), MSGSIZE for a payload length above the ceiling, NOMEMORY. Once failed,
// every later call returns the same error and delivers nothing.
aud_error ddm_frame_reader_feed(ddm_frame_reader* reader, const uint8_t* data, size_t length,
                                ddm_frame_callback callback, void* context);

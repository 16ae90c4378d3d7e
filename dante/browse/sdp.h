// Session descriptions (RFC 4566) as AES67-style senders announce them: the origin, the
// session name and information, up to two audio media sections (two only for a DUP group of
// two identifiers) with their connection, RTP map, packet time, PTP reference clock and media
// clock. Lines that are not understood are skipped; lines out of order end the parse.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

inline constexpr unsigned SDP_MAX_MEDIA = 2;

// Session flags.
enum : uint32_t {
    SDP_SESSION_ORIGIN = 0x01,
    SDP_SESSION_CONNECTION = 0x02,
    SDP_SESSION_TIMING = 0x04,
    SDP_SESSION_MEDIA = 0x08,
    SDP_SESSION_PTP_REFCLK = 0x10,
    SDP_SESSION_MEDIACLK = 0x20,
    SDP_SESSION_DUP_GROUP = 0x40,
};

// Media section flags.
enum : uint32_t {
    SDP_MEDIA_CONNECTION = 0x01,
    SDP_MEDIA_RTPMAP = 0x02,
    SDP_MEDIA_PTIME = 0x04,
    SDP_MEDIA_PTP_REFCLK = 0x08,
    SDP_MEDIA_MEDIACLK = 0x10,
    SDP_MEDIA_MID = 0x20,
};

enum : uint8_t {
    SDP_DIRECTION_RECVONLY = 1,
    SDP_DIRECTION_SENDRECV = 2,
    SDP_DIRECTION_SENDONLY = 3,
};

inline constexpr uint8_t SDP_ADDRTYPE_IP4 = 1;

struct sdp_origin {
    uint64_t session_id;
    uint64_t session_version;
    uint8_t address_type;
    uint32_t unicast_address;  // IPv4, network byte order
    char user[16];
};

struct sdp_media {
    uint32_t flags;
    uint8_t direction;
    uint32_t connection_address;  // IPv4, network byte order
    uint8_t ttl;
    uint8_t address_count;
    uint16_t port;
    uint16_t port_count;
    uint8_t payload_type;
    uint8_t bits_per_sample;
    uint32_t sample_rate;
    uint32_t channels;
    uint32_t packet_time_us;
    char title[128];
    uint8_t ptp_grandmaster[6];
    char ptp_domain[16];
    uint32_t media_clock_offset;
};

struct sdp_session {
    uint32_t flags;
    sdp_origin origin;
    char name[64];
    char information[128];
    bool dante_keyword;
    unsigned media_permitted;  // 1, or the number of identifiers of the DUP group
    unsigned media_count;
    char dup_ids[SDP_MAX_MEDIA][16];
    sdp_media media[SDP_MAX_MEDIA];
};

struct sdp {
    char* text;
    size_t length;
    sdp_session session;
};

// Copies and parses the text. INVALIDPARAMETER for a null or empty text, NOMEMORY, or the
// parser's error: INVALIDDATA for a malformed line or a line without its line end,
// NOTSUPPORTED for another SDP version.
aud_error sdp_from_text(const char* text, size_t length, sdp** out);
void sdp_delete(sdp* description);
// The parsed session, null for null.
const sdp_session* sdp_get_session(const sdp* description);
// True when both texts have the same length and bytes.
bool sdp_compare_text(const sdp* a, const sdp* b);

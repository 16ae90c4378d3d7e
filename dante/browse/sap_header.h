// The header of a SAP datagram (RFC 2974) carrying an SDP session description: version 1,
// neither encrypted nor compressed, a non-zero message id hash and originating source, the
// authentication data skipped, the payload type "application/sdp" and the SDP text after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

struct sap_header {
    bool deletion;    // message type bit: the session is withdrawn
    uint16_t hash;    // message id hash, the two bytes taken low byte first
    const char* sdp;  // the SDP text inside the datagram (not terminated)
    size_t sdp_length;
};

// NODATA for 8 bytes or fewer; NOTSUPPORTED for another version or an encrypted or compressed
// payload; INVALIDDATA for a zero hash or source, a header longer than the datagram, another
// payload type or no SDP text. The authentication length counts 32-bit words; an IPv6
// originating source takes 16 bytes. Each refusal is written to the standard output as
// "parse_sap_header : sanity check error".
aud_error parse_sap_header(const uint8_t* data, size_t length, sap_header* out);

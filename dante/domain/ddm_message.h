// The JSON messages of the Domain Manager channel (frame type 7: one JSON text and a NUL)
// and the rules that turn a received domain item into a domain record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dante/domain/dante_domain.h"
#include "dante/runtime/aud_error.h"

// The texts of the hello (protocol version 2) and of the handshake carrying the token, each
// without indentation and followed by its NUL byte, ready to be a type-7 payload.
// NOMEMORY when the text cannot be made ("send_json_message" line printed).
aud_error ddm_message_hello(std::vector<uint8_t>* payload);
aud_error ddm_message_handshake(const char* token, std::vector<uint8_t>* payload);

enum ddm_message_kind {
    DDM_MESSAGE_MALFORMED,  // no JSON object, or no text "type" (its line was written)
    DDM_MESSAGE_UNKNOWN,    // a "type" this client does not know
    DDM_MESSAGE_HELLO_RESPONSE,
    DDM_MESSAGE_HANDSHAKE_RESPONSE,
    DDM_MESSAGE_DOMAIN_LIST,
};

struct ddm_message {
    ddm_message_kind kind;
    std::string type;                   // the "type" text as received
    aud_error handshake_error;          // handshake_response: SUCCESS unless "result" is "error"
    std::vector<dante_domain> domains;  // domain_list: the valid items, in order
};

// Reads a received type-7 payload. The JSON text ends at the first NUL or at the end of
// the payload, whichever comes first. Items of a domain list that fail a check are dropped
// with their line on the standard error stream.
void ddm_message_parse(const uint8_t* payload, size_t length, ddm_message* message);

// The policy flags as the runtime uses them: 0x2 and 0x4 swap places, 0x1 and 0x8 stay,
// other bits are dropped.
uint32_t ddm_policy_flags_translate(uint32_t flags);

// The capability mask from the access policy and the two capability arrays (4 bytes each):
// all ones for READ_WRITE, else 0, bit 0 set; then for each capability i below 29 whose
// valid bit is set, mask bit i+1 takes capability bit i. Bits at or beyond 8 * count are
// clear. A packed list also clears bit 29 when capability 28 is not valid.
uint32_t ddm_capability_mask(int32_t access, const uint8_t* valid, const uint8_t* caps,
                             size_t count, bool clear_bit_29_when_unknown);

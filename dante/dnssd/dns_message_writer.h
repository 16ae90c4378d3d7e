// The small DNS message writer of the one-shot mDNS query: a zeroed 12-byte header, then
// questions of a name, a type and class IN. Names are given as dotted text pieces ("\." and
// "\\" stand for the character, "\DDD" for a byte) and written as labels without compression.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

inline constexpr size_t DNS_MESSAGE_MAX_PIECES = 32;

struct dns_message {
    uint8_t* buffer;
    size_t position;   // where the next byte goes
    size_t length;     // buffer size
    uint32_t section;  // 0 = questions
    uint16_t klass;    // written with each question: 1 (IN)
};

// INVALIDPARAMETER for a null message or buffer or a length of 0 (length 12 or less leaves no
// room for a question); else zeroes the buffer and starts behind the header.
aud_error dns_message_init(dns_message* message, uint8_t* buffer, size_t length);

// Adds one question (type: a 16-bit record type) whose name is the pieces given, ended by a null or
// empty piece (at most 32 pieces; a piece starting with a dot also ends them). Returns the bytes
// added, 0 when the name is malformed or empty, the buffer is full or the message is past its
// questions; the message is then as it was.
size_t dns_message_add_question(dns_message* message, unsigned type, ...);

// The same with the pieces in an array of `count` texts.
size_t dns_message_add_question_list(dns_message* message, uint16_t type, const char* const* pieces,
                                     size_t count);

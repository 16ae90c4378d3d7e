// The body encoding of dgcp2 records: a tree of items addressed by byte offsets from the
// start of the body. Every item starts at an even offset and is appended at the current
// end of the body:
//  - array: a 16-bit count, then that many 16-bit elements (a value, or the offset of
//    another item); the root array of a record is at offset 0;
//  - text: the characters and a terminating zero, padded to an even length;
//  - byte block: the bytes, padded to an even length;
//  - 32-bit value, at a 4-aligned offset;
//  - wide text: each 16-bit character as a 32-bit value, then a 32-bit zero, at a
//    4-aligned offset.
// Every number is big-endian. The readers check each item against the received length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/cmm/dgcp2_message.h"
#include "dante/runtime/aud_error.h"

// ---- Writing: each appends one item to the message's body and gives its offset
// (optional). MSGSIZE when the item does not fit in the body (the message is unchanged);
// INVALIDPARAMETER for a null message or data.

// An array of count elements, all 0.
aud_error dgcp2_body_add_array(dgcp2_message* message, uint16_t count, uint16_t* offset);
// Sets element index of the array at array_offset. INVALIDPARAMETER when the array or the
// element lies outside the body.
aud_error dgcp2_body_set_element(dgcp2_message* message, uint16_t array_offset, uint16_t index,
                                 uint16_t value);
aud_error dgcp2_body_add_text(dgcp2_message* message, const char* text, uint16_t* offset);
aud_error dgcp2_body_add_block(dgcp2_message* message, const void* data, size_t size,
                               uint16_t* offset);
aud_error dgcp2_body_add_u32(dgcp2_message* message, uint32_t value, uint16_t* offset);
aud_error dgcp2_body_add_wide_text(dgcp2_message* message, const char16_t* text, uint16_t* offset);

// ---- Reading a received body.

struct dgcp2_body_view {
    const uint8_t* data;
    uint16_t length;
};

// An array found in a body: where its elements start and how many there are.
struct dgcp2_array {
    uint16_t offset;
    uint16_t count;
};

// The body of a received message (an empty view for a message without one).
dgcp2_body_view dgcp2_body_view_of(const dgcp2_message* message);

// Each gives INVALIDDATA when the item at offset (an odd offset, its count, its bytes or
// its terminator) does not lie wholly inside the body, INVALIDPARAMETER for null
// arguments.
aud_error dgcp2_body_read_array(const dgcp2_body_view* body, uint16_t offset, dgcp2_array* array);
// Element index of an array read with dgcp2_body_read_array; 0 at and beyond its count.
uint16_t dgcp2_array_get(const dgcp2_body_view* body, const dgcp2_array* array, uint16_t index);
aud_error dgcp2_body_read_u32(const dgcp2_body_view* body, uint16_t offset, uint32_t* value);
aud_error dgcp2_body_read_block(const dgcp2_body_view* body, uint16_t offset, void* out,
                                size_t size);
// Texts are copied as far as they fit in size units with a terminator (size > 0).
aud_error dgcp2_body_read_text(const dgcp2_body_view* body, uint16_t offset, char* out,
                               size_t size);
aud_error dgcp2_body_read_wide_text(const dgcp2_body_view* body, uint16_t offset, char16_t* out,
                                    size_t size);

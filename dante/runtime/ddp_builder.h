// Building DDP messages in a caller's buffer: the header, its options, records with their
// id area, body and blocks. Builders refuse what does not fit with NOMEMORY and leave what
// is already built intact.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/ddp_message.h"

// A message under construction: the buffer, its capacity and the used length.
struct ddp_builder {
    uint8_t* buffer;
    uint16_t capacity;
    uint16_t used;
};

// A record under construction: its builder, the record's start, its id area and its body
// (null until a body is added).
struct ddp_record_builder {
    ddp_builder* builder;
    uint8_t* record;
    uint8_t* id_area;
    uint8_t* body;
};

// Writes the header {8, 1, 0x1000, 0, 0}; used length 8. INVALIDPARAMETER for a null
// builder or buffer or capacity 0; NOMEMORY below 8.
aud_error ddp_builder_init(ddp_builder* builder, uint8_t* buffer, uint16_t capacity);

// ddp_builder_init, then a zeroed option area of the given size (a multiple of 4, else
// INVALIDPARAMETER) behind the header, with the option offset set to 8.
aud_error ddp_builder_init_with_options(ddp_builder* builder, uint8_t* buffer, uint16_t capacity,
                                        uint16_t option_area_size);

// The next free part of the buffer, the size rounded up to a multiple of 4, zeroed; null
// when it does not fit.
uint8_t* ddp_builder_reserve(ddp_builder* builder, size_t size);

// Sets the message class when the message has none yet; otherwise SUCCESS only when the
// class is the given one (INVALIDDATA when it differs).
aud_error ddp_message_set_class(ddp_builder* builder, ddp_message_class message_class);

// Adds an option of the given type and total length (at least 4, so that a walk over the
// options can step past it) at the first free place of the option area where it fits,
// zeroed apart from its length and type. INVALIDPARAMETER for null arguments or a length
// below 4; INVALIDDATA when the message has no option area or holds an option that a walk
// cannot step past; NOMEMORY when there is no room.
aud_error ddp_option_add(ddp_builder* builder, uint8_t type, uint8_t length, uint8_t** option);

// Writes a 48-bit address into the data of an address option.
void ddp_address_write(uint8_t* option, ddp_address address);

// Adds a destination option (0x40) and a source option (0x41) with the two addresses.
aud_error ddp_message_add_addresses(ddp_builder* builder, ddp_address destination,
                                    ddp_address source);

// Adds the addresses of a reply: the received message's source as destination and its
// destination as source.
aud_error ddp_message_add_reply_addresses(ddp_builder* builder,
                                          const ddp_message_addresses* received);

// Appends a record with the given opcode and an id area of the given length (rounded up to
// 4) and no body: header {id-area length + 8, opcode, id-area length, 0}.
aud_error ddp_record_start(ddp_builder* builder, ddp_record_builder* record, uint16_t opcode,
                           uint16_t id_area_length);

// Starts a request record (the message becomes a request; INVALIDDATA when it already has
// another class) with a 4-byte id area {request id, status 0}.
aud_error ddp_message_add_request_id(ddp_builder* builder, ddp_record_builder* record,
                                     uint16_t opcode, uint16_t request_id);

// The same for a response record; the responder's result goes in with
// ddp_record_set_status.
aud_error ddp_message_add_response_id(ddp_builder* builder, ddp_record_builder* record,
                                      uint16_t opcode, uint16_t request_id);

// Writes the status word of a record's id area. INVALIDPARAMETER unless the record has an
// id area of at least 4 bytes.
aud_error ddp_record_set_status(ddp_record_builder* record, uint16_t status);

// Appends the record's body (size rounded up to 4, zeroed) and writes the size as its body
// length. INVALIDPARAMETER for a null or unattached record builder.
aud_error ddp_record_add_body(ddp_record_builder* record, size_t size);

// Appends a zeroed block (size rounded up to 4) to the record and writes its offset from
// the record's start, big-endian, into offset_field (when given). Null, with offset 0
// written, for a null record builder, size 0, or a block that does not fit.
uint8_t* ddp_record_alloc_block(ddp_record_builder* record, uint8_t* offset_field, size_t size);

// ddp_record_alloc_block filled with the data.
uint8_t* ddp_record_add_block(ddp_record_builder* record, uint8_t* offset_field, size_t size,
                              const void* data);

// The text with its terminator as a block; null and offset 0 for a null text.
uint8_t* ddp_record_add_string(ddp_record_builder* record, uint8_t* offset_field, const char* text);

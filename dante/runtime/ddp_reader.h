// Reading received DDP messages: the header, the options with the message's addresses, the
// records one after another, and the texts and blocks a record refers to. Readers refuse
// malformed input with INVALIDDATA and never read outside the message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_message.h"

// A received message: the bytes, their length and the header's 0x1000 word.
struct ddp_packet_reader {
    const uint8_t* message;
    uint16_t length;
    uint16_t header_word;
};

// One record of a message: its packet reader and offset in the message; the record's
// length, opcode, id-area length and body length; the bytes left behind header, id area
// and body; the record's start, its id area and its body (null when the body is empty).
struct ddp_record_reader {
    const ddp_packet_reader* packet;
    uint16_t offset;
    uint16_t record_length;
    uint16_t opcode;
    uint16_t id_area_length;
    uint16_t body_length;
    uint16_t remaining;
    const uint8_t* record;
    const uint8_t* id_area;
    const uint8_t* body;
};

// INVALIDPARAMETER for null arguments or length 0; INVALIDDATA for a message shorter than
// its 8-byte header or longer than 65535 bytes, or a header length below 8.
aud_error ddp_packet_init_reader(ddp_packet_reader* reader, const uint8_t* message, size_t length);

// A reader over the message in a builder. INVALIDPARAMETER for nulls; NOTINITIALISED when
// the builder has no buffer or nothing in it.
aud_error ddp_packet_reader_from_builder(ddp_packet_reader* reader, const ddp_builder* builder);

// The message class from the header flags.
ddp_message_class ddp_packet_get_class(const ddp_packet_reader* reader);

// The offset of the record after the one at current (offset 0: the header; the first
// record follows it). INVALIDPARAMETER unless current is a multiple of 4; INVALIDDATA when
// fewer than 5 bytes follow current, when current is 0 and the header format is not 1, or
// when the record at current is shorter than a record header (the walk could not advance);
// NOTFOUND when fewer than 5 bytes follow the next offset.
aud_error ddp_packet_next_record(const ddp_packet_reader* reader, uint16_t* next, uint16_t current);

// Reads the record at the offset (0: the first record) into the record reader.
// INVALIDPARAMETER for nulls or an offset that is not a multiple of 4; INVALIDDATA when the
// offset is at or beyond the end of the message or the record fails the record check.
aud_error ddp_packet_get_record(const ddp_packet_reader* reader, ddp_record_reader* record,
                                uint16_t offset);

// The record check: INVALIDPARAMETER for nulls or no bytes; INVALIDDATA when fewer bytes
// than a record header are available, the record length is not a multiple of 4, is below 8
// or exceeds the bytes available, the id-area or body length is not a multiple of 4 (except
// for opcode 0x8005), or header, id area and body exceed the record length. Fills the
// record reader; its packet and offset are left empty (ddp_packet_get_record sets them).
aud_error ddp_packet_reader_init(ddp_record_reader* record, const uint8_t* bytes, size_t available);

// ddp_packet_init_reader, then the first record. INVALIDDATA unless the header format is
// 1; NOTFOUND when no record follows the header.
aud_error ddp_packet_reader_init_checked(ddp_packet_reader* reader, ddp_record_reader* record,
                                         const uint8_t* message, size_t length);

// The request id and the status of a record's id area; 0 when the record's id area is
// shorter than 4 bytes.
uint16_t ddp_record_get_request_id(const ddp_record_reader* record);
uint16_t ddp_record_get_status(const ddp_record_reader* record);

// The terminated text at an offset from the record's start; null when the offset is 0, the
// record has no body, the offset lies before the body or at or beyond the record's end, or
// no terminator comes before the record's end.
const char* ddp_packet_get_string(const ddp_record_reader* record, uint16_t offset);

// The bytes at an offset from the record's start; null when the offset is 0, the record
// has no body, the offset lies before the body or offset + size passes the record's end.
const uint8_t* ddp_packet_get_data(const ddp_record_reader* record, uint16_t offset, size_t size);

// ddp_packet_get_data with the offset read from a big-endian 16-bit field.
const uint8_t* ddp_record_get_data_at(const ddp_record_reader* record, const uint8_t* offset_field,
                                      size_t size);

// The 48-bit address held by an address option (8 bytes from the option's start).
ddp_address ddp_address_read(const uint8_t* option);

// An IPv4 address and port as records carry them: 6 bytes, the address then the port, both
// big-endian. The values are in host byte order.
struct ddp_address_port {
    uint32_t address;
    uint16_t port;
};

// Reads the 6 bytes at `bytes`; the caller has checked that they lie inside the record
// (ddp_packet_get_data, ddp_record_get_data_at).
ddp_address_port ddp_read_address_port(const uint8_t* bytes);

// The class and the addresses of a message. NOTFOUND when the message has no option area
// or no destination option; INVALIDDATA when the header length exceeds the message, an
// option runs past the header, an option's length byte is 1, 2 or 3 (the walk could not
// advance past it), or an address option is shorter than 8 bytes.
aud_error ddp_message_get_addresses(const ddp_packet_reader* reader,
                                    ddp_message_addresses* addresses);

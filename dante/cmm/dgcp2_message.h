// dgcp2 messages: the big-endian head, the statuses and the message buffer that one
// datagram is built in or received into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"

// Head sizes of the two forms; form 2 adds the client's port and 8-byte id.
inline constexpr uint16_t DGCP2_HEAD_SIZE_FORM1 = 10;
inline constexpr uint16_t DGCP2_HEAD_SIZE_FORM2 = 20;
// The largest datagram; the body holds the rest after the head.
inline constexpr uint16_t DGCP2_DATAGRAM_MAX = 1472;

// Offsets inside the head.
inline constexpr size_t DGCP2_VERSION_OFFSET = 0;
inline constexpr size_t DGCP2_LENGTH_OFFSET = 2;
inline constexpr size_t DGCP2_SEQNUM_OFFSET = 4;
inline constexpr size_t DGCP2_OPCODE_OFFSET = 6;
inline constexpr size_t DGCP2_STATUS_OFFSET = 8;
inline constexpr size_t DGCP2_CLIENT_PORT_OFFSET = 10;
inline constexpr size_t DGCP2_CLIENT_ID_OFFSET = 12;

// Opcodes every dgcp2 server knows.
enum : uint16_t {
    DGCP2_OPCODE_KEEPALIVE = 0,
    DGCP2_OPCODE_CONNECT = 1,
    DGCP2_OPCODE_DISCONNECT = 2,
};

// The kind or status word of the head: request, response, event or an error status.
enum dgcp2_status : uint16_t {
    DGCP2_STATUS_REQUEST = 0,
    DGCP2_STATUS_RESPONSE = 1,
    DGCP2_STATUS_EVENT = 2,
    DGCP2_STATUS_OPCODE_ERROR = 48,
    DGCP2_STATUS_UNRECOGNISED_OPCODE = 49,
    DGCP2_STATUS_UNSUPPORTED_OPCODE = 50,
    DGCP2_STATUS_SERVER_ERROR = 128,
    DGCP2_STATUS_NOT_CONNECTED = 129,
    DGCP2_STATUS_TOO_MANY_CLIENTS = 130,
    DGCP2_STATUS_INVALID_API = 256,
    DGCP2_STATUS_INVALID_DATA = 257,
    DGCP2_STATUS_INVALID_STATE = 258,
    DGCP2_STATUS_SYSTEM_ERROR = 259,
};

// Text of a status ("Request", "Response", ...; "?" for one without a text of its own).
const char* dgcp2_status_to_string(uint16_t status);
// The error a status stands for: SUCCESS for request, response and event; SYSTEM for a
// value without a row.
aud_error dgcp2_status_to_error(uint16_t status);

// The client's identity in a form 2 head.
struct dgcp2_client_id {
    aud_id64 id;
    uint16_t port;
};

// One datagram being built or received. The head's length field is the length of what
// is in data.
struct dgcp2_message {
    uint8_t form;            // 1 or 2
    uint16_t head_size;      // DGCP2_HEAD_SIZE_FORM1 or _FORM2
    uint16_t body_max;       // room for the body after the head
    dgcp2_client_id client;  // written into every form 2 head
    uint8_t data[DGCP2_DATAGRAM_MAX];
};

// Prepares an empty message of the form (1 or 2) with the client id (optional, zero
// without it). INVALIDPARAMETER for a null message or another form.
aud_error dgcp2_message_init(dgcp2_message* message, uint8_t form, const dgcp2_client_id* client);

// Writes a request head: version, length = head size, sequence 0, the opcode, kind 0
// (request) and, in form 2, the client's port and id. The body is empty afterwards.
aud_error dgcp2_message_write_head(dgcp2_message* message, uint16_t version, uint16_t opcode);

// Head fields (0 for a null message).
uint16_t dgcp2_message_get_version(const dgcp2_message* message);
uint16_t dgcp2_message_get_length(const dgcp2_message* message);
uint16_t dgcp2_message_get_seqnum(const dgcp2_message* message);
uint16_t dgcp2_message_get_opcode(const dgcp2_message* message);
uint16_t dgcp2_message_get_status(const dgcp2_message* message);

void dgcp2_message_set_seqnum(dgcp2_message* message, uint16_t seqnum);
void dgcp2_message_set_status(dgcp2_message* message, uint16_t status);

// The body and its length (the length field less the head); null for a null message or
// one whose length field is shorter than its head.
const uint8_t* dgcp2_message_get_body(const dgcp2_message* message, uint16_t* length);

// Checks a received datagram of size bytes against the head of the form: INVALIDDATA when
// it is smaller than the head, MSGSIZE when the length field differs from the size.
aud_error dgcp2_message_check_received(const dgcp2_message* message, size_t size);

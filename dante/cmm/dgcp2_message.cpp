/*
 * Builds and reads the head of a dgcp2 datagram inside a fixed buffer and turns status codes into
 * texts and errors. dgcp2_message_init comes first, since the head size it sets for the form
 * governs the later steps. An outgoing message then gets its head written and its sequence number
 * after that. An incoming one should pass dgcp2_message_check_received before its fields or body
 * are used, because the getters do not know how many bytes arrived.
 */
#include "dante/cmm/dgcp2_message.h"

#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

struct status_row {
    uint16_t status;
    const char* text;
    aud_error error;
};

// Every status with its text and error; values not listed read "?" and SYSTEM.
constexpr status_row kStatusTable[] = {
    {0, "Request", AUD_SUCCESS},
    {1, "Response", AUD_SUCCESS},
    {2, "Event", AUD_SUCCESS},
    {16, "?", AUD_ERR_VERSION},
    {20, "?", AUD_ERR_VERSION},
    {21, "?", AUD_ERR_VERSION},
    {22, "?", AUD_ERR_VERSION},
    {32, "?", AUD_ERR_MSGSIZE},
    {33, "?", AUD_ERR_MSGSIZE},
    {34, "?", AUD_ERR_MSGSIZE},
    {35, "?", AUD_ERR_MSGSIZE},
    {48, "Opcode error", AUD_ERR_INVALIDDATA},
    {49, "Unrecognised opcode", AUD_ERR_INVALIDDATA},
    {50, "Unsupported opcode", AUD_ERR_NOTSUPPORTED},
    {64, "?", AUD_ERR_INVALIDDATA},
    {128, "Server error", AUD_ERR_SYSTEM},
    {129, "Not connected", AUD_ERR_NOTCONN},
    {130, "Too many clients", AUD_ERR_NOBUFS},
    {256, "Invalid API", AUD_ERR_INVALIDDATA},
    {257, "Invalid Data", AUD_ERR_INVALIDDATA},
    {258, "Invalid State", AUD_ERR_INVALIDSTATE},
    {259, "System error", AUD_ERR_SYSTEM},
};

// Null for an unlisted status leaves the fallback to the two callers: 130 gives "Too many clients"
// and NOBUFS, while 131 gives "?" and SYSTEM.
const status_row* find_status(uint16_t status) {
    for (const status_row& row : kStatusTable) {
        if (row.status == status) return &row;
    }
    return nullptr;
}

// A null message reads as 0, which a caller cannot tell from a field that holds 0.
uint16_t head_field(const dgcp2_message* message, size_t offset) {
    return message != nullptr ? ddp_get_u16(message->data + offset) : 0;
}

}  // namespace

const char* dgcp2_status_to_string(uint16_t status) {
    const status_row* row = find_status(status);
    return row != nullptr ? row->text : "?";
}

// Statuses 0, 1 and 2 all give SUCCESS, so success alone does not tell a response from an event.
aud_error dgcp2_status_to_error(uint16_t status) {
    const status_row* row = find_status(status);
    return row != nullptr ? row->error : AUD_ERR_SYSTEM;
}

aud_error dgcp2_message_init(dgcp2_message* message, uint8_t form, const dgcp2_client_id* client) {
    // Checked before anything is written, so a refused call leaves the message as it was.
    if (message == nullptr || (form != 1 && form != 2)) return AUD_ERR_INVALIDPARAMETER;
    std::memset(message, 0, sizeof *message);
    message->form = form;
    message->head_size = form == 1 ? DGCP2_HEAD_SIZE_FORM1 : DGCP2_HEAD_SIZE_FORM2;
    // Head and body share one datagram, so the longer the form's head, the less room for the body.
    message->body_max = static_cast<uint16_t>(DGCP2_DATAGRAM_MAX - message->head_size);
    if (client != nullptr) message->client = *client;
    return AUD_SUCCESS;
}

aud_error dgcp2_message_write_head(dgcp2_message* message, uint16_t version, uint16_t opcode) {
    // A head size of 0 marks a message that was zeroed but never initialised.
    if (message == nullptr || message->head_size == 0) return AUD_ERR_INVALIDPARAMETER;
    // This wipes the sequence number too, so it must be set after the head is written. Bytes
    // behind the head stay.
    std::memset(message->data, 0, message->head_size);
    ddp_put_u16(message->data + DGCP2_VERSION_OFFSET, version);
    // Counts the head alone. Whoever adds a body must raise this field, or dgcp2_message_get_body
    // reports a length of 0.
    ddp_put_u16(message->data + DGCP2_LENGTH_OFFSET, message->head_size);
    ddp_put_u16(message->data + DGCP2_OPCODE_OFFSET, opcode);
    ddp_put_u16(message->data + DGCP2_STATUS_OFFSET, DGCP2_STATUS_REQUEST);
    if (message->form == 2) {
        ddp_put_u16(message->data + DGCP2_CLIENT_PORT_OFFSET, message->client.port);
        std::memcpy(message->data + DGCP2_CLIENT_ID_OFFSET, message->client.id.data,
                    sizeof message->client.id.data);
    }
    return AUD_SUCCESS;
}

uint16_t dgcp2_message_get_version(const dgcp2_message* message) {
    return head_field(message, DGCP2_VERSION_OFFSET);
}

uint16_t dgcp2_message_get_length(const dgcp2_message* message) {
    return head_field(message, DGCP2_LENGTH_OFFSET);
}

uint16_t dgcp2_message_get_seqnum(const dgcp2_message* message) {
    return head_field(message, DGCP2_SEQNUM_OFFSET);
}

uint16_t dgcp2_message_get_opcode(const dgcp2_message* message) {
    return head_field(message, DGCP2_OPCODE_OFFSET);
}

uint16_t dgcp2_message_get_status(const dgcp2_message* message) {
    return head_field(message, DGCP2_STATUS_OFFSET);
}

void dgcp2_message_set_seqnum(dgcp2_message* message, uint16_t seqnum) {
    if (message != nullptr) ddp_put_u16(message->data + DGCP2_SEQNUM_OFFSET, seqnum);
}

void dgcp2_message_set_status(dgcp2_message* message, uint16_t status) {
    if (message != nullptr) ddp_put_u16(message->data + DGCP2_STATUS_OFFSET, status);
}

const uint8_t* dgcp2_message_get_body(const dgcp2_message* message, uint16_t* length) {
    // Zeroed first, so each null return comes with length 0.
    if (length != nullptr) *length = 0;
    if (message == nullptr) return nullptr;
    const uint16_t total = dgcp2_message_get_length(message);
    // A total below the head size would wrap round in the subtraction, and one above the maximum
    // would reach past the datagram. A total equal to the head size is valid: a non-null pointer
    // with length 0.
    if (total < message->head_size || total > DGCP2_DATAGRAM_MAX) return nullptr;
    if (length != nullptr) *length = static_cast<uint16_t>(total - message->head_size);
    return message->data + message->head_size;
}

aud_error dgcp2_message_check_received(const dgcp2_message* message, size_t size) {
    if (message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Tested before the length field is read: in a reused buffer a short datagram would leave
    // bytes of an earlier one there.
    if (size < message->head_size) return AUD_ERR_INVALIDDATA;
    // The match must be exact, so trailing bytes are refused just like a truncated body.
    if (dgcp2_message_get_length(message) != size) return AUD_ERR_MSGSIZE;
    return AUD_SUCCESS;
}

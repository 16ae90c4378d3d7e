/*
 * Writes and reads the 10-byte head of local IPC messages, and turns status kinds into texts and
 * error codes. When a message is built, conmon_ipc_message_start has to come first, since it
 * clears the message; the setters then change single words of the head in place. The getters read
 * at fixed offsets without testing for null or length, so the caller must already know that a
 * whole head is there. Texts and errors come from one table, searched by status kind.
 */
#include "dante/conmon/conmon_ipc.h"

#include <cstring>

#include "dante/conmon/conmon_ipc_fields.h"

namespace {

struct status_row {
    uint16_t kind;
    const char* text;
    aud_error error;
};

constexpr status_row STATUS_TABLE[] = {
    {CONMON_IPC_STATUS_REQUEST, "Request", AUD_SUCCESS},
    {CONMON_IPC_STATUS_RESPONSE, "Response", AUD_SUCCESS},
    {CONMON_IPC_STATUS_EVENT, "Event", AUD_SUCCESS},
    {CONMON_IPC_STATUS_INVALID_VERSION, "Invalid version", AUD_ERR_VERSION},
    {CONMON_IPC_STATUS_INVALID_SIZE, "Invalid size", AUD_ERR_INVALIDDATA},
    {CONMON_IPC_STATUS_INVALID_OPCODE, "Invalid opcode", AUD_ERR_INVALIDDATA},
    {CONMON_IPC_STATUS_INVALID_STATUS, "Invalid status", AUD_ERR_INVALIDDATA},
    {CONMON_IPC_STATUS_INVALID_DATA, "Invalid data", AUD_ERR_INVALIDDATA},
    {CONMON_IPC_STATUS_INTERNAL_ERROR, "Internal error", AUD_ERR_SYSTEM},
    {CONMON_IPC_STATUS_NOT_SUPPORTED, "Not Supported", AUD_ERR_NOTSUPPORTED},
    {CONMON_IPC_STATUS_TIMEOUT, "Timeout", AUD_ERR_TIMEDOUT},
    {CONMON_IPC_STATUS_INVALID_STATE, "Invalid State", AUD_ERR_INVALIDSTATE},
    {CONMON_IPC_STATUS_NO_BUFFERS, "No Buffers", AUD_ERR_NOBUFS},
    {CONMON_IPC_STATUS_NOT_FOUND, "Not Found", AUD_ERR_NOTFOUND},
};

// Expects a bare kind, not a whole status word: 0xF000 matches no row, while
// conmon_ipc_get_status_kind masks it to 0, the request row. The result points into the static
// table, so nobody has to free it.
const status_row* find_status(uint16_t kind) {
    for (const status_row& row : STATUS_TABLE) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

}  // namespace

const char* conmon_ipc_status_to_string(uint16_t kind) {
    const status_row* row = find_status(kind);
    return row != nullptr ? row->text : nullptr;
}

aud_error conmon_ipc_status_to_error(uint16_t kind) {
    const status_row* row = find_status(kind);
    return row != nullptr ? row->error : AUD_ERR_SYSTEM;
}

aud_error conmon_ipc_message_start(uint8_t* buffer, size_t capacity, uint16_t version,
                                   uint16_t opcode, uint16_t status, size_t length) {
    if (buffer == nullptr || length < CONMON_IPC_HEAD_SIZE) return AUD_ERR_INVALIDPARAMETER;
    // The 65535 limit keeps the cast to the 16-bit length field from cutting the value: 65546
    // would be stored as 10.
    if (length > capacity || length > UINT16_MAX) return AUD_ERR_NOMEMORY;
    // Clears the sequence and any body bytes that a builder leaves unwritten, so the body and the
    // sequence must be filled in after this call.
    std::memset(buffer, 0, length);
    conmon_ipc_put_u16(buffer + CONMON_IPC_VERSION_OFFSET, version);
    conmon_ipc_put_u16(buffer + CONMON_IPC_LENGTH_OFFSET, static_cast<uint16_t>(length));
    conmon_ipc_put_u16(buffer + CONMON_IPC_OPCODE_OFFSET, opcode);
    conmon_ipc_put_u16(buffer + CONMON_IPC_STATUS_OFFSET, status);
    return AUD_SUCCESS;
}

uint16_t conmon_ipc_get_version(const uint8_t* message) {
    return conmon_ipc_get_u16(message + CONMON_IPC_VERSION_OFFSET);
}

uint16_t conmon_ipc_get_length(const uint8_t* message) {
    return conmon_ipc_get_u16(message + CONMON_IPC_LENGTH_OFFSET);
}

uint16_t conmon_ipc_get_sequence(const uint8_t* message) {
    return conmon_ipc_get_u16(message + CONMON_IPC_SEQUENCE_OFFSET);
}

uint16_t conmon_ipc_get_opcode(const uint8_t* message) {
    return conmon_ipc_get_u16(message + CONMON_IPC_OPCODE_OFFSET);
}

uint16_t conmon_ipc_get_status(const uint8_t* message) {
    return conmon_ipc_get_u16(message + CONMON_IPC_STATUS_OFFSET);
}

uint16_t conmon_ipc_get_status_kind(const uint8_t* message) {
    return conmon_ipc_get_status(message) & CONMON_IPC_STATUS_KIND_MASK;
}

void conmon_ipc_set_sequence(uint8_t* message, uint16_t sequence) {
    conmon_ipc_put_u16(message + CONMON_IPC_SEQUENCE_OFFSET, sequence);
}

// Replaces the whole word, so a no-response mark set earlier is lost unless the new status
// includes it.
void conmon_ipc_set_status(uint8_t* message, uint16_t status) {
    conmon_ipc_put_u16(message + CONMON_IPC_STATUS_OFFSET, status);
}

void conmon_ipc_set_no_response(uint8_t* message) {
    // The OR leaves the low 12 bits alone: a request's 0x0000 becomes 0xF000 and still reads as
    // kind 0.
    conmon_ipc_set_status(message, conmon_ipc_get_status(message) | CONMON_IPC_NO_RESPONSE_MARK);
}

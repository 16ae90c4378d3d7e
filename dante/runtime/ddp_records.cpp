/*
 * Fills the bodies of outgoing DDP records and decodes those of incoming ones. The adders check
 * their arguments, let `ddp_record_add_body` reserve the fixed body, then write big and small
 * fields at fixed offsets through `record->body`; text or data of variable length goes into a
 * separate block that the body refers to by offset. The readers first pass the record through
 * `readable`, then resolve its offsets and decode into a local struct. That struct reaches the
 * caller in the last step, so a failed read leaves the caller's outputs as they were.
 */
#include "dante/runtime/ddp_records.h"

#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

// Rounds up to the next multiple of 4: 12 stays 12, while 13 becomes 16.
constexpr size_t round_up4(size_t size) {
    return (size + 3) & ~static_cast<size_t>(3);
}

// A ConMon message carried in a 0x2003 record starts with a 24-byte head whose 16-bit field
// at offset 2 is its total length.
constexpr size_t CONMON_HEAD_SIZE = 24;
constexpr size_t CONMON_LENGTH_FIELD = 2;

// Minimum record lengths of the received records: header, id area and the fixed body.
constexpr size_t RX_MESSAGE_MIN_RECORD = DDP_RECORD_BODY_OFFSET + DDP_RX_MESSAGE_BODY_SIZE;
constexpr size_t SUBSCRIPTION_STATUS_MIN_RECORD =
    DDP_RECORD_BODY_OFFSET + DDP_SUBSCRIPTION_STATUS_BODY_SIZE;

// Tells whether `size` bytes, padded to a multiple of 4, still go into the space left in the
// builder. A record without a builder, or a builder without a buffer, has no room for anything.
// Callers adding a body and a block must round each one before summing, as each is padded by
// itself.
bool fits(const ddp_record_builder* record, size_t size) {
    const ddp_builder* builder = record->builder;
    return builder != nullptr && builder->buffer != nullptr &&
           round_up4(size) <= static_cast<size_t>(builder->capacity - builder->used);
}

// The checks shared by the readers: the opcode, a record of the minimum length whose body
// holds the fixed fields, and no error response (its body carries no content).
bool readable(const ddp_record_reader* record, uint16_t opcode, size_t min_record,
              size_t body_size) {
    // The null tests come first because the later conditions read through these pointers.
    if (record == nullptr || record->record == nullptr || record->opcode != opcode ||
        record->record_length < min_record || record->body == nullptr ||
        record->body_length < body_size) {
        return false;
    }
    // The status counts only in a response; for a packet of another class it is not looked at and
    // the record stays readable.
    return !(ddp_packet_get_class(record->packet) == DDP_CLASS_RESPONSE &&
             ddp_record_get_status(record) != 0);
}

// The text an offset field refers to: true with null for offset 0, true with the text when
// it lies wholly inside the record, false otherwise.
bool read_text(const ddp_record_reader* record, const uint8_t* offset_field, const char** text) {
    uint16_t offset = ddp_get_u16(offset_field);
    *text = offset != 0 ? ddp_packet_get_string(record, offset) : nullptr;
    // A null text alone is ambiguous: with offset 0 there is no text, with another offset the
    // lookup failed and the record must be refused.
    return offset == 0 || *text != nullptr;
}

// Decodes the layout shared by the response and the push; only the opcode asked for tells them
// apart. The device name is not copied here: the result holds the pointer that `read_text`
// obtained. `request_id` may be null when the caller has no use for it.
aud_error subscription_state_read(const ddp_record_reader* record, uint16_t opcode,
                                  uint16_t* request_id, ddp_subscription_status* result) {
    if (result == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (!readable(record, opcode, SUBSCRIPTION_STATUS_MIN_RECORD,
                  DDP_SUBSCRIPTION_STATUS_BODY_SIZE)) {
        return AUD_ERR_INVALIDDATA;
    }
    const uint8_t* body = record->body;
    ddp_subscription_status status{};
    if (!read_text(record, body + 6, &status.device_name)) return AUD_ERR_INVALIDDATA;
    status.rx_entry_index = ddp_get_u16(body);
    status.channel_type = ddp_get_u16(body + 2);
    status.port = ddp_get_u16(body + 4);
    std::memcpy(status.domain_id, body + 8, DDP_DOMAIN_ID_SIZE);
    status.rx_status = ddp_get_u16(body + 24);
    status.process_id = ddp_get_u16(body + 26);
    std::memcpy(status.device_id.data, body + 28, sizeof status.device_id.data);
    status.value = ddp_get_u32(body + 36);
    status.validity_flags = ddp_get_u32(body + 40);
    // A count is taken only when its validity bit is set. With flags 0x2, `connections_available`
    // is 0 whatever byte 44 holds, and `connections_active` is byte 45.
    status.connections_available = (status.validity_flags & 0x1) != 0 ? body[44] : 0;
    status.connections_active = (status.validity_flags & 0x2) != 0 ? body[45] : 0;
    if (request_id != nullptr) *request_id = ddp_record_get_request_id(record);
    *result = status;
    return AUD_SUCCESS;
}

}  // namespace

aud_error ddp_control_message_body_add(ddp_record_builder* record, uint16_t type, const void* first,
                                       size_t first_length, const void* second,
                                       size_t second_length) {
    if (record == nullptr || first == nullptr || first_length == 0 ||
        (second_length != 0 && second == nullptr)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    size_t total = first_length + second_length;
    // The total must go into a 16-bit field, and body and block must fit together: a total of 13
    // needs 12 + 16 = 28 bytes. Testing this before the body is added keeps a full builder from
    // ending up with a body that lacks its block.
    if (total > UINT16_MAX ||
        !fits(record, round_up4(DDP_CONTROL_MESSAGE_BODY_SIZE) + round_up4(total))) {
        return AUD_ERR_NOMEMORY;
    }
    aud_error result = ddp_record_add_body(record, DDP_CONTROL_MESSAGE_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = record->body;
    // The block's offset belongs in the body at byte 2, so that field is handed to the allocation.
    uint8_t* block = ddp_record_alloc_block(record, body + 2, total);
    if (block == nullptr) return AUD_ERR_NOMEMORY;
    std::memcpy(block, first, first_length);
    if (second_length != 0) std::memcpy(block + first_length, second, second_length);
    ddp_put_u16(body, static_cast<uint16_t>(total));
    ddp_put_u16(body + 4, type);
    return AUD_SUCCESS;
}

aud_error ddp_rx_message_read(const ddp_record_reader* record, uint16_t* request_id,
                              ddp_rx_message* result) {
    if (result == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (!readable(record, DDP_OPCODE_CONMON_RX_MESSAGE, RX_MESSAGE_MIN_RECORD,
                  DDP_RX_MESSAGE_BODY_SIZE)) {
        return AUD_ERR_INVALIDDATA;
    }
    const uint8_t* body = record->body;
    ddp_rx_message message{};
    message.channel_type = ddp_get_u16(body + 4);
    if (!read_text(record, body + 6, &message.sender_name)) return AUD_ERR_INVALIDDATA;
    // Offset 0 means no message: the length field is then ignored, and the result keeps a null
    // message with length 0.
    if (ddp_get_u16(body + 2) != 0) {
        uint16_t length = ddp_get_u16(body);
        message.message = ddp_record_get_data_at(record, body + 2, length);
        // The head must be known to be present before its length field is read below.
        if (message.message == nullptr || length < CONMON_HEAD_SIZE) return AUD_ERR_INVALIDDATA;
        uint16_t own_length = ddp_get_u16(message.message + CONMON_LENGTH_FIELD);
        // The message may be shorter than the space the record gives it, but not longer. With 40
        // bytes in the record, an own length of 32 passes, while 23 and 41 are refused.
        if (own_length < CONMON_HEAD_SIZE || own_length > length) return AUD_ERR_INVALIDDATA;
        // This is the length from the record, which can exceed the message's own length field.
        message.message_length = length;
    }
    if (request_id != nullptr) *request_id = ddp_record_get_request_id(record);
    *result = message;
    return AUD_SUCCESS;
}

aud_error ddp_monitoring_registration_body_add(ddp_record_builder* record,
                                               const ddp_monitoring_registration* registration) {
    if (record == nullptr || registration == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The body is all this record needs, so this is the one step that can run out of space and no
    // check is made ahead of it.
    aud_error result = ddp_record_add_body(record, DDP_MONITORING_REGISTRATION_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = record->body;
    ddp_put_u16(body, registration->register_flag ? 1 : 0);
    ddp_put_u16(body + 2, registration->channel_type);
    ddp_put_u16(body + 4, registration->direction);
    ddp_put_u16(body + 6, registration->port);
    std::memcpy(body + 8, registration->domain_id, DDP_DOMAIN_ID_SIZE);
    ddp_put_u32(body + 24, 1);
    // Copied byte for byte, because the group is already held in network order.
    std::memcpy(body + 28, &registration->multicast_group, 4);
    return AUD_SUCCESS;
}

aud_error ddp_subscription_body_add(ddp_record_builder* record, uint16_t value,
                                    const ddp_subscription* subscription) {
    if (record == nullptr || subscription == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const char* name = subscription->device_name;
    bool has_name = name != nullptr && name[0] != '\0';
    // The body is tested alone first so that the two shortages give different errors. With 40
    // bytes free, the name "abc" fits (36 + 4), "abcd" needs 36 + 8 and gives NOBUFS; with 32 free
    // the result is NOMEMORY.
    if (!fits(record, DDP_SUBSCRIPTION_BODY_SIZE)) return AUD_ERR_NOMEMORY;
    if (has_name && !fits(record, DDP_SUBSCRIPTION_BODY_SIZE + round_up4(std::strlen(name) + 1))) {
        return AUD_ERR_NOBUFS;
    }
    aud_error result = ddp_record_add_body(record, DDP_SUBSCRIPTION_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = record->body;
    ddp_put_u16(body, value);
    ddp_put_u16(body + 2, subscription->subscribe ? 1 : 0);
    ddp_put_u16(body + 4, subscription->channel_type);
    ddp_put_u16(body + 6, subscription->port);
    std::memcpy(body + 12, subscription->domain_id, DDP_DOMAIN_ID_SIZE);
    std::memcpy(body + 28, &subscription->local_address, 4);
    // Without a name nothing is written to the offset field at byte 8.
    if (has_name && ddp_record_add_string(record, body + 8, name) == nullptr) {
        return AUD_ERR_NOBUFS;
    }
    return AUD_SUCCESS;
}

aud_error ddp_subscription_response_read(const ddp_record_reader* record, uint16_t* request_id,
                                         ddp_subscription_status* result) {
    return subscription_state_read(record, DDP_OPCODE_CONMON_SUBSCRIPTION, request_id, result);
}

aud_error ddp_subscription_status_read(const ddp_record_reader* record, uint16_t* request_id,
                                       ddp_subscription_status* result) {
    return subscription_state_read(record, DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, request_id,
                                   result);
}

aud_error ddp_domain_announcement_body_add(ddp_record_builder* record,
                                           const uint8_t domain_id[DDP_DOMAIN_ID_SIZE]) {
    if (record == nullptr || domain_id == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_error result = ddp_record_add_body(record, DDP_DOMAIN_ANNOUNCEMENT_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    // The id is the whole body, starting at its first byte.
    std::memcpy(record->body, domain_id, DDP_DOMAIN_ID_SIZE);
    return AUD_SUCCESS;
}

/*
 * Builds DDP messages front to back in one buffer owned by the caller. The option area, records,
 * bodies and blocks are all taken from ddp_builder_reserve, which moves the shared used count
 * forward and never moves or frees a part, so pointers into the message stay good as long as the
 * buffer does. After initialisation come the records, each started first and then given its body
 * and blocks. A record's length grows only by its own parts, so finish one record before starting
 * the next, or the later record's bytes would fall inside the earlier one's span.
 */
#include "dante/runtime/ddp_builder.h"

#include <algorithm>
#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

// Adding 3 and clearing the two low bits gives the next multiple of 4: 5 becomes 8, while 8 and 0
// stay as they are.
constexpr size_t round_up4(size_t size) {
    return (size + 3) & ~static_cast<size_t>(3);
}

// Record header fields, relative to the record's start.
constexpr size_t RECORD_LENGTH = 0;
constexpr size_t RECORD_OPCODE = 2;
constexpr size_t RECORD_ID_AREA_LENGTH = 4;
constexpr size_t RECORD_BODY_LENGTH = 6;

// The used count reaches the header size only through ddp_builder_init, so a zeroed builder is
// refused here.
bool builder_ready(const ddp_builder* builder) {
    return builder != nullptr && builder->buffer != nullptr && builder->used >= DDP_HEADER_SIZE;
}

// ddp_record_start leaves the record builder untouched when it fails, so one zeroed beforehand is
// still refused by the calls that follow.
bool record_attached(const ddp_record_builder* record) {
    return record != nullptr && builder_ready(record->builder) && record->record != nullptr;
}

// The length is kept in the message itself, so it is read back, increased and rewritten. Callers
// pass the rounded size, because the padding belongs to the record too.
void record_grow(ddp_record_builder* record, size_t added) {
    uint8_t* length = record->record + RECORD_LENGTH;
    ddp_put_u16(length, static_cast<uint16_t>(ddp_get_u16(length) + added));
}

aud_error add_record_with_id(ddp_builder* builder, ddp_record_builder* record, uint16_t opcode,
                             uint16_t request_id, ddp_message_class message_class) {
    if (builder == nullptr || record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The class is settled before any space is taken, so a request record refused in a response
    // message appends nothing.
    aud_error result = ddp_message_set_class(builder, message_class);
    if (result != AUD_SUCCESS) return result;
    result = ddp_record_start(builder, record, opcode, DDP_RECORD_ID_AREA_SIZE);
    if (result != AUD_SUCCESS) return result;
    ddp_put_u16(record->id_area, request_id);
    ddp_put_u16(record->id_area + 2, 0);
    return AUD_SUCCESS;
}

}  // namespace

aud_error ddp_builder_init(ddp_builder* builder, uint8_t* buffer, uint16_t capacity) {
    if (builder == nullptr || buffer == nullptr || capacity == 0) return AUD_ERR_INVALIDPARAMETER;
    if (capacity < DDP_HEADER_SIZE) return AUD_ERR_NOMEMORY;
    builder->buffer = buffer;
    builder->capacity = capacity;
    builder->used = DDP_HEADER_SIZE;
    ddp_put_u16(buffer + DDP_HEADER_LENGTH_OFFSET, DDP_HEADER_SIZE);
    ddp_put_u16(buffer + DDP_HEADER_FORMAT_OFFSET, DDP_HEADER_FORMAT);
    ddp_put_u16(buffer + DDP_HEADER_WORD_OFFSET, DDP_HEADER_WORD);
    buffer[DDP_HEADER_FLAGS_OFFSET] = 0;
    buffer[DDP_HEADER_OPTION_OFFSET] = 0;
    return AUD_SUCCESS;
}

aud_error ddp_builder_init_with_options(ddp_builder* builder, uint8_t* buffer, uint16_t capacity,
                                        uint16_t option_area_size) {
    // Tested before the header is written, so a bad size leaves builder and buffer unchanged.
    if (option_area_size % 4 != 0) return AUD_ERR_INVALIDPARAMETER;
    aud_error result = ddp_builder_init(builder, buffer, capacity);
    if (result != AUD_SUCCESS) return result;
    if (ddp_builder_reserve(builder, option_area_size) == nullptr) return AUD_ERR_NOMEMORY;
    // The header length has to include the option area, since ddp_option_add takes it as the limit
    // of its walk: an area of 16 gives 24.
    ddp_put_u16(buffer + DDP_HEADER_LENGTH_OFFSET,
                static_cast<uint16_t>(DDP_HEADER_SIZE + option_area_size));
    buffer[DDP_HEADER_OPTION_OFFSET] = DDP_FIRST_OPTION_OFFSET;
    return AUD_SUCCESS;
}

uint8_t* ddp_builder_reserve(ddp_builder* builder, size_t size) {
    if (builder == nullptr || builder->buffer == nullptr) return nullptr;
    size_t rounded = round_up4(size);
    // Compared with the space left rather than by adding to the used count, which is 16 bits wide.
    if (rounded > static_cast<size_t>(builder->capacity - builder->used)) return nullptr;
    uint8_t* part = builder->buffer + builder->used;
    // The caller's buffer may hold old bytes. Zeroing also marks an option area as free, because
    // ddp_option_add takes a zero length byte for an empty place.
    std::memset(part, 0, rounded);
    builder->used = static_cast<uint16_t>(builder->used + rounded);
    return part;
}

aud_error ddp_message_set_class(ddp_builder* builder, ddp_message_class message_class) {
    if (!builder_ready(builder)) return AUD_ERR_INVALIDPARAMETER;
    uint8_t& flags = builder->buffer[DDP_HEADER_FLAGS_OFFSET];
    // The first record decides the class and other flag bits are kept. Further records of the same
    // class pass, so one message can hold several.
    if ((flags & DDP_CLASS_MASK) == DDP_CLASS_NONE) {
        flags = static_cast<uint8_t>((flags & ~DDP_CLASS_MASK) | (message_class & DDP_CLASS_MASK));
        return AUD_SUCCESS;
    }
    return (flags & DDP_CLASS_MASK) == message_class ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
}

aud_error ddp_option_add(ddp_builder* builder, uint8_t type, uint8_t length, uint8_t** option) {
    if (!builder_ready(builder) || length == 0 || option == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // An option shorter than 4 bytes could never be stepped past by a walk over the options.
    if (length < 4) return AUD_ERR_INVALIDPARAMETER;
    uint8_t* buffer = builder->buffer;
    size_t header_length = ddp_get_u16(buffer + DDP_HEADER_LENGTH_OFFSET);
    size_t position = buffer[DDP_HEADER_OPTION_OFFSET];
    if (header_length == 0 || position == 0) return AUD_ERR_INVALIDDATA;
    // The walk stays within the header length, the used bytes and offset 255. With a header length
    // of 24, options of length 8 go to offsets 8 and 16, and a third finds no room.
    size_t end = std::min<size_t>({header_length, 255, builder->used});
    while (position + length <= end) {
        uint8_t* place = buffer + position;
        if (place[0] == 0) {
            std::memset(place, 0, length);
            place[0] = length;
            place[1] = type;
            *option = place;
            return AUD_SUCCESS;
        }
        size_t step = place[0] & DDP_OPTION_LENGTH_MASK;
        // A step of zero would keep the walk at the same place for ever.
        if (step == 0) return AUD_ERR_INVALIDDATA;
        position += step;
    }
    return AUD_ERR_NOMEMORY;
}

// Bytes 0 and 1 hold the option's length and type, so the node takes bytes 2 to 5 and the
// component bytes 6 and 7.
void ddp_address_write(uint8_t* option, ddp_address address) {
    ddp_put_u32(option + 2, ddp_address_get_node(address));
    ddp_put_u16(option + 6, ddp_address_get_component(address));
}

aud_error ddp_message_add_addresses(ddp_builder* builder, ddp_address destination,
                                    ddp_address source) {
    uint8_t* option = nullptr;
    aud_error result =
        ddp_option_add(builder, DDP_OPTION_DESTINATION, DDP_ADDRESS_OPTION_LENGTH, &option);
    if (result != AUD_SUCCESS) return result;
    ddp_address_write(option, destination);
    result = ddp_option_add(builder, DDP_OPTION_SOURCE, DDP_ADDRESS_OPTION_LENGTH, &option);
    if (result != AUD_SUCCESS) return result;
    ddp_address_write(option, source);
    return AUD_SUCCESS;
}

aud_error ddp_message_add_reply_addresses(ddp_builder* builder,
                                          const ddp_message_addresses* received) {
    if (received == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return ddp_message_add_addresses(builder, received->source, received->destination);
}

aud_error ddp_record_start(ddp_builder* builder, ddp_record_builder* record, uint16_t opcode,
                           uint16_t id_area_length) {
    if (!builder_ready(builder) || record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    uint8_t* start = ddp_builder_reserve(builder, DDP_RECORD_HEADER_SIZE + size_t{id_area_length});
    if (start == nullptr) return AUD_ERR_NOMEMORY;
    // The length counts the record header as well: an id area of 4 gives 12, which is also the
    // offset of whatever is added next.
    ddp_put_u16(start + RECORD_LENGTH,
                static_cast<uint16_t>(id_area_length + DDP_RECORD_HEADER_SIZE));
    ddp_put_u16(start + RECORD_OPCODE, opcode);
    ddp_put_u16(start + RECORD_ID_AREA_LENGTH, id_area_length);
    ddp_put_u16(start + RECORD_BODY_LENGTH, 0);
    record->builder = builder;
    record->record = start;
    record->id_area = start + DDP_RECORD_HEADER_SIZE;
    record->body = nullptr;
    return AUD_SUCCESS;
}

aud_error ddp_message_add_request_id(ddp_builder* builder, ddp_record_builder* record,
                                     uint16_t opcode, uint16_t request_id) {
    return add_record_with_id(builder, record, opcode, request_id, DDP_CLASS_REQUEST);
}

aud_error ddp_message_add_response_id(ddp_builder* builder, ddp_record_builder* record,
                                      uint16_t opcode, uint16_t request_id) {
    return add_record_with_id(builder, record, opcode, request_id, DDP_CLASS_RESPONSE);
}

aud_error ddp_record_set_status(ddp_record_builder* record, uint16_t status) {
    // The status is the second word of the id area, so a shorter area has no place for it.
    if (!record_attached(record) ||
        ddp_get_u16(record->record + RECORD_ID_AREA_LENGTH) < DDP_RECORD_ID_AREA_SIZE) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    ddp_put_u16(record->id_area + 2, status);
    return AUD_SUCCESS;
}

// The header stores the body's size but no offset, so add the body once, right behind the id area
// and before any block.
aud_error ddp_record_add_body(ddp_record_builder* record, size_t size) {
    if (!record_attached(record)) return AUD_ERR_INVALIDPARAMETER;
    if (size > UINT16_MAX) return AUD_ERR_NOMEMORY;
    uint8_t* body = ddp_builder_reserve(record->builder, size);
    if (body == nullptr) return AUD_ERR_NOMEMORY;
    record->body = body;
    // The record grows by the rounded size while the body length keeps the exact one: a body of 10
    // adds 12 to the record and is stored as 10.
    record_grow(record, round_up4(size));
    ddp_put_u16(record->record + RECORD_BODY_LENGTH, static_cast<uint16_t>(size));
    return AUD_SUCCESS;
}

uint8_t* ddp_record_alloc_block(ddp_record_builder* record, uint8_t* offset_field, size_t size) {
    uint8_t* block = nullptr;
    if (record_attached(record) && size != 0) {
        block = ddp_builder_reserve(record->builder, size);
    }
    uint16_t offset = 0;
    if (block != nullptr) {
        // Taken from the record's start, not the message's. In a record with a 4-byte id area and
        // a 12-byte body the first block gets offset 24; if it has 5 bytes, the next gets 32.
        // Offset 0 is the record's own header, so it can stand for no block.
        offset = static_cast<uint16_t>(block - record->record);
        record_grow(record, round_up4(size));
    }
    if (offset_field != nullptr) ddp_put_u16(offset_field, offset);
    return block;
}

uint8_t* ddp_record_add_block(ddp_record_builder* record, uint8_t* offset_field, size_t size,
                              const void* data) {
    uint8_t* block = ddp_record_alloc_block(record, offset_field, size);
    // Only the exact size is copied, so the padding stays zero; without data the whole block does.
    if (block != nullptr && data != nullptr) std::memcpy(block, data, size);
    return block;
}

uint8_t* ddp_record_add_string(ddp_record_builder* record, uint8_t* offset_field,
                               const char* text) {
    if (text == nullptr) {
        if (offset_field != nullptr) ddp_put_u16(offset_field, 0);
        return nullptr;
    }
    // The terminator counts: "abc" fills 4 bytes, "abcd" takes 8. An empty text still gets a block
    // and a nonzero offset, unlike a null one.
    return ddp_record_add_block(record, offset_field, std::strlen(text) + 1, text);
}

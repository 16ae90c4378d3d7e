/*
 * Checks and decodes DDP messages in place, without copying their bytes. A packet reader is set up
 * first; ddp_packet_next_record then steps along the length fields, and ddp_packet_get_record
 * checks one record and fills a record reader from it. Texts and blocks are found through offsets
 * counted from the record's start, each checked against the record's end. The address options in
 * the header are read separately by ddp_message_get_addresses. Returned pointers lead into the
 * message, which must therefore outlive the readers.
 */
#include "dante/runtime/ddp_reader.h"

#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

// 20 stays 20 and 21 becomes 24. Working in size_t keeps 65533 from wrapping to 0 when it is
// rounded up to 65536.
constexpr size_t round_up4(size_t size) {
    return (size + 3) & ~static_cast<size_t>(3);
}

// A walk over the records needs the 16-bit length and a little more at each position.
constexpr size_t MIN_BYTES_AT_RECORD = 5;

// Offset of the record's body from the record's start.
size_t body_offset(const ddp_record_reader* record) {
    // An id area of 4 bytes puts the body at offset 12.
    return DDP_RECORD_HEADER_SIZE + size_t{record->id_area_length};
}

// True when [offset, offset + size) lies in the record's body area or behind it, inside the
// record.
bool record_holds(const ddp_record_reader* record, size_t offset, size_t size) {
    if (record == nullptr || record->record == nullptr || offset == 0 || record->body == nullptr) {
        return false;
    }
    // The offset is compared before it is subtracted, so the unsigned difference cannot wrap, and
    // no sum of offset and size can overflow. In a 32-byte record with a 4-byte id area, offset 12
    // with size 20 fits, while offset 16 with size 20 does not.
    return offset >= body_offset(record) && offset <= record->record_length &&
           size <= record->record_length - offset;
}

}  // namespace

aud_error ddp_packet_init_reader(ddp_packet_reader* reader, const uint8_t* message, size_t length) {
    if (reader == nullptr || message == nullptr || length == 0) return AUD_ERR_INVALIDPARAMETER;
    // The upper limit makes the narrowing to 16 bits below lossless.
    if (length < DDP_HEADER_SIZE || length > UINT16_MAX) return AUD_ERR_INVALIDDATA;
    // Only the lower bound is checked here. The record walk and the address reader compare the
    // header length with the message themselves.
    if (ddp_get_u16(message + DDP_HEADER_LENGTH_OFFSET) < DDP_HEADER_SIZE) {
        return AUD_ERR_INVALIDDATA;
    }
    reader->message = message;
    reader->length = static_cast<uint16_t>(length);
    reader->header_word = ddp_get_u16(message + DDP_HEADER_WORD_OFFSET);
    return AUD_SUCCESS;
}

// The length is taken now, so records added to the builder later need a new reader.
aud_error ddp_packet_reader_from_builder(ddp_packet_reader* reader, const ddp_builder* builder) {
    if (reader == nullptr || builder == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (builder->buffer == nullptr || builder->used == 0) return AUD_ERR_NOTINITIALISED;
    return ddp_packet_init_reader(reader, builder->buffer, builder->used);
}

ddp_message_class ddp_packet_get_class(const ddp_packet_reader* reader) {
    if (reader == nullptr || reader->message == nullptr) return DDP_CLASS_NONE;
    // The mask can also give 1, which has no enumerator, so callers should compare with the class
    // they expect.
    return static_cast<ddp_message_class>(reader->message[DDP_HEADER_FLAGS_OFFSET] &
                                          DDP_CLASS_MASK);
}

aud_error ddp_packet_next_record(const ddp_packet_reader* reader, uint16_t* next,
                                 uint16_t current) {
    if (reader == nullptr || reader->message == nullptr || next == nullptr || current % 4 != 0) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    if (size_t{current} + MIN_BYTES_AT_RECORD > reader->length) return AUD_ERR_INVALIDDATA;
    const uint8_t* at = reader->message + current;
    // The header and a record both begin with their 16-bit length, so one read serves for either.
    size_t step = ddp_get_u16(at);
    if (current == 0) {
        if (ddp_get_u16(at + DDP_HEADER_FORMAT_OFFSET) != DDP_HEADER_FORMAT) {
            return AUD_ERR_INVALIDDATA;
        }
    } else if (step < DDP_RECORD_HEADER_SIZE) {
        return AUD_ERR_INVALIDDATA;
    }
    size_t following = current + round_up4(step);
    // Up to 4 bytes left at the end are ignored, not treated as an error: in a 60-byte message a
    // next offset of 56 gives NOTFOUND. Passing this check also means that the offset fits in 16
    // bits. On failure next is left unchanged.
    if (following + MIN_BYTES_AT_RECORD > reader->length) return AUD_ERR_NOTFOUND;
    *next = static_cast<uint16_t>(following);
    return AUD_SUCCESS;
}

aud_error ddp_packet_reader_init(ddp_record_reader* record, const uint8_t* bytes,
                                 size_t available) {
    if (record == nullptr || bytes == nullptr || available == 0) return AUD_ERR_INVALIDPARAMETER;
    if (available < DDP_RECORD_HEADER_SIZE) return AUD_ERR_INVALIDDATA;
    uint16_t record_length = ddp_get_u16(bytes);
    uint16_t opcode = ddp_get_u16(bytes + 2);
    uint16_t id_area_length = ddp_get_u16(bytes + 4);
    uint16_t body_length = ddp_get_u16(bytes + 6);
    if (record_length % 4 != 0 || record_length < DDP_RECORD_HEADER_SIZE ||
        record_length > available) {
        return AUD_ERR_INVALIDDATA;
    }
    if (opcode != DDP_OPCODE_UNALIGNED && (id_area_length % 4 != 0 || body_length % 4 != 0)) {
        return AUD_ERR_INVALIDDATA;
    }
    // Summed in size_t, because two large 16-bit lengths would wrap and slip past the check. The
    // record reader is written only after this last check, so a refused record leaves it as it
    // was.
    size_t used = DDP_RECORD_HEADER_SIZE + size_t{id_area_length} + body_length;
    if (used > record_length) return AUD_ERR_INVALIDDATA;
    record->packet = nullptr;
    record->offset = 0;
    record->record_length = record_length;
    record->opcode = opcode;
    record->id_area_length = id_area_length;
    record->body_length = body_length;
    // A 32-byte record with a 4-byte id area and a 16-byte body uses 28 bytes and leaves 4.
    // Offsets may also point into these bytes.
    record->remaining = static_cast<uint16_t>(record_length - used);
    record->record = bytes;
    record->id_area = bytes + DDP_RECORD_HEADER_SIZE;
    // A null body makes the text and data getters refuse every offset. The id area pointer is set
    // even for length 0, so its readers must check the length.
    record->body = body_length != 0 ? record->id_area + id_area_length : nullptr;
    return AUD_SUCCESS;
}

aud_error ddp_packet_get_record(const ddp_packet_reader* reader, ddp_record_reader* record,
                                uint16_t offset) {
    if (reader == nullptr || reader->message == nullptr || record == nullptr || offset % 4 != 0) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    size_t at = offset;
    // Rounded up just as ddp_packet_next_record does it, so offset 0 and the first offset of the
    // walk lead to the same record.
    if (at == 0) at = round_up4(ddp_get_u16(reader->message + DDP_HEADER_LENGTH_OFFSET));
    if (at >= reader->length) return AUD_ERR_INVALIDDATA;
    aud_error result = ddp_packet_reader_init(record, reader->message + at, reader->length - at);
    if (result != AUD_SUCCESS) return result;
    // The record keeps a pointer to the packet reader, not a copy, so that reader must live as
    // long as the record is used.
    record->packet = reader;
    record->offset = static_cast<uint16_t>(at);
    return AUD_SUCCESS;
}

aud_error ddp_packet_reader_init_checked(ddp_packet_reader* reader, ddp_record_reader* record,
                                         const uint8_t* message, size_t length) {
    if (record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_error result = ddp_packet_init_reader(reader, message, length);
    if (result != AUD_SUCCESS) return result;
    uint16_t first = 0;
    // The walk is used instead of offset 0 because only the walk checks the header format and
    // reports a missing record as NOTFOUND. The packet reader is already filled if this fails.
    result = ddp_packet_next_record(reader, &first, 0);
    if (result != AUD_SUCCESS) return result;
    return ddp_packet_get_record(reader, record, first);
}

// A result of 0 can also be an id that is really 0 on the wire; the two cases look the same.
uint16_t ddp_record_get_request_id(const ddp_record_reader* record) {
    if (record == nullptr || record->id_area == nullptr ||
        record->id_area_length < DDP_RECORD_ID_AREA_SIZE) {
        return 0;
    }
    return ddp_get_u16(record->id_area);
}

uint16_t ddp_record_get_status(const ddp_record_reader* record) {
    if (record == nullptr || record->id_area == nullptr ||
        record->id_area_length < DDP_RECORD_ID_AREA_SIZE) {
        return 0;
    }
    return ddp_get_u16(record->id_area + 2);
}

const char* ddp_packet_get_string(const ddp_record_reader* record, uint16_t offset) {
    if (!record_holds(record, offset, 1)) return nullptr;
    const uint8_t* text = record->record + offset;
    // The search stops at the record's end, so a returned text can be used as a C string without
    // leaving the record.
    if (std::memchr(text, 0, record->record_length - offset) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(text);
}

// Size 0 at exactly the record's end gives a non-null pointer, from which nothing may be read.
const uint8_t* ddp_packet_get_data(const ddp_record_reader* record, uint16_t offset, size_t size) {
    if (!record_holds(record, offset, size)) return nullptr;
    return record->record + offset;
}

// The caller must know that the two bytes of the field itself are readable. A field holding 0
// gives null.
const uint8_t* ddp_record_get_data_at(const ddp_record_reader* record, const uint8_t* offset_field,
                                      size_t size) {
    if (offset_field == nullptr) return nullptr;
    return ddp_packet_get_data(record, ddp_get_u16(offset_field), size);
}

// The bytes 08 40 00 00 00 05 00 07 give node 5, component 7, held as 0x700000005. The length is
// not checked here.
ddp_address ddp_address_read(const uint8_t* option) {
    return ddp_address_make(ddp_get_u32(option + 2), ddp_get_u16(option + 6));
}

ddp_address_port ddp_read_address_port(const uint8_t* bytes) {
    return {ddp_get_u32(bytes), ddp_get_u16(bytes + 4)};
}

aud_error ddp_message_get_addresses(const ddp_packet_reader* reader,
                                    ddp_message_addresses* addresses) {
    if (reader == nullptr || reader->message == nullptr || addresses == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const uint8_t* message = reader->message;
    *addresses = ddp_message_addresses{};
    // Set before the options are looked at, so the class is available even when the result is
    // NOTFOUND.
    addresses->message_class = ddp_packet_get_class(reader);
    size_t position = message[DDP_HEADER_OPTION_OFFSET];
    if (position == 0) return AUD_ERR_NOTFOUND;
    size_t header_length = ddp_get_u16(message + DDP_HEADER_LENGTH_OFFSET);
    // Keeps the option walk, which is bounded by the header length, inside the message.
    if (header_length > reader->length) return AUD_ERR_INVALIDDATA;
    // A zero length byte ends the list early. Two 8-byte options from offset 8 in a 24-byte header
    // end the walk at 24.
    while (position + 3 <= header_length && message[position] != 0) {
        const uint8_t* option = message + position;
        size_t length = option[0];
        // The unmasked length is checked here, while the step uses the masked one: a length byte
        // of 10 must fit with 10 bytes but advances by 8.
        if (position + length > header_length) return AUD_ERR_INVALIDDATA;
        // A length byte of 1 to 3 steps nowhere: the walk would never end.
        size_t step = length & DDP_OPTION_LENGTH_MASK;
        if (step == 0) return AUD_ERR_INVALIDDATA;
        // The first option of each kind counts; repeated ones and other types are stepped over.
        if (option[1] == DDP_OPTION_DESTINATION && addresses->destination_option == nullptr) {
            addresses->destination_option = option;
        } else if (option[1] == DDP_OPTION_SOURCE && addresses->source_option == nullptr) {
            addresses->source_option = option;
        }
        position += step;
    }
    if (addresses->destination_option == nullptr) return AUD_ERR_NOTFOUND;
    // The walk has shown that each option's stated length lies inside the header, so a length of
    // at least 8 makes the whole address readable.
    if (addresses->destination_option[0] < DDP_ADDRESS_OPTION_LENGTH ||
        (addresses->source_option != nullptr &&
         addresses->source_option[0] < DDP_ADDRESS_OPTION_LENGTH)) {
        return AUD_ERR_INVALIDDATA;
    }
    addresses->destination = ddp_address_read(addresses->destination_option);
    // A missing source is no error here: the address stays 0, and callers that need one test
    // source_option.
    if (addresses->source_option != nullptr) {
        addresses->source = ddp_address_read(addresses->source_option);
    }
    return AUD_SUCCESS;
}

/*
 * Writes and reads the items of a record body. The add functions share reserve, which extends the
 * body with zeros and updates the length in the message head; they then put their data at the
 * offset it gives. An offset is known only once its item has been added, so an array is created
 * with zeros and filled in afterwards through dgcp2_body_set_element. The readers work on a view
 * of a received body and check a range against its length before touching the bytes.
 */
#include "dante/cmm/dgcp2_body.h"

#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

// The message length includes the head, so the difference is both the body's length and the offset
// of the next item. It would wrap for a length below head_size, which callers rule out first.
uint16_t body_end(const dgcp2_message* message) {
    return static_cast<uint16_t>(dgcp2_message_get_length(message) - message->head_size);
}

uint8_t* body_data(dgcp2_message* message) {
    return message->data + message->head_size;
}

// Reserves size bytes (padded to an even length) at the end of the body, after two bytes
// of padding when align4 asks for a 4-aligned offset and the end is not. The new bytes
// are zero. MSGSIZE when they do not fit.
aud_error reserve(dgcp2_message* message, size_t size, bool align4, uint16_t* offset) {
    if (dgcp2_message_get_length(message) < message->head_size) return AUD_ERR_INVALIDPARAMETER;
    const size_t end = body_end(message);
    // Items have even lengths, so the end can miss a 4-byte boundary only by 2: an end of 6 gives
    // a start of 8, an end of 8 stays.
    const size_t start = align4 && end % 4 != 0 ? end + 2 : end;
    const size_t padded = size + (size % 2);
    // Tested before the first write, which is what leaves the message unchanged when the item does
    // not fit.
    if (start + padded > message->body_max) return AUD_ERR_MSGSIZE;
    // These zeros serve as the alignment gap, the terminators of texts and the initial elements of
    // arrays; the add functions do not write them again.
    std::memset(body_data(message) + end, 0, start + padded - end);
    ddp_put_u16(message->data + DGCP2_LENGTH_OFFSET,
                static_cast<uint16_t>(message->head_size + start + padded));
    *offset = static_cast<uint16_t>(start);
    return AUD_SUCCESS;
}

// Called only after success, so a failed add leaves the caller's offset untouched.
void give(uint16_t* out, uint16_t offset) {
    if (out != nullptr) *out = offset;
}

// True when size bytes from offset lie inside the body.
bool inside(const dgcp2_body_view* body, size_t offset, size_t size) {
    // The subtraction cannot wrap after the first test. With length 10, offset 8 and size 4 it
    // compares 4 <= 2 and fails.
    return offset <= body->length && size <= body->length - offset;
}

// A null view of length 0 passes here; the inside check then turns down a read of one byte or
// more.
bool usable(const dgcp2_body_view* body, uint16_t offset) {
    return offset % 2 == 0 && (body->data != nullptr || body->length == 0);
}

}  // namespace

aud_error dgcp2_body_add_array(dgcp2_message* message, uint16_t count, uint16_t* offset) {
    if (message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    uint16_t at = 0;
    const aud_error error = reserve(message, 2 + 2 * static_cast<size_t>(count), false, &at);
    if (error != AUD_SUCCESS) return error;
    ddp_put_u16(body_data(message) + at, count);
    give(offset, at);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_set_element(dgcp2_message* message, uint16_t array_offset, uint16_t index,
                                 uint16_t value) {
    if (message == nullptr || dgcp2_message_get_length(message) < message->head_size) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const size_t end = body_end(message);
    if (array_offset % 2 != 0 || size_t{array_offset} + 2 > end) return AUD_ERR_INVALIDPARAMETER;
    uint8_t* array = body_data(message) + array_offset;
    const size_t element = size_t{array_offset} + 2 + 2 * size_t{index};
    // The array's stored count limits index, and the end of the body limits the element. Index 2
    // of an array at offset 8 lies at 8 + 2 + 4 = 14, so the body must reach 16.
    if (index >= ddp_get_u16(array) || element + 2 > end) return AUD_ERR_INVALIDPARAMETER;
    ddp_put_u16(body_data(message) + element, value);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_add_text(dgcp2_message* message, const char* text, uint16_t* offset) {
    if (message == nullptr || text == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const size_t length = std::strlen(text);
    uint16_t at = 0;
    // One byte more for the terminator, already zeroed by reserve: "abcd" takes 5 bytes, padded to
    // 6.
    const aud_error error = reserve(message, length + 1, false, &at);
    if (error != AUD_SUCCESS) return error;
    std::memcpy(body_data(message) + at, text, length);
    give(offset, at);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_add_block(dgcp2_message* message, const void* data, size_t size,
                               uint16_t* offset) {
    if (message == nullptr || (data == nullptr && size != 0)) return AUD_ERR_INVALIDPARAMETER;
    uint16_t at = 0;
    const aud_error error = reserve(message, size, false, &at);
    if (error != AUD_SUCCESS) return error;
    if (size != 0) std::memcpy(body_data(message) + at, data, size);
    give(offset, at);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_add_u32(dgcp2_message* message, uint32_t value, uint16_t* offset) {
    if (message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    uint16_t at = 0;
    const aud_error error = reserve(message, 4, true, &at);
    if (error != AUD_SUCCESS) return error;
    ddp_put_u32(body_data(message) + at, value);
    give(offset, at);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_add_wide_text(dgcp2_message* message, const char16_t* text, uint16_t* offset) {
    if (message == nullptr || text == nullptr) return AUD_ERR_INVALIDPARAMETER;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    uint16_t at = 0;
    // Each unit widens to 4 bytes, terminator included: 3 characters take 16 bytes.
    const aud_error error = reserve(message, 4 * (length + 1), true, &at);
    if (error != AUD_SUCCESS) return error;
    for (size_t i = 0; i < length; ++i) {
        ddp_put_u32(body_data(message) + at + 4 * i, text[i]);
    }
    give(offset, at);
    return AUD_SUCCESS;
}

dgcp2_body_view dgcp2_body_view_of(const dgcp2_message* message) {
    dgcp2_body_view view{nullptr, 0};
    view.data = dgcp2_message_get_body(message, &view.length);
    return view;
}

aud_error dgcp2_body_read_array(const dgcp2_body_view* body, uint16_t offset, dgcp2_array* array) {
    if (body == nullptr || array == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *array = dgcp2_array{0, 0};
    if (!usable(body, offset) || !inside(body, offset, 2)) return AUD_ERR_INVALIDDATA;
    const uint16_t count = ddp_get_u16(body->data + offset);
    // A count of 3 at offset 0 needs 8 bytes of body. Once this holds, offset + 2 is within the
    // 16-bit length, so the cast below loses nothing.
    if (!inside(body, size_t{offset} + 2, 2 * size_t{count})) return AUD_ERR_INVALIDDATA;
    *array = dgcp2_array{static_cast<uint16_t>(offset + 2), count};
    return AUD_SUCCESS;
}

// An index past the count gives the same 0 as a stored zero, so a short array reads as if its
// missing elements were 0. The range is checked again because array and view are passed
// separately.
uint16_t dgcp2_array_get(const dgcp2_body_view* body, const dgcp2_array* array, uint16_t index) {
    if (body == nullptr || array == nullptr || index >= array->count) return 0;
    const size_t at = size_t{array->offset} + 2 * size_t{index};
    return inside(body, at, 2) ? ddp_get_u16(body->data + at) : 0;
}

aud_error dgcp2_body_read_u32(const dgcp2_body_view* body, uint16_t offset, uint32_t* value) {
    if (body == nullptr || value == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *value = 0;
    if (!usable(body, offset) || !inside(body, offset, 4)) return AUD_ERR_INVALIDDATA;
    *value = ddp_get_u32(body->data + offset);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_read_block(const dgcp2_body_view* body, uint16_t offset, void* out,
                                size_t size) {
    if (body == nullptr || (out == nullptr && size != 0)) return AUD_ERR_INVALIDPARAMETER;
    if (!usable(body, offset) || !inside(body, offset, size)) return AUD_ERR_INVALIDDATA;
    if (size != 0) std::memcpy(out, body->data + offset, size);
    return AUD_SUCCESS;
}

aud_error dgcp2_body_read_text(const dgcp2_body_view* body, uint16_t offset, char* out,
                               size_t size) {
    if (body == nullptr || out == nullptr || size == 0) return AUD_ERR_INVALIDPARAMETER;
    out[0] = 0;
    if (!usable(body, offset) || !inside(body, offset, 1)) return AUD_ERR_INVALIDDATA;
    const auto* start = body->data + offset;
    const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, body->length - offset));
    if (end == nullptr) return AUD_ERR_INVALIDDATA;  // no terminator inside the body
    const size_t length = static_cast<size_t>(end - start);
    // With size 4, "Ready" is cut to "Rea" and a terminator; the cut is not reported as an error.
    const size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(out, start, copied);
    out[copied] = 0;
    return AUD_SUCCESS;
}

aud_error dgcp2_body_read_wide_text(const dgcp2_body_view* body, uint16_t offset, char16_t* out,
                                    size_t size) {
    if (body == nullptr || out == nullptr || size == 0) return AUD_ERR_INVALIDPARAMETER;
    out[0] = 0;
    if (!usable(body, offset)) return AUD_ERR_INVALIDDATA;
    size_t copied = 0;
    // The size_t keeps the steps from wrapping at 16 bits, so the loop ends at a zero unit or at
    // the first unit outside the body.
    for (size_t at = offset;; at += 4) {
        if (!inside(body, at, 4)) return AUD_ERR_INVALIDDATA;  // no terminator inside the body
        const uint32_t unit = ddp_get_u32(body->data + at);
        if (unit == 0) break;
        // Units that no longer fit are skipped but still walked, so a missing terminator is
        // noticed even when the text has been cut.
        if (copied + 1 < size) out[copied++] = static_cast<char16_t>(unit);
    }
    out[copied] = 0;
    return AUD_SUCCESS;
}

/*
 * Keeps a run of bytes in one heap block and reaches it through a table of function pointers that
 * an initialised buffer carries. Growth goes through one helper that reallocates to the exact size
 * asked for, so repeated small inserts beyond the capacity reallocate each time unless the caller
 * reserves first. The used length stays at or below the capacity, and capacity 0 goes with a null
 * data pointer. aud_buffer_init must run before the operations, since it sets those fields and the
 * table.
 */
#include "dante/runtime/aud_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

// Sets the capacity to exactly size (size not below the used length).
int set_capacity(aud_buffer* b, size_t size) {
    if (size == b->capacity) return 1;
    // realloc with size 0 may return null, which the check below would take for a failure, so an
    // empty buffer frees its block here.
    if (size == 0) {
        std::free(b->data);
        b->data = nullptr;
        b->capacity = 0;
        return 1;
    }
    // The old pointer stays in the buffer until realloc succeeds, so a failure loses no data.
    auto* data = static_cast<uint8_t*>(std::realloc(b->data, size));
    if (data == nullptr) return 0;
    b->data = data;
    b->capacity = size;
    return 1;
}

void buffer_destroy(aud_buffer** buffer) {
    if (buffer == nullptr || *buffer == nullptr) return;
    std::free((*buffer)->data);
    std::free(*buffer);
    *buffer = nullptr;
}

int buffer_is_empty(const aud_buffer* b) {
    return b->used == 0 ? 1 : 0;
}
size_t buffer_size(const aud_buffer* b) {
    return b->used;
}
size_t buffer_capacity(const aud_buffer* b) {
    return b->capacity;
}

uint8_t* buffer_at(aud_buffer* b, size_t offset) {
    return (b->data != nullptr && offset <= b->used) ? b->data + offset : nullptr;
}

int buffer_insert(aud_buffer* b, size_t position, const void* data, size_t length) {
    if (length == 0) return 1;
    if (data == nullptr || length > SIZE_MAX - b->used) return 0;
    if (position > b->used) position = b->used;
    const size_t needed = b->used + length;
    if (needed > b->capacity && !set_capacity(b, needed)) return 0;
    // Opens the gap with memmove because source and destination can overlap. With used 4,
    // inserting 2 bytes at 1 moves 3 bytes from 1 to 3, and used becomes 6.
    std::memmove(b->data + position + length, b->data + position, b->used - position);
    std::memcpy(b->data + position, data, length);
    b->used = needed;
    return 1;
}

int buffer_insert_byte(aud_buffer* b, size_t position, uint8_t value) {
    return buffer_insert(b, position, &value, 1);
}

void buffer_erase(aud_buffer* b, size_t position, size_t length) {
    if (position >= b->used) return;
    if (length > b->used - position) length = b->used - position;
    std::memmove(b->data + position, b->data + position + length, b->used - position - length);
    b->used -= length;
}

void buffer_erase_byte(aud_buffer* b, size_t position) {
    buffer_erase(b, position, 1);
}

int buffer_reserve(aud_buffer* b, size_t size) {
    return size > b->capacity ? set_capacity(b, size) : 1;
}

int buffer_resize(aud_buffer* b, size_t size) {
    if (size > b->capacity && !set_capacity(b, size)) return 0;
    b->used = size;
    return 1;
}

int buffer_shrink_to_fit(aud_buffer* b) {
    return set_capacity(b, b->used);
}

void buffer_clear(aud_buffer* b) {
    if (b->data == nullptr) return;
    std::free(b->data);
    b->data = nullptr;
    b->capacity = 0;
    b->used = 0;
}

int buffer_assign(aud_buffer* b, const void* data, size_t length) {
    // A block of a different size is dropped first, so the insert allocates exactly length; an
    // equal one is reused.
    if (b->capacity != length && b->capacity != 0) buffer_clear(b);
    b->used = 0;
    return buffer_insert(b, 0, data, length);
}

constexpr aud_buffer_ops kBufferOps = {
    buffer_destroy,     buffer_is_empty,   buffer_size,    buffer_capacity, buffer_at,
    buffer_insert_byte, buffer_erase_byte, buffer_reserve, buffer_resize,   buffer_shrink_to_fit,
    buffer_insert,      buffer_erase,      buffer_clear,   buffer_assign,
};

}  // namespace

void aud_buffer_init(aud_buffer* buffer) {
    if (buffer == nullptr) return;
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->used = 0;
    buffer->ops = &kBufferOps;
}

size_t aud_buffer_get_capacity(const aud_buffer* buffer) {
    return buffer != nullptr ? buffer->capacity : 0;
}

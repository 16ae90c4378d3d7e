// Growable byte buffer with a table of operations.
#pragma once

#include <cstddef>
#include <cstdint>

struct aud_buffer;

// The buffer's operations, in this order. Those that can allocate return 1 on success and
// 0 when memory is short (the buffer is then unchanged). A position beyond the used length
// is taken as the used length.
struct aud_buffer_ops {
    // Frees the data and the record (allocated with std::malloc) and nulls *buffer.
    void (*destroy)(aud_buffer** buffer);
    int (*is_empty)(const aud_buffer* buffer);
    size_t (*size)(const aud_buffer* buffer);
    size_t (*capacity)(const aud_buffer* buffer);
    // The address of the byte at offset (offset up to the used length); null beyond it.
    uint8_t* (*at)(aud_buffer* buffer, size_t offset);
    int (*insert_byte)(aud_buffer* buffer, size_t position, uint8_t value);
    void (*erase_byte)(aud_buffer* buffer, size_t position);
    // Grows the capacity to at least size.
    int (*reserve)(aud_buffer* buffer, size_t size);
    // Sets the used length, growing the capacity to exactly that size when needed; new
    // bytes are not cleared.
    int (*resize)(aud_buffer* buffer, size_t size);
    // Capacity = used length; the data is freed when that is 0.
    int (*shrink_to_fit)(aud_buffer* buffer);
    int (*insert)(aud_buffer* buffer, size_t position, const void* data, size_t length);
    void (*erase)(aud_buffer* buffer, size_t position, size_t length);
    // Used length 0, data freed, capacity 0.
    void (*clear)(aud_buffer* buffer);
    // Replaces the contents with the given bytes.
    int (*assign)(aud_buffer* buffer, const void* data, size_t length);
};

struct aud_buffer {
    uint8_t* data;
    size_t capacity;
    size_t used;
    const aud_buffer_ops* ops;
};

// Empty buffer (no data, capacity 0, used 0) with its operation table.
void aud_buffer_init(aud_buffer* buffer);

// The buffer's capacity (0 for null).
size_t aud_buffer_get_capacity(const aud_buffer* buffer);

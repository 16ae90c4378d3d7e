// Field access shared by the local IPC codecs: host-order numbers and fixed-size name
// fields. Callers check the bounds first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t conmon_ipc_get_u16(const uint8_t* p) {
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline uint32_t conmon_ipc_get_u32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline void conmon_ipc_put_u16(uint8_t* p, uint16_t value) {
    std::memcpy(p, &value, sizeof value);
}

inline void conmon_ipc_put_u32(uint8_t* p, uint32_t value) {
    std::memcpy(p, &value, sizeof value);
}

// The length of the name in a field of field_size bytes of which `available` were
// received; -1 when no terminator comes within the field and the bytes received.
inline long conmon_ipc_name_length(const uint8_t* field, size_t available, size_t field_size) {
    size_t limit = available < field_size ? available : field_size;
    const void* end = std::memchr(field, 0, limit);
    return end == nullptr ? -1 : static_cast<const uint8_t*>(end) - field;
}

// Copies a text into a zeroed field of field_size bytes, cut to field_size - 1 characters;
// a null text leaves the field empty. Returns the number of characters written.
inline size_t conmon_ipc_put_name(uint8_t* field, size_t field_size, const char* text) {
    std::memset(field, 0, field_size);
    if (text == nullptr) return 0;
    size_t length = strnlen(text, field_size - 1);
    std::memcpy(field, text, length);
    return length;
}

// Copies the text of a field (at most `available` bytes of it received) into out: at most
// field_size - 1 characters, cut to out's capacity and always terminated.
inline void conmon_ipc_get_name(const uint8_t* field, size_t available, size_t field_size,
                                char* out, size_t out_size) {
    size_t limit = available < field_size - 1 ? available : field_size - 1;
    if (limit > out_size - 1) limit = out_size - 1;
    size_t length = strnlen(reinterpret_cast<const char*>(field), limit);
    std::memcpy(out, field, length);
    out[length] = '\0';
}

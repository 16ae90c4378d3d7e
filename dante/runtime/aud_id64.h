// 8-byte ids (device ids, process ids, Dante ids) and their text forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

struct aud_id64 {
    uint8_t data[8];
};

inline constexpr size_t AUD_ID64_TEXT_SIZE = 18;
inline constexpr size_t AUD_INSTANCE_ID_TEXT_SIZE = 23;

// Text of an id into out (at least AUD_ID64_TEXT_SIZE bytes), which is returned. Only the
// bytes up to the last non-zero one count; an all-zero id gives "_00". When the first byte
// is not "_" and every counted byte is a letter, digit, "-" or "_", the text is those
// bytes; otherwise "_" and two lower-case hexadecimal digits per counted byte. A null id
// gives an empty text.
const char* aud_id64_to_text(const aud_id64* id, char* out);

// The reverse: 1 on success, 0 on failure (null id or text, empty text, a raw text longer
// than 8 characters (its first 8 bytes are kept), an odd or non-hexadecimal digit after
// "_", more than 16 digits, "_" alone). The id is cleared first.
int aud_id64_from_text(aud_id64* id, const char* text);

// Reads eight two-digit hexadecimal numbers after optional white space and "0x";
// INVALIDPARAMETER for nulls, INVALIDDATA for fewer than eight.
aud_error aud_id64_from_hex(aud_id64* id, const char* text);

// "%02x" for each of the 8 bytes, ":" and the number in decimal, into out (at least
// AUD_INSTANCE_ID_TEXT_SIZE bytes), which is returned.
const char* aud_instance_id_to_text(const aud_id64* id, uint16_t number, char* out);

// UTF-8 encoding and decoding of single code points, independent of the C locale.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t AUD_UTF8_MAX = 4;

// Writes the UTF-8 form of a code point and returns its length; 0 for a surrogate or a
// value above 0x10FFFF.
size_t aud_utf8_encode(uint32_t code_point, char out[AUD_UTF8_MAX]);

// Decodes one code point from at most length bytes and returns the number of bytes used;
// 0 for an invalid, overlong or incomplete sequence.
size_t aud_utf8_decode(const char* text, size_t length, uint32_t* code_point);

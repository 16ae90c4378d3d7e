#pragma once

// UTF-8 encoding and decoding of single code points, independent of the C locale. The
// whole-text conversions of platform/text_encoding.h and the Dante runtime's formatter and
// UTF-16 conversions are built on these two functions.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kUtf8MaxBytes = 4;

// Writes the UTF-8 form of a code point and returns its length; 0 (nothing written) for a
// surrogate half or a value above 0x10FFFF.
std::size_t encodeUtf8CodePoint(std::uint32_t codePoint, char out[kUtf8MaxBytes]);

// Decodes one code point from at most `length` bytes and returns the number of bytes used; 0
// for an invalid, overlong or incomplete sequence or an encoded surrogate.
std::size_t decodeUtf8CodePoint(const char* text, std::size_t length, std::uint32_t* codePoint);

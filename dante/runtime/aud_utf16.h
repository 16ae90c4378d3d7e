// Conversions between UTF-16 texts and the 8-bit texts of the runtime (UTF-8, the narrow
// encoding of this platform, independent of the C locale).
#pragma once

#include <cstddef>

// Converts character by character while the result and its terminator fit in size bytes;
// stops at the terminator or at a unit that cannot be converted (an unpaired surrogate).
// The result is always terminated (when size is not 0). Returns the bytes written.
size_t aud_wide_to_multibyte(char* out, const char16_t* text, size_t size);

// The reverse: at most count - 1 units and a terminator; stops at the end of the text or
// at an invalid sequence. Returns the units written.
size_t aud_multibyte_to_wide(char16_t* out, const char* text, size_t count);

// Text for log lines: when every unit is below 128 the units are copied as bytes (at most
// size - 1 and a terminator); otherwise every unit as four lower-case hexadecimal digits,
// separated by blanks, as far as fits. A null text gives an empty result; a null or
// zero-size output is left alone.
void aud_utf16_to_log_text(const char16_t* text, char* out, size_t size);

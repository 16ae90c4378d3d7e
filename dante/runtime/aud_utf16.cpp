/*
 * Converts zero-terminated text between UTF-16 and UTF-8 one code point at a time, and renders
 * UTF-16 for log lines. Both converters decode a code point, check that its whole encoded form
 * plus the terminator fits, write it and advance. A stop for whatever reason leaves a terminated
 * result, so a short return does not tell a full buffer from bad input.
 */
#include "dante/runtime/aud_utf16.h"

#include <cstdint>
#include <cstring>

#include "dante/runtime/aud_format.h"
#include "platform/utf8_code_point.h"

size_t aud_wide_to_multibyte(char* out, const char16_t* text, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t used = 0;
    if (text != nullptr) {
        for (const char16_t* p = text; *p != u'\0';) {
            uint32_t code_point = *p;
            size_t units = 1;
            // Reading p[1] stays in bounds because *p is not the terminator. The pair D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (code_point >= 0xD800 && code_point <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                code_point = 0x10000 + ((code_point - 0xD800) << 10) + (p[1] - 0xDC00);
                units = 2;
            }
            char encoded[kUtf8MaxBytes];
            const size_t n = encodeUtf8CodePoint(code_point, encoded);
            if (n == 0 || used + n + 1 > size) break;
            std::memcpy(out + used, encoded, n);
            used += n;
            p += units;
        }
    }
    out[used] = '\0';
    return used;
}

size_t aud_multibyte_to_wide(char16_t* out, const char* text, size_t count) {
    if (out == nullptr || count == 0) return 0;
    size_t used = 0;
    if (text != nullptr) {
        size_t remaining = std::strlen(text);
        while (remaining > 0) {
            uint32_t code_point = 0;
            const size_t n = decodeUtf8CodePoint(text, remaining, &code_point);
            if (n == 0) break;
            const size_t units = code_point >= 0x10000 ? 2 : 1;
            // A surrogate pair is written whole or not at all.
            if (used + units + 1 > count) break;
            if (units == 2) {
                // For 0x1F600 this leaves 0xF600: the upper bits 0x3D give D83D, the lower ten
                // bits 0x200 give DE00.
                code_point -= 0x10000;
                out[used++] = static_cast<char16_t>(0xD800 + (code_point >> 10));
                out[used++] = static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
            } else {
                out[used++] = static_cast<char16_t>(code_point);
            }
            text += n;
            remaining -= n;
        }
    }
    out[used] = u'\0';
    return used;
}

void aud_utf16_to_log_text(const char16_t* text, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    if (text == nullptr) return;
    bool ascii = true;
    for (const char16_t* p = text; *p != u'\0' && ascii; ++p)
        ascii = *p < 128;
    if (ascii) {
        size_t i = 0;
        for (; text[i] != u'\0' && i + 1 < size; ++i)
            out[i] = static_cast<char>(text[i]);
        out[i] = '\0';
        return;
    }
    // One unit of 128 or above switches the whole text to hexadecimal: 0xE9 followed by 'A'
    // becomes "00e9 0041".
    aud_strbuf builder{out, size, 0};
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        aud_strbuf_printf(&builder, "%s%04x", p == text ? "" : " ", static_cast<unsigned>(*p));
    }
}

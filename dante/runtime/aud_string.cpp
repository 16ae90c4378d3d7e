/*
 * Copies, joins, splits and compares zero-terminated texts and decodes hexadecimal digits, keeping
 * no state between calls. The 8-bit append operations find the end of the present text and leave
 * cutting and terminating to aud_strlcpy. Token, blank and comparison helpers share the ASCII
 * rules of the unnamed namespace, and both decoders read digits through aud_hex_digit_value.
 * Buffers belong to the caller.
 */
#include "dante/runtime/aud_string.h"

#include <cstdarg>
#include <cstring>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes an unsigned char so that bytes from 0x80 up compare as 128 to 255, not as negative numbers
// where char is signed.
int to_lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

size_t aud_strlcpy(char* out, const char* text, size_t size) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    if (out != nullptr && size > 0) {
        const size_t n = length < size ? length : size - 1;
        // With size 4 and "hello", n is 3, out becomes "hel" and 5 is returned. memmove allows the
        // two ranges to overlap, and length was measured before out changes.
        std::memmove(out, text, n);
        out[n] = '\0';
    }
    return length;
}

size_t aud_strlcpy_alias(char* out, const char* text, size_t size) {
    return aud_strlcpy(out, text, size);
}

size_t aud_strlcat(char* out, const char* text, size_t size) {
    if (text == nullptr) text = "";
    if (out == nullptr) return size;
    const size_t existing = strnlen(out, size);
    if (existing == size) return size;
    // existing is below size here, so at least the terminator has room.
    return existing + aud_strlcpy(out + existing, text, size - existing);
}

size_t aud_strlcat_many(char* out, size_t size, ...) {
    if (out == nullptr) return 0;
    size_t length = strnlen(out, size);
    if (length == size) return 0;
    va_list args;
    va_start(args, size);
    for (const char* text = va_arg(args, const char*); text != nullptr;
         text = va_arg(args, const char*)) {
        // Once the text is cut, length runs past size while used stays on the terminator, so later
        // texts are only counted. With size 4, "ab" plus "cd" and "ef" leaves "abc" and returns 6.
        const size_t used = length < size ? length : size - 1;
        length += aud_strlcpy(out + used, text, size - used);
    }
    va_end(args);
    return length;
}

size_t aud_wcslcpy(char16_t* out, const char16_t* text, size_t size) {
    size_t length = 0;
    if (text != nullptr) {
        while (text[length] != u'\0')
            ++length;
    }
    if (out != nullptr && size > 0) {
        const size_t n = length < size ? length : size - 1;
        // text may be null when n is 0, and memmove must not be given a null pointer even for no
        // bytes.
        if (n > 0) std::memmove(out, text, n * sizeof(char16_t));
        out[n] = u'\0';
    }
    return length;
}

char* aud_str_next_token(char* text, char** rest) {
    if (text == nullptr) {
        if (rest != nullptr) *rest = nullptr;
        return nullptr;
    }
    while (is_blank(*text))
        ++text;
    if (*text == '\0') {
        if (rest != nullptr) *rest = text;
        return nullptr;
    }
    char* end = text;
    while (*end != '\0' && !is_blank(*end))
        ++end;
    // Steps past the overwritten blank but never past the text's own terminator, so passing *rest
    // back in finally yields null.
    if (*end != '\0') *end++ = '\0';
    if (rest != nullptr) *rest = end;
    return text;
}

size_t aud_str_token_length(const char* text) {
    size_t n = 0;
    if (text == nullptr) return 0;
    while (text[n] != '\0' && !is_blank(text[n]))
        ++n;
    return n;
}

const char* aud_str_skip_blanks(const char* text) {
    if (text == nullptr) return nullptr;
    while (is_blank(*text))
        ++text;
    return text;
}

char aud_str_first_nonblank(const char* text) {
    const char* p = aud_str_skip_blanks(text);
    return p != nullptr ? *p : '\0';
}

const char* aud_str_skip_prefix(const char* text, const char* prefix) {
    if (text == nullptr || prefix == nullptr || *prefix == '\0') return nullptr;
    const size_t n = std::strlen(prefix);
    return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

int aud_strcasecmp(const char* a, const char* b) {
    if (a == b) return 0;
    if (a == nullptr) return -1;
    if (b == nullptr) return 1;
    for (;; ++a, ++b) {
        const int ca = to_lower(static_cast<unsigned char>(*a));
        const int cb = to_lower(static_cast<unsigned char>(*b));
        // The ca == 0 test ends equal texts; a shorter text differs at its terminator and sorts
        // first.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

bool aud_str_equal_nocase(const char* a, const char* b) {
    if (a == b) return true;
    return a != nullptr && b != nullptr && aud_strcasecmp(a, b) == 0;
}

int aud_hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t aud_hex_to_bytes(const char* hex, uint8_t* out, size_t size) {
    if (hex == nullptr || out == nullptr) return 0;
    for (size_t i = 0; i < size; ++i) {
        const char first = *hex;
        if (first == '\0') {
            std::memset(out + i, 0, size - i);
            return size;
        }
        const int high = aud_hex_digit_value(first);
        if (high < 0) return i;
        const char second = hex[1];
        if (second == '\0') {
            // A last single digit is the high half: "1a2" into 4 bytes gives 1a 20 00 00.
            out[i] = static_cast<uint8_t>(high << 4);
            std::memset(out + i + 1, 0, size - i - 1);
            return size;
        }
        const int low = aud_hex_digit_value(second);
        if (low < 0) return i;
        out[i] = static_cast<uint8_t>((high << 4) | low);
        hex += 2;
    }
    return size;
}

size_t aud_hex_to_bytes_sep(const char* hex, uint8_t* out, size_t size, char separator) {
    if (hex == nullptr || out == nullptr) return 0;
    size_t written = 0;
    while (written < size) {
        const int high = aud_hex_digit_value(hex[0]);
        if (high < 0) break;
        const int low = aud_hex_digit_value(hex[1]);
        if (low < 0) break;
        out[written++] = static_cast<uint8_t>((high << 4) | low);
        // The '\0' test matters because a terminator in hex[2] would otherwise match such a
        // separator, and the step of 3 would leave the text.
        if (hex[2] != separator || separator == '\0') break;
        hex += 3;
    }
    return written;
}

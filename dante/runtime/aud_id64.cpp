/*
 * Converts 8-byte ids to text and back. aud_id64_to_text chooses between a raw form and a
 * hexadecimal form marked by a leading underscore, and aud_id64_from_text decodes by that first
 * character. The other two functions work on plain hexadecimal bytes without the marker.
 */
#include "dante/runtime/aud_id64.h"

#include <cstring>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_string.h"

namespace {

bool is_name_byte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const char* aud_id64_to_text(const aud_id64* id, char* out) {
    if (out == nullptr) return nullptr;
    out[0] = '\0';
    if (id == nullptr) return out;
    size_t counted = sizeof id->data;
    // Trailing zeros can be left out because aud_id64_from_text clears the id first: 41 42 and six
    // zeros become "AB" and read back the same.
    while (counted > 0 && id->data[counted - 1] == 0)
        --counted;
    if (counted == 0) {
        aud_strlcpy(out, "_00", AUD_ID64_TEXT_SIZE);
        return out;
    }
    // A raw text must not start with an underscore, or it would be read back as hexadecimal. A
    // zero between counted bytes fails is_name_byte, so a raw text has no early terminator.
    bool raw = id->data[0] != '_';
    for (size_t i = 0; raw && i < counted; ++i)
        raw = is_name_byte(id->data[i]);
    if (raw) {
        std::memcpy(out, id->data, counted);
        out[counted] = '\0';
        return out;
    }
    // The longest result is 1 + 2 * 8 characters and the terminator, exactly AUD_ID64_TEXT_SIZE.
    char* p = out;
    *p++ = '_';
    for (size_t i = 0; i < counted; ++i) {
        *p++ = kHexDigits[id->data[i] >> 4];
        *p++ = kHexDigits[id->data[i] & 0xF];
    }
    *p = '\0';
    return out;
}

int aud_id64_from_text(aud_id64* id, const char* text) {
    if (id == nullptr || text == nullptr) return 0;
    std::memset(id->data, 0, sizeof id->data);
    if (text[0] == '\0') return 0;
    if (text[0] != '_') {
        size_t i = 0;
        for (; i < sizeof id->data && text[i] != '\0'; ++i)
            id->data[i] = static_cast<uint8_t>(text[i]);
        // After eight bytes this looks at text[8], so a text of exactly eight characters still
        // succeeds.
        return text[i] == '\0' ? 1 : 0;
    }
    const char* p = text + 1;
    if (*p == '\0') return 0;
    for (size_t i = 0; *p != '\0'; ++i, p += 2) {
        if (i == sizeof id->data) return 0;  // more than 16 digits
        const int high = aud_hex_digit_value(p[0]);
        if (high < 0) return 0;
        const int low = aud_hex_digit_value(p[1]);
        if (low < 0) return 0;  // odd count or a non-digit
        id->data[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return 1;
}

aud_error aud_id64_from_hex(aud_id64* id, const char* text) {
    if (id == nullptr || text == nullptr) return AUD_ERR_INVALIDPARAMETER;
    while (is_blank(*text))
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    // Parsing into a local keeps *id unchanged on failure, whereas aud_id64_from_text can leave it
    // partly filled.
    aud_id64 result{};
    // Each of the eight numbers is read as by "%02x": optional white space, then one or
    // two hexadecimal digits.
    for (size_t i = 0; i < sizeof result.data; ++i) {
        while (is_blank(*text))
            ++text;
        const int high = aud_hex_digit_value(*text);
        if (high < 0) return AUD_ERR_INVALIDDATA;
        ++text;
        int value = high;
        // A lone digit counts as a whole number: "1 2f" gives 01 and 2f.
        const int low = aud_hex_digit_value(*text);
        if (low >= 0) {
            value = (value << 4) | low;
            ++text;
        }
        result.data[i] = static_cast<uint8_t>(value);
    }
    *id = result;
    return AUD_SUCCESS;
}

const char* aud_instance_id_to_text(const aud_id64* id, uint16_t number, char* out) {
    if (out == nullptr) return nullptr;
    if (id == nullptr) {
        out[0] = '\0';
        return out;
    }
    const uint8_t* d = id->data;
    // 16 digits, a colon, at most 5 digits (65535) and the terminator make 23 bytes.
    aud_format(out, AUD_INSTANCE_ID_TEXT_SIZE, "%02x%02x%02x%02x%02x%02x%02x%02x:%d", d[0], d[1],
               d[2], d[3], d[4], d[5], d[6], d[7], number);
    return out;
}

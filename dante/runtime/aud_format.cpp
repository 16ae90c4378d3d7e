/*
 * Formats text in two ways. The runtime's own formatting ends in aud_format_with, which runs the
 * printf engine under one fixed set of options; the allocating call and the string builder's
 * formatted append rest on it. The wrappers of the C library's printf and scanf functions run
 * under a CLocaleScope that lasts for the call.
 */
#include "dante/runtime/aud_format.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_string.h"

namespace {

// The engine's options for the runtime's formats.
constexpr PrintfOptions AUD_FORMAT_OPTIONS{
    .windowsSizes = true,
    .backslashEscapes = true,
    .dropInvalid = true,
    .hexFloat = false,
    .cutAtCharacter = false,
    .maxWidth = INT_MAX,
    .maxFloatPrecision = INT_MAX,
};

// Runs the C library's formatting and scanning of the calling thread in the "C" locale.
class CLocaleScope {
public:
    CLocaleScope() {
        // Made once and kept for all later scopes. uselocale changes the calling thread alone, so
        // other threads keep their locale. If newlocale fails, previous_ stays null, the text is
        // formatted in the current locale and the destructor restores nothing.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (c_locale != locale_t{}) previous_ = uselocale(c_locale);
    }
    ~CLocaleScope() {
        if (previous_ != locale_t{}) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_{};
};

}  // namespace

int aud_format_with(char* out, size_t size, const char* format, PrintfArgs& args) {
    const PrintfResult result =
        printfToBuffer(out, size, format != nullptr ? format : "", args, AUD_FORMAT_OPTIONS);
    // The engine's 64-bit length is capped so that huge widths cannot make the int result
    // negative.
    return static_cast<int>(std::min<uint64_t>(result.length, INT_MAX));
}

int aud_vformat(char* out, size_t size, const char* format, va_list args) {
    VaListPrintfArgs source(args);
    return aud_format_with(out, size, format, source);
}

int aud_format(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = aud_vformat(out, size, format, args);
    va_end(args);
    return length;
}

int aud_vformat_alloc(char** out, const char* format, va_list args) {
    if (out == nullptr) return -1;
    *out = nullptr;
    const int length = aud_vformat(nullptr, 0, format, args);
    // The first pass only measured the text. The length is widened before the 1 is added, so
    // INT_MAX does not overflow.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr) return -1;
    aud_vformat(text, static_cast<size_t>(length) + 1, format, args);
    *out = text;
    return length;
}

int aud_snprintf(char* out, size_t size, const char* format, ...) {
    CLocaleScope c_locale;
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(out, size, format, args);
    va_end(args);
    // A length equal to size is already a cut: "abcd" with size 4 stores "abc" and gives -1.
    return (length < 0 || static_cast<size_t>(length) >= size) ? -1 : length;
}

int aud_sprintf(char* out, const char* format, ...) {
    CLocaleScope c_locale;
    va_list args;
    va_start(args, format);
    const int length = std::vsprintf(out, format, args);
    va_end(args);
    return length < 0 ? -1 : length;
}

int aud_stdout_printf(const char* format, ...) {
    CLocaleScope c_locale;
    va_list args;
    va_start(args, format);
    const int length = std::vprintf(format, args);
    va_end(args);
    return length;
}

int aud_sscanf(const char* text, const char* format, ...) {
    CLocaleScope c_locale;
    va_list args;
    va_start(args, format);
    const int count = std::vsscanf(text, format, args);
    va_end(args);
    return count;
}

int aud_strbuf_append(aud_strbuf* builder, const char* text) {
    if (builder == nullptr || text == nullptr) return 0;
    // Once full, only the length grows: size - length would wrap around and buffer + length would
    // leave the buffer.
    if (builder->length >= builder->size) {
        builder->length += std::strlen(text);
        return 0;
    }
    // With size 8 and length 5, appending "abcd" stores "ab" and a terminator, moves length to 9
    // and returns 0.
    builder->length +=
        aud_strlcpy(builder->buffer + builder->length, text, builder->size - builder->length);
    return builder->length < builder->size ? 1 : 0;
}

int aud_strbuf_printf(aud_strbuf* builder, const char* format, ...) {
    if (builder == nullptr) return 0;
    // A full builder still formats, without output, so that length goes on counting the complete
    // text.
    const bool full = builder->length >= builder->size;
    va_list args;
    va_start(args, format);
    const int length = full ? aud_vformat(nullptr, 0, format, args)
                            : aud_vformat(builder->buffer + builder->length,
                                          builder->size - builder->length, format, args);
    va_end(args);
    if (length < 0) return 0;
    builder->length += static_cast<size_t>(length);
    return builder->length < builder->size ? 1 : 0;
}

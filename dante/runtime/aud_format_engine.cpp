/*
 * Formats printf-style text into a bounded buffer and counts the complete length, including what
 * does not fit. The loop at the end copies ordinary text; for a "%" it parses a directive,
 * resolves the width and precision, and hands it to the formatter for its conversion letter. Most
 * formatters describe their result as a Field, which emit_field pads and writes to the Sink.
 * Arguments are taken in the order width, precision, value, and a change of that order would shift
 * the values of later conversions.
 */
#include "dante/runtime/aud_format_engine.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/utf8_code_point.h"

namespace {

// "0" is a flag and also a width digit. Flags are parsed first, so in "%08d" the zero is the flag
// and the width is 8.
constexpr std::string_view kFlagChars = "-+0 #";
constexpr std::string_view kWidthChars = "0123456789*";
constexpr std::string_view kSizeChars = "2346hIlw";
// Letters such as z, j and L are neither sizes nor conversions here, so "%zu" is no valid
// directive and comes out as "zu".
constexpr std::string_view kConversionChars = "cdeEfFgGinopsSuxX";
constexpr size_t kMaxSizeLetters = 3;

// Digits beyond these precisions are zeros for every double (a double's exact decimal
// form has at most 1074 fraction digits and 767 significant digits); the engine produces
// the digits up to them and writes the remaining zeros as padding.
constexpr int kMaxFixedPrecision = 1100;
constexpr int kMaxScientificPrecision = 800;

// The terminator is never a member, which is what stops span_of and parse_directive at the end of
// the format.
bool contains(std::string_view set, char c) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}

// The output: writes as much as fits before the terminator and counts everything.
struct Sink {
    char* out;
    size_t room;  // characters that fit before the terminator
    // Never exceeds room, so room - pos cannot wrap; once they are equal, further output is only
    // counted.
    size_t pos = 0;
    uint64_t count = 0;

    void put(const char* text, size_t length) {
        const size_t n = std::min(length, room - pos);
        if (n > 0) std::memcpy(out + pos, text, n);
        pos += n;
        count += length;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    void repeat(char c, uint64_t times) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(times, room - pos));
        if (n > 0) std::memset(out + pos, c, n);
        pos += n;
        count += times;
    }
};

enum class SizeKind { Default, Char, Short, Long64, Wide, Narrow };

// The text members are views into the format string, filled by parse_directive. Width and
// precision get their numbers only after the whole directive has proved valid.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alt = false;
    std::string_view width_text;
    bool has_precision = false;
    std::string_view precision_text;
    std::string_view size_text;
    char conversion = '\0';
    // Resolved when the arguments are taken.
    int64_t width = 0;
    int64_t precision = -1;  // -1: none
};

size_t span_of(const char* p, std::string_view set, size_t limit = SIZE_MAX) {
    size_t n = 0;
    while (n < limit && contains(set, p[n]))
        ++n;
    return n;
}

// Parses a conversion directive that starts after its "%". Returns the position after
// the conversion letter, or null when the directive has no valid conversion letter.
const char* parse_directive(const char* p, Directive& directive) {
    // As an example, "-08.3I64d" gives left and zero from the flags, the width text "8", the
    // precision text "3", the size text "I64" and the conversion 'd'.
    for (; contains(kFlagChars, *p); ++p) {
        switch (*p) {
            case '-':
                directive.left = true;
                break;
            case '+':
                directive.plus = true;
                break;
            case '0':
                directive.zero = true;
                break;
            case ' ':
                directive.space = true;
                break;
            case '#':
                directive.alt = true;
                break;
        }
    }
    size_t n = span_of(p, kWidthChars);
    directive.width_text = std::string_view(p, n);
    p += n;
    if (*p == '.') {
        ++p;
        directive.has_precision = true;
        n = span_of(p, kWidthChars);
        directive.precision_text = std::string_view(p, n);
        p += n;
    }
    n = span_of(p, kSizeChars, kMaxSizeLetters);
    directive.size_text = std::string_view(p, n);
    p += n;
    // No argument has been taken yet, so a rejected directive such as "%*q" uses none and leaves
    // "*q" as text.
    if (!contains(kConversionChars, *p)) return nullptr;
    directive.conversion = *p;
    return p + 1;
}

// Evaluates a width or precision text: digits accumulate (saturating at the int range), each "*"
// takes an int argument in its place. Returns false for an empty text.
bool resolve_number(std::string_view text, aud_format_args& args, int64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c == '*') {
            // Replaces the digits gathered so far, and later digits extend it: "*5" with the
            // argument 3 gives 35.
            value = args.next_int();
        } else {
            value = std::clamp<int64_t>(value * 10 + (c - '0'), INT_MIN, INT_MAX);
        }
    }
    return true;
}

void resolve_width_and_precision(Directive& directive, aud_format_args& args) {
    int64_t width = 0;
    if (resolve_number(directive.width_text, args, width)) {
        if (width < 0) {
            directive.left = true;
            // INT_MIN becomes 2147483648, which int64_t can hold and the minimum below brings down
            // to INT_MAX.
            width = -width;
        }
        directive.width = std::min<int64_t>(width, INT_MAX);
    }
    // A bare "." has an empty text and leaves the precision at 0, which is not the same as -1, no
    // precision.
    if (directive.has_precision) {
        int64_t precision = 0;
        resolve_number(directive.precision_text, args, precision);
        directive.precision = precision < 0 ? -1 : precision;  // a negative "*" means none
    }
}

// Only Long64 makes the integer conversions read 64 bits. "l" and "w" give Wide, which matters for
// text and characters, while integers read an int for it as they do for "I32", which falls to
// Default.
SizeKind size_kind(std::string_view size) {
    if (size == "hh") return SizeKind::Char;
    if (size == "h") return SizeKind::Short;
    if (size == "ll" || size == "I64" || size == "I") return SizeKind::Long64;
    if (size == "l" || size == "w") return SizeKind::Wide;
    return SizeKind::Default;
}

// Writes [prefix][zeros][body][trailing zeros][suffix] padded to the width: spaces after
// it when left-justified, zeros after the prefix when zero_pad, else spaces before it.
struct Field {
    std::string_view prefix;
    uint64_t zeros = 0;
    std::string_view body;
    uint64_t trailing_zeros = 0;
    std::string_view suffix;
};

// With width 8, prefix "-" and body "42" the length is 3 and the pad 5: zero_pad gives "-0000042",
// otherwise five spaces come before "-42". Left justification wins over zero_pad. The field is
// taken by value because its zeros are changed here.
void emit_field(Sink& sink, const Directive& directive, Field field, bool zero_pad) {
    const uint64_t length = field.prefix.size() + field.zeros + field.body.size() +
                            field.trailing_zeros + field.suffix.size();
    const uint64_t width = static_cast<uint64_t>(directive.width);
    const uint64_t pad = width > length ? width - length : 0;
    if (!directive.left) {
        if (zero_pad) {
            field.zeros += pad;
        } else {
            sink.repeat(' ', pad);
        }
    }
    sink.put(field.prefix);
    sink.repeat('0', field.zeros);
    sink.put(field.body);
    sink.repeat('0', field.trailing_zeros);
    sink.put(field.suffix);
    if (directive.left) sink.repeat(' ', pad);
}

void format_integer(Sink& sink, const Directive& directive, aud_format_args& args) {
    const SizeKind size = size_kind(directive.size_text);
    const char conversion = directive.conversion;
    const bool is_signed = conversion == 'd' || conversion == 'i';
    uint64_t magnitude;
    bool negative = false;
    if (is_signed) {
        int64_t value = size == SizeKind::Long64 ? args.next_int64() : args.next_int();
        if (size == SizeKind::Char) value = static_cast<signed char>(value);
        if (size == SizeKind::Short) value = static_cast<short>(value);
        negative = value < 0;
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude the
        // signed type cannot hold.
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        // The cast to unsigned keeps a negative int from being sign-extended to 64 bits: -1 prints
        // as 4294967295.
        magnitude = size == SizeKind::Long64 ? static_cast<uint64_t>(args.next_int64())
                                             : static_cast<unsigned>(args.next_int());
        if (size == SizeKind::Char) magnitude = static_cast<unsigned char>(magnitude);
        if (size == SizeKind::Short) magnitude = static_cast<unsigned short>(magnitude);
    }

    const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    char digits[24];
    size_t digit_count = 0;
    if (!(magnitude == 0 && directive.precision == 0)) {
        digit_count = static_cast<size_t>(
            std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr - digits);
        if (conversion == 'X') {
            for (size_t i = 0; i < digit_count; ++i) {
                if (digits[i] >= 'a') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
            }
        }
    }

    // Two characters are enough: a sign needs d or i and "0x" needs x or X, so they never come
    // together.
    char prefix[2];
    size_t prefix_length = 0;
    if (negative) {
        prefix[prefix_length++] = '-';
    } else if (is_signed && directive.plus) {
        prefix[prefix_length++] = '+';
    } else if (is_signed && directive.space) {
        prefix[prefix_length++] = ' ';
    }
    if (directive.alt && base == 16 && magnitude != 0) {
        prefix[prefix_length++] = '0';
        prefix[prefix_length++] = conversion;
    }

    uint64_t zeros = 0;
    if (directive.precision > static_cast<int64_t>(digit_count)) {
        zeros = static_cast<uint64_t>(directive.precision) - digit_count;
    }
    // "#" in octal asks for a leading 0 and adds one only if there is none: "%#o" prints 8 as
    // "010", and so does "%#.3o", where the precision has already supplied the zero.
    if (directive.alt && base == 8 && zeros == 0 && (digit_count == 0 || digits[0] != '0'))
        zeros = 1;

    Field field;
    field.prefix = std::string_view(prefix, prefix_length);
    field.zeros = zeros;
    field.body = std::string_view(digits, digit_count);
    // A given precision switches the "0" flag off: "%08.3d" prints 42 as "042" after five spaces.
    emit_field(sink, directive, field, directive.zero && directive.precision < 0);
}

// Moves the "e+XX" part of a scientific text into the suffix.
void split_exponent(std::string_view text, std::string_view& mantissa, std::string_view& exponent) {
    const size_t e = text.find('e');
    mantissa = text.substr(0, e);
    exponent = e == std::string_view::npos ? std::string_view() : text.substr(e);
}

void format_float(Sink& sink, const Directive& directive, aud_format_args& args) {
    const double value = args.next_double();
    const char conversion = directive.conversion;
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const char kind = static_cast<char>(conversion | 0x20);  // e, f or g

    std::string_view sign;
    // signbit also sees negative zero, which a comparison with 0 would miss: -0.0 prints as
    // "-0.000000".
    if (std::signbit(value)) {
        sign = "-";
    } else if (directive.plus) {
        sign = "+";
    } else if (directive.space) {
        sign = " ";
    }

    Field field;
    field.prefix = sign;
    if (!std::isfinite(value)) {
        field.body = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        // Infinities and NaNs are padded with spaces even under the "0" flag.
        emit_field(sink, directive, field, false);
        return;
    }

    const double magnitude = std::fabs(value);
    const int64_t precision = directive.precision < 0 ? 6 : directive.precision;
    // Room for the widest fixed text (309 integer digits, the point, kMaxFixedPrecision
    // digits) plus an added point.
    char text[1600];
    char* const end = text + sizeof text - 1;  // keeps one byte for an added "."
    std::string_view body;
    std::string_view exponent;
    uint64_t trailing_zeros = 0;

    // Digits asked for beyond the cap become trailing_zeros, so text cannot run out of room:
    // "%.2000f" produces 1100 fraction digits and leaves 900 zeros to emit_field.
    auto fixed = [&](int64_t digits) {
        const int produced = static_cast<int>(std::min<int64_t>(digits, kMaxFixedPrecision));
        auto result = std::to_chars(text, end, magnitude, std::chars_format::fixed, produced);
        body = std::string_view(text, static_cast<size_t>(result.ptr - text));
        trailing_zeros = static_cast<uint64_t>(digits - produced);
    };
    auto scientific = [&](int64_t digits) {
        const int produced = static_cast<int>(std::min<int64_t>(digits, kMaxScientificPrecision));
        auto result = std::to_chars(text, end, magnitude, std::chars_format::scientific, produced);
        split_exponent(std::string_view(text, static_cast<size_t>(result.ptr - text)), body,
                       exponent);
        trailing_zeros = static_cast<uint64_t>(digits - produced);
    };

    if (kind == 'f') {
        fixed(precision);
    } else if (kind == 'e') {
        scientific(precision);
    } else {
        // For g the precision counts significant digits, one of which stands before the point, and
        // 0 counts as 1.
        const int64_t significant = precision == 0 ? 1 : precision;
        // The scientific form is made first because its exponent, known only after rounding, picks
        // the style: 999999.7 at precision 6 rounds to 1.00000e+06, and as 6 > 6 fails it stays
        // scientific and ends as "1e+06".
        scientific(significant - 1);
        int exponent_value = 0;
        // from_chars does not accept a "+", so it is skipped; a "-" is left for it to read.
        std::from_chars(exponent.data() + 1 + (exponent[1] == '+'),
                        exponent.data() + exponent.size(), exponent_value);
        if (significant > exponent_value && exponent_value >= -4) {
            exponent = std::string_view();
            // 0.0001 at precision 6 has the exponent -4, so 6 - 1 + 4 = 9 fraction digits give
            // "0.000100000", which is cut to "0.0001" below.
            fixed(significant - 1 - exponent_value);
        }
        const bool has_point = body.find('.') != std::string_view::npos;
        // Zeros are dropped only when there is a point, since those of a plain "100" belong to the
        // number. The point also ends the loop.
        if (!directive.alt && has_point) {
            trailing_zeros = 0;
            while (body.back() == '0')
                body.remove_suffix(1);
            if (body.back() == '.') body.remove_suffix(1);
        }
    }
    // The exponent is copied out first: a point added below overwrites its "e".
    char exponent_text[8];
    if (!exponent.empty()) {
        const size_t n = std::min(exponent.size(), sizeof exponent_text);
        std::memcpy(exponent_text, exponent.data(), n);
        if (upper) exponent_text[0] = 'E';
        exponent = std::string_view(exponent_text, n);
    }
    // "#" keeps the point also without fraction digits.
    if (directive.alt && body.find('.') == std::string_view::npos) {
        text[body.size()] = '.';  // the body always starts at text
        body = std::string_view(text, body.size() + 1);
    }
    field.body = body;
    field.trailing_zeros = trailing_zeros;
    field.suffix = exponent;
    emit_field(sink, directive, field, directive.zero);
}

// Length in UTF-8 of a wide text, counting only whole characters within the limit.
size_t wide_text_length(const wchar_t* text, uint64_t limit) {
    // The limit counts bytes, not wide characters: "aé" with limit 2 gives 1, because the two
    // bytes of "é" would end at 3.
    size_t length = 0;
    char encoded[kUtf8MaxBytes];
    for (; *text != L'\0'; ++text) {
        size_t n = encodeUtf8CodePoint(static_cast<uint32_t>(*text), encoded);
        if (n == 0) n = 1;  // written as "?"
        if (length + n > limit) break;
        length += n;
    }
    return length;
}

// The length has to come from wide_text_length for the same text. It then falls on a character
// boundary, and as both functions count an unencodable character as one "?", the loop stops there
// without passing the terminator.
void put_wide_text(Sink& sink, const wchar_t* text, size_t length) {
    char encoded[kUtf8MaxBytes];
    for (size_t written = 0; written < length; ++text) {
        size_t n = encodeUtf8CodePoint(static_cast<uint32_t>(*text), encoded);
        if (n == 0) {
            encoded[0] = '?';
            n = 1;
        }
        sink.put(encoded, n);
        written += n;
    }
}

void format_text(Sink& sink, const Directive& directive, aud_format_args& args) {
    const SizeKind size = size_kind(directive.size_text);
    // "S" is wide unless h or hh makes it narrow; "s" is narrow unless l or w makes it wide.
    const bool wide = directive.conversion == 'S'
                          ? (size != SizeKind::Short && size != SizeKind::Char)
                          : size == SizeKind::Wide;
    const void* pointer = args.next_pointer();
    const uint64_t limit =
        directive.precision < 0 ? UINT64_MAX : static_cast<uint64_t>(directive.precision);
    Field field;
    if (pointer == nullptr) {
        // As the C library does: "(null)", or nothing when the precision cuts it.
        field.body = limit < 6 ? std::string_view() : std::string_view("(null)");
        emit_field(sink, directive, field, false);
        return;
    }
    if (!wide) {
        const char* text = static_cast<const char*>(pointer);
        // With a precision, strnlen reads no further than that many bytes, so a text at least that
        // long needs no terminator. The cut may fall inside a UTF-8 character.
        field.body =
            std::string_view(text, limit == UINT64_MAX ? std::strlen(text) : strnlen(text, limit));
        emit_field(sink, directive, field, false);
        return;
    }
    const wchar_t* text = static_cast<const wchar_t*>(pointer);
    // Wide text is measured first and then encoded piece by piece into the sink, so it has no
    // single body for a Field and does its own padding.
    const size_t length = wide_text_length(text, limit);
    const uint64_t width = static_cast<uint64_t>(directive.width);
    const uint64_t pad = width > length ? width - length : 0;
    if (!directive.left) sink.repeat(' ', pad);
    put_wide_text(sink, text, length);
    if (directive.left) sink.repeat(' ', pad);
}

void format_character(Sink& sink, const Directive& directive, aud_format_args& args) {
    const int value = args.next_int();
    char encoded[kUtf8MaxBytes];
    size_t length = 1;
    if (size_kind(directive.size_text) == SizeKind::Wide) {
        length = encodeUtf8CodePoint(static_cast<uint32_t>(value), encoded);
        if (length == 0) {
            encoded[0] = '?';
            length = 1;
        }
    } else {
        // A zero character is written and counted like any other, so the output can hold a zero
        // byte before its end.
        encoded[0] = static_cast<char>(value);
    }
    Field field;
    field.body = std::string_view(encoded, length);
    emit_field(sink, directive, field, false);
}

void format_pointer(Sink& sink, const Directive& directive, aud_format_args& args) {
    const auto value = reinterpret_cast<uintptr_t>(args.next_pointer());
    char digits[2 + 2 * sizeof(uintptr_t)];
    Field field;
    if (value == 0) {
        field.body = "(nil)";
    } else {
        digits[0] = '0';
        digits[1] = 'x';
        auto result = std::to_chars(digits + 2, digits + sizeof digits, value, 16);
        field.body = std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    }
    emit_field(sink, directive, field, false);
}

void format_conversion(Sink& sink, Directive& directive, aud_format_args& args) {
    // Comes before the formatters because "*" arguments stand ahead of the value in the argument
    // list.
    resolve_width_and_precision(directive, args);
    switch (directive.conversion) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            format_integer(sink, directive, args);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            format_float(sink, directive, args);
            break;
        case 's':
        case 'S':
            format_text(sink, directive, args);
            break;
        case 'c':
            format_character(sink, directive, args);
            break;
        case 'p':
            format_pointer(sink, directive, args);
            break;
        case 'n':
            // Takes its pointer so that later arguments stay in place; writes nothing.
            args.next_pointer();
            break;
    }
}

}  // namespace

int aud_format_engine(char* out, size_t size, const char* format, aud_format_args& args) {
    // Without a buffer the room is 0, so the sink only counts and never touches out; otherwise one
    // byte is kept back for the terminator.
    Sink sink{out, (out != nullptr && size > 0) ? size - 1 : 0};
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        // A backslash hides a following "%" from the parser: "\%d" comes out unchanged and takes
        // no argument.
        if (*p == '\\') {
            // Copied with the character after it, which is never the terminator.
            sink.put(p, p[1] != '\0' ? 2 : 1);
            p += p[1] != '\0' ? 2 : 1;
            continue;
        }
        if (*p != '%') {
            const char* run_end = p;
            while (*run_end != '\0' && *run_end != '%' && *run_end != '\\')
                ++run_end;
            sink.put(p, static_cast<size_t>(run_end - p));
            p = run_end;
            continue;
        }
        if (p[1] == '%') {
            sink.put("%", 1);
            p += 2;
            continue;
        }
        Directive directive;
        const char* next = parse_directive(p + 1, directive);
        if (next == nullptr) {
            // Scanning resumes right after the "%", so a directive inside the rejected part still
            // counts: "%5%d" prints "5" and then converts "%d".
            ++p;  // the "%" is dropped; what follows is ordinary text
            continue;
        }
        format_conversion(sink, directive, args);
        p = next;
    }
    // pos is at most size - 1, so the terminator fits even after a cut. With size 4, "%d" and
    // 12345 the buffer holds "123" and the result is 5.
    if (out != nullptr && size > 0) out[sink.pos] = '\0';
    return static_cast<int>(std::min<uint64_t>(sink.count, INT_MAX));
}

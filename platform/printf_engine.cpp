/*
 * Expands printf formats into a fixed buffer or onto the end of a narrow or wide string.
 * formatCore walks the format, copies ordinary text to a sink and parses each "%" run into a
 * PrintfDirective. It then takes the "*" ints and the argument from a PrintfArgs, in the order
 * width, precision, argument, which a variadic source depends on. render picks a renderer by
 * conversion letter, and the renderer builds its pieces in local buffers and hands them to
 * emitField or emitText for padding. Templates on the sink let one walker serve char and wchar_t
 * output, and the buffer sink keeps counting after it is full.
 */
#include "platform/printf_engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include "platform/text_encoding.h"

namespace {

// "0" is also a number character. Flags are read first, so in "%05d" the 0 is the flag and 5 the
// width.
constexpr std::string_view kFlagChars = "-+ #0";
constexpr std::string_view kNumberChars = "0123456789*";
constexpr std::string_view kSizeChars = "hlqjztL";
// The digits belong to I64 and I32. A run cannot begin with one, because the width or precision
// before it has already taken every digit.
constexpr std::string_view kWindowsSizeChars = "hlIw2346jztL";
// The longest known codes, I64 and I32, have three characters. In a longer run the fourth letter
// is taken as the conversion.
constexpr std::size_t kMaxSizeLetters = 3;

// Digits beyond these precisions are zeros for every double (a double's exact decimal form has
// at most 1074 fraction digits and 767 significant digits); the engine produces the digits up
// to them and counts the remaining zeros as padding.
constexpr int kMaxFixedDigits = 1100;
// Both limits also bound the text buffer in renderFloat: 309 + 1 + 1100 = 1410 characters must fit
// there, so raising either one means checking that buffer.
constexpr int kMaxScientificDigits = 800;

// The range test comes before the narrowing cast. Without it the wide character 0x164 would be cut
// to 0x64 and pass for 'd'. Zero and negative chars, such as UTF-8 bytes where char is signed, are
// refused too.
template <typename CharT>
bool isIn(std::string_view set, CharT c) {
    return c > 0 && c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Changes a to z in place and leaves digits, signs and the point alone, without consulting the
// locale.
void toAsciiUpper(char* first, char* last) {
    std::transform(first, last, first,
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

// ---------------------------------------------------------------------------------------------
// Outputs: append(text), appendAscii(ascii), repeat(ascii char, count).

// A text of any length.
template <typename CharT>
class StringSink {
public:
    using char_type = CharT;
    // Keeps a reference, so the string must outlive the sink. Text already in it stays in front.
    explicit StringSink(std::basic_string<CharT>& text) : text_(text) {}
    void append(std::basic_string_view<CharT> piece) { text_.append(piece); }
    void appendAscii(std::string_view ascii) {
        if constexpr (std::is_same_v<CharT, char>) {
            text_.append(ascii);
        } else {
            // Widens char by char, which is right for ASCII alone; a UTF-8 sequence would come out
            // as separate wrong characters.
            text_.append(ascii.begin(), ascii.end());
        }
    }
    void repeat(char c, std::uint64_t count) { text_.append(count, static_cast<CharT>(c)); }

private:
    std::basic_string<CharT>& text_;
};

// A fixed buffer: stores what fits, counts everything; after the first cut nothing more is
// stored, so the stored text is always the start of the whole.
class BufferSink {
public:
    using char_type = char;
    BufferSink(char* buffer, std::size_t room, bool cutAtCharacter)
        : buffer_(buffer), room_(room), cutAtCharacter_(cutAtCharacter) {}
    // The count grows by the full size before any cut, so count() gives the length of the complete
    // text even when little or nothing is stored.
    void append(std::string_view piece) {
        count_ += piece.size();
        if (full_) return;
        // written_ never exceeds room_, so the subtraction cannot wrap.
        if (piece.size() > room_ - written_) {
            piece = cutAtCharacter_ ? truncateUtf8(piece, room_ - written_)
                                    : piece.substr(0, room_ - written_);
            // Set even if a byte or two remain free. With 4 bytes of room, "abc" and then a
            // two-byte character leave one byte over; without the flag a later "x" would land
            // there and the stored text would have a gap.
            full_ = true;
        }
        // printfToBuffer may pass a null buffer with no room, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!piece.empty()) std::memcpy(buffer_ + written_, piece.data(), piece.size());
        written_ += piece.size();
    }
    void appendAscii(std::string_view ascii) { append(ascii); }
    // Works by arithmetic instead of building the padding: a width of 4096 with 10 bytes of room
    // stores 10 and counts 4096. The characters are ASCII, so a cut can fall anywhere.
    void repeat(char c, std::uint64_t count) {
        count_ += count;
        if (full_) return;
        std::size_t n = room_ - written_;
        // Compared in 64 bits before narrowing. A run that fits exactly does not set full_; the
        // next piece with any length does.
        if (count > n) {
            full_ = true;
        } else {
            n = static_cast<std::size_t>(count);
        }
        if (n > 0) std::memset(buffer_ + written_, c, n);
        written_ += n;
    }
    std::size_t written() const { return written_; }
    std::uint64_t count() const { return count_; }

private:
    char* buffer_;
    // Bytes that may hold text; the terminator is not part of it.
    std::size_t room_;
    bool cutAtCharacter_;
    std::size_t written_ = 0;
    std::uint64_t count_ = 0;
    bool full_ = false;
};

// [prefix][zeros][body][trailing zeros][suffix], padded to the width: spaces after it when
// left-justified, zeros after the prefix when zero-padded, else spaces before it.
struct Field {
    // The views point into buffers of the calling renderer, which must stay alive and unchanged
    // until emitField returns.
    std::string_view prefix;
    // Zeros asked for by an integer precision; emitField adds zero padding to them.
    std::uint64_t zeros = 0;
    std::string_view body;
    // Fraction digits of a float beyond those produced, which belong before the exponent in the
    // suffix.
    std::uint64_t trailingZeros = 0;
    std::string_view suffix;
};

// Takes the field by value because zero padding is added to its zeros. "%+08d" of 42 has the
// prefix "+" and the body "42", so length is 3, pad is 5 and the result is "+0000042". With "-"
// the zeroPad argument is not looked at, so left-justifying wins over "0".
template <typename Sink>
void emitField(Sink& sink, const PrintfDirective& directive, Field field, bool zeroPad) {
    const std::uint64_t length = field.prefix.size() + field.zeros + field.body.size() +
                                 field.trailingZeros + field.suffix.size();
    const auto width = static_cast<std::uint64_t>(directive.width);
    // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
    // width.
    const std::uint64_t pad = width > length ? width - length : 0;
    if (!directive.left) {
        if (zeroPad) {
            field.zeros += pad;
        } else {
            sink.repeat(' ', pad);
        }
    }
    sink.appendAscii(field.prefix);
    sink.repeat('0', field.zeros);
    sink.appendAscii(field.body);
    sink.repeat('0', field.trailingZeros);
    sink.appendAscii(field.suffix);
    if (directive.left) sink.repeat(' ', pad);
}

// Pads a text (not ASCII) of `length` units to the width.
template <typename Sink>
void emitText(Sink& sink, const PrintfDirective& directive,
              std::basic_string_view<typename Sink::char_type> text) {
    const auto width = static_cast<std::uint64_t>(directive.width);
    // Counts units, not visible characters: a two-byte UTF-8 character under "%3s" gets one space.
    // The "0" flag has no effect on text.
    const std::uint64_t pad = width > text.size() ? width - text.size() : 0;
    if (!directive.left) sink.repeat(' ', pad);
    sink.append(text);
    if (directive.left) sink.repeat(' ', pad);
}

// ---------------------------------------------------------------------------------------------
// Conversions

template <typename Sink>
void renderInteger(Sink& sink, const PrintfDirective& directive, const FormatArg& arg) {
    // The value is split into a sign and an unsigned magnitude, so a single to_chars call serves
    // all bases. Precision then sets the least number of digits, and emitField applies the width.
    const char conversion = directive.conversion;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (isSigned) {
        std::int64_t value = arg.asSigned();
        // hh and h: the low 8 or 16 bits, sign-extended.
        if (directive.length == PrintfLength::Char) value = static_cast<signed char>(value);
        if (directive.length == PrintfLength::Short) value = static_cast<short>(value);
        negative = value < 0;
        // Negating in unsigned arithmetic gives the right magnitude for the smallest int64 too,
        // 2^63, where negating the signed value would overflow.
        magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    } else {
        magnitude = arg.asUnsigned();
        if (arg.kind() == FormatArg::Kind::Signed && directive.length == PrintfLength::None) {
            // A negative int shows as the unsigned int of the same bits, as printf does.
            const std::int64_t value = arg.asSigned();
            // -1 under %u becomes 4294967295. A value below the 32-bit range cannot have been an
            // int, so it keeps all 64 bits.
            if (value >= std::numeric_limits<std::int32_t>::min() && value < 0)
                magnitude = static_cast<std::uint32_t>(value);
        }
        // Narrowing keeps the low bits: 300 under %hhu shows as 44.
        if (directive.length == PrintfLength::Char)
            magnitude = static_cast<unsigned char>(magnitude);
        if (directive.length == PrintfLength::Short)
            magnitude = static_cast<unsigned short>(magnitude);
    }

    const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    // The longest case is a full 64-bit value in octal, 22 digits.
    std::array<char, 24> digits{};
    std::size_t digitCount = 0;
    // Zero with an explicit precision of 0 has no digits at all, so "%.0d" of 0 prints just its
    // sign flag and padding.
    if (!(magnitude == 0 && directive.precision == 0)) {
        digitCount = static_cast<std::size_t>(
            std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, base).ptr -
            digits.data());
        if (conversion == 'X') toAsciiUpper(digits.data(), digits.data() + digitCount);
    }

    std::array<char, 3> prefix{};
    std::size_t prefixLength = 0;
    // A sign needs a signed decimal conversion and "0x" needs base 16, so the two never meet and
    // two characters are the most used here.
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (isSigned && directive.plus) {
        prefix[prefixLength++] = '+';
    } else if (isSigned && directive.space) {
        prefix[prefixLength++] = ' ';
    }
    if (directive.alt && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }

    std::uint64_t zeros = 0;
    // "%.5d" of 42 has 2 digits and gets 3 zeros: "00042". The -1 that means no precision is below
    // every digit count and adds none.
    if (directive.precision > static_cast<std::int64_t>(digitCount))
        zeros = static_cast<std::uint64_t>(directive.precision) - digitCount;
    // "#" with octal promises a leading 0 and adds one only where none is there yet. 8 gives
    // "010", 0 stays "0", "%#.0o" of 0 gives "0", and "%#.4o" of 8 already has two zeros from the
    // precision.
    if (directive.alt && base == 8 && zeros == 0 && (digitCount == 0 || digits[0] != '0'))
        zeros = 1;

    Field field;
    field.prefix = std::string_view(prefix.data(), prefixLength);
    field.zeros = zeros;
    field.body = std::string_view(digits.data(), digitCount);
    // An explicit precision switches the "0" flag off for integers; the padding is then spaces.
    emitField(sink, directive, field, directive.zero && directive.precision < 0);
}

// Splits a number text at its exponent letter ('e' or 'p').
void splitExponent(std::string_view text, char letter, std::string_view& mantissa,
                   std::string_view& exponent) {
    // The letter stays with the exponent: "1.5e+10" gives "1.5" and "e+10". Without the letter the
    // whole text is the mantissa.
    const std::size_t at = text.find(letter);
    mantissa = text.substr(0, at);
    exponent = at == std::string_view::npos ? std::string_view() : text.substr(at);
}

template <typename Sink>
void renderFloat(Sink& sink, const PrintfDirective& directive, double value,
                 const PrintfOptions& options) {
    const char conversion = directive.conversion;
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    // Setting this bit turns an ASCII capital into its small letter.
    const char kind = static_cast<char>(conversion | 0x20);  // a, e, f or g

    Field field;
    // signbit also catches -0.0, which a comparison with zero would miss, so it prints as
    // "-0.000000".
    if (std::signbit(value)) {
        field.prefix = "-";
    } else if (directive.plus) {
        field.prefix = "+";
    } else if (directive.space) {
        field.prefix = " ";
    }
    // Infinities and NaN ignore the precision and are padded with spaces even under "0", so no
    // zeros end up in front of "inf".
    if (!std::isfinite(value)) {
        field.body = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        emitField(sink, directive, field, false);
        return;
    }

    const double magnitude = std::fabs(value);
    const std::int64_t precision =
        directive.precision < 0 ? 6 : std::min(directive.precision, options.maxFloatPrecision);
    // Room for the widest fixed text (309 integer digits, the point, kMaxFixedDigits digits)
    // plus an added point.
    std::array<char, 1600> text{};
    char* const end = text.data() + text.size() - 1;  // keeps one byte for an added "."
    std::string_view body;
    std::string_view exponent;
    std::uint64_t trailingZeros = 0;

    // Writes up to `most` digits into text and records the rest as trailing zeros: "%.1000e"
    // produces 800 digits and counts 200. It resets body, exponent and trailingZeros each time, so
    // a second call fully replaces the first.
    auto produce = [&](std::chars_format format, std::int64_t digits, int most) {
        const int produced = static_cast<int>(std::min<std::int64_t>(digits, most));
        const auto result = std::to_chars(text.data(), end, magnitude, format, produced);
        const std::string_view all(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
        // Hex output needs 'p' as its separator because 'e' is a digit there. Fixed output
        // contains neither letter, which leaves the exponent empty.
        splitExponent(all, format == std::chars_format::hex ? 'p' : 'e', body, exponent);
        trailingZeros = static_cast<std::uint64_t>(digits - produced);
    };

    std::string_view hexPrefix;
    if (kind == 'f') {
        produce(std::chars_format::fixed, precision, kMaxFixedDigits);
    } else if (kind == 'e') {
        produce(std::chars_format::scientific, precision, kMaxScientificDigits);
    } else if (kind == 'a') {
        // to_chars writes hex floats without "0x", so it is supplied here and joined to the sign
        // below.
        hexPrefix = upper ? "0X" : "0x";
        if (directive.precision < 0) {
            // Without a precision %a shows the shortest exact form, not the 6 digits the other
            // conversions default to.
            const auto result = std::to_chars(text.data(), end, magnitude, std::chars_format::hex);
            splitExponent(
                std::string_view(text.data(), static_cast<std::size_t>(result.ptr - text.data())),
                'p', body, exponent);
        } else {
            produce(std::chars_format::hex, precision, kMaxScientificDigits);
        }
    } else {
        // %g: P significant digits; the exponent X of the %e form decides between fixed
        // (P > X >= -4, with P - 1 - X decimals) and scientific (P - 1 decimals).
        const std::int64_t significant = precision == 0 ? 1 : precision;
        // The exponent is read from the rounded text because rounding can raise it: 999999.5 with
        // 6 digits becomes 1.00000e+06, so X is 6, not 5, and the result is "1e+06".
        produce(std::chars_format::scientific, significant - 1, kMaxScientificDigits);
        int exponentValue = 0;
        // from_chars accepts a minus but not a plus, so the letter and any "+" are skipped: "e+06"
        // is read from "06", "e-05" from "-05".
        std::from_chars(exponent.data() + 1 + (exponent[1] == '+'),
                        exponent.data() + exponent.size(), exponentValue);
        // For 1234.5 X is 3, so the fixed form gets 6 - 1 - 3 = 2 decimals, "1234.50", and the
        // step below trims it to "1234.5".
        if (significant > exponentValue && exponentValue >= -4)
            produce(std::chars_format::fixed, significant - 1 - exponentValue, kMaxFixedDigits);
        // Only zeros after a point may go; without this test "100" would shrink to "1". The
        // counted zeros are dropped as well, and the loop stops at the point at the latest.
        if (!directive.alt && body.find('.') != std::string_view::npos) {
            trailingZeros = 0;
            while (body.back() == '0')
                body.remove_suffix(1);
            if (body.back() == '.') body.remove_suffix(1);
        }
    }
    // The exponent is copied out first: a point added below overwrites its letter.
    std::array<char, 8> exponentText{};
    if (!exponent.empty()) {
        const std::size_t n = std::min(exponent.size(), exponentText.size());
        std::memcpy(exponentText.data(), exponent.data(), n);
        exponent = std::string_view(exponentText.data(), n);
    }
    // "#" keeps the point also without fraction digits.
    if (directive.alt && body.find('.') == std::string_view::npos) {
        text[body.size()] = '.';  // the body always starts at text
        body = std::string_view(text.data(), body.size() + 1);
    }
    // Both buffers need it: hex digits sit in the body, while the exponent letter is in the copy.
    if (upper) {
        toAsciiUpper(text.data(), text.data() + body.size());
        toAsciiUpper(exponentText.data(), exponentText.data() + exponent.size());
    }
    // The sign, then "0x" of %a.
    std::array<char, 3> prefix{};
    // Putting "0x" in the prefix makes zero padding fall after it, not before.
    char* const prefixEnd =
        std::copy(hexPrefix.begin(), hexPrefix.end(),
                  std::copy(field.prefix.begin(), field.prefix.end(), prefix.data()));
    field.prefix =
        std::string_view(prefix.data(), static_cast<std::size_t>(prefixEnd - prefix.data()));
    field.body = body;
    field.trailingZeros = trailingZeros;
    field.suffix = exponent;
    // Unlike integers, floats keep zero padding when a precision is given.
    emitField(sink, directive, field, directive.zero);
}

template <typename Sink>
void renderText(Sink& sink, const PrintfDirective& directive, const FormatArg& arg,
                const PrintfOptions& options) {
    using CharT = typename Sink::char_type;
    const bool limited = directive.precision >= 0;
    const auto limit = static_cast<std::size_t>(limited ? directive.precision : 0);
    // Must come before the text is read: a null FormatArg holds the text "(null)" itself, which a
    // precision would otherwise cut short. The width still applies.
    if (arg.isNull()) {
        // As the C library does: "(null)", or nothing when the precision would cut it.
        Field field;
        field.body = limited && limit < 6 ? std::string_view() : std::string_view("(null)");
        emitField(sink, directive, field, false);
        return;
    }
    // Owns the converted text that the view refers to, so it has to live until emitText is done.
    std::basic_string<CharT> converted;
    std::basic_string_view<CharT> text;
    if constexpr (std::is_same_v<CharT, char>) {
        if (arg.kind() == FormatArg::Kind::Text) {
            text = arg.text();
            if (limited) {
                text = options.cutAtCharacter ? truncateUtf8(text, limit) : text.substr(0, limit);
            }
        } else {
            // Each wide character takes at least one byte: no more than `limit` of them count.
            const std::wstring_view wide = arg.wideText();
            converted = toUtf8(limited ? wide.substr(0, limit) : wide);
            // Precision counts UTF-8 bytes here: "%.3ls" of an "a", a two-byte character and a "b"
            // keeps the first two, 1 + 2 bytes. Converted text is cut with truncateUtf8 whatever
            // cutAtCharacter says.
            text = limited ? truncateUtf8(converted, limit) : std::string_view(converted);
        }
    } else {
        if (arg.kind() == FormatArg::Kind::WideText) {
            text = arg.wideText();
        } else {
            converted = fromUtf8(arg.text());
            text = converted;
        }
        // In wide output the limit applies after conversion and counts wchar_t units, not the
        // bytes of the UTF-8 source.
        if (limited) text = text.substr(0, limit);
    }
    emitText(sink, directive, text);
}

template <typename Sink>
void renderCharacter(Sink& sink, const PrintfDirective& directive, const FormatArg& arg) {
    using CharT = typename Sink::char_type;
    // A text under %c writes nothing, not even padding, though its argument has been used up.
    if (arg.isText()) return;
    const std::int64_t code = arg.asSigned();
    std::basic_string<CharT> character;
    if constexpr (std::is_same_v<CharT, char>) {
        if (directive.wide()) {
            character = toUtf8(std::wstring(1, static_cast<wchar_t>(code)));
        } else {
            // Keeps the low byte. Code 0 yields one real NUL in the output, which is kept because
            // every step goes by size and not by a terminator.
            character.assign(1, static_cast<char>(code));
        }
    } else {
        character.assign(1, static_cast<wchar_t>(code));
    }
    emitText(sink, directive, std::basic_string_view<CharT>(character));
}

template <typename Sink>
void renderPointer(Sink& sink, const PrintfDirective& directive, const FormatArg& arg) {
    // A typed number under %p is shown as if it were an address. Precision, "#" and "0" have no
    // effect on pointers.
    const std::uint64_t address = arg.kind() == FormatArg::Kind::Pointer
                                      ? reinterpret_cast<std::uintptr_t>(arg.pointer())
                                      : arg.asUnsigned();
    Field field;
    std::array<char, 24> digits{};
    if (address == 0) {
        field.body = "(nil)";
    } else {
        field.prefix = "0x";
        const auto result =
            std::to_chars(digits.data(), digits.data() + digits.size(), address, 16);
        field.body =
            std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
    }
    emitField(sink, directive, field, false);
}

// One argument under one conversion; a typed argument's kind decides how it is read.
template <typename Sink>
void render(Sink& sink, PrintfDirective directive, const FormatArg& arg,
            const PrintfOptions& options) {
    // The directive is a private copy, so the %s case can rewrite it before passing it on.
    const char c = directive.conversion;
    if (c == 's' || c == 'S') {
        if (arg.isText()) {
            renderText(sink, directive, arg, options);
            return;
        }
        // A number under %s shows as a number.
        directive.precision = -1;
        if (arg.kind() == FormatArg::Kind::Floating) {
            directive.conversion = 'g';
            renderFloat(sink, directive, arg.asDouble(), options);
        } else {
            // Pointers also come through here and print as signed decimals.
            directive.conversion = arg.kind() == FormatArg::Kind::Unsigned ? 'u' : 'd';
            renderInteger(sink, directive, arg);
        }
    } else if (c == 'c') {
        renderCharacter(sink, directive, arg);
    } else if (c == 'p') {
        renderPointer(sink, directive, arg);
    } else if (std::strchr("fFeEgGaA", c) != nullptr) {
        renderFloat(sink, directive, arg.asDouble(), options);
    } else {
        // Handles d, i, u, o, x and X; %n is held back by formatCore. A text argument reads as 0.
        renderInteger(sink, directive, arg);
    }
}

// ---------------------------------------------------------------------------------------------
// The format walker

// The meaning of a run of size letters; none for a run the options do not know.
std::optional<PrintfLength> lengthOf(std::string_view letters, const PrintfOptions& options) {
    struct Code {
        std::string_view letters;
        PrintfLength length;
        bool windows;
    };
    static constexpr Code kCodes[] = {
        {"", PrintfLength::None, false},       {"hh", PrintfLength::Char, false},
        {"h", PrintfLength::Short, false},     {"l", PrintfLength::Long, false},
        {"ll", PrintfLength::LongLong, false}, {"q", PrintfLength::LongLong, false},
        {"j", PrintfLength::IntMax, false},    {"z", PrintfLength::Size, false},
        {"t", PrintfLength::PtrDiff, false},   {"L", PrintfLength::LongDouble, false},
        {"I", PrintfLength::LongLong, true},   {"I64", PrintfLength::LongLong, true},
        {"I32", PrintfLength::None, true},     {"w", PrintfLength::Wide, true},
    };
    for (const Code& code : kCodes) {
        // The whole run must match. The empty run matches the first row, so a directive without
        // size letters gets None, which is distinct from the empty optional that marks it invalid.
        if (code.letters == letters && (!code.windows || options.windowsSizes)) return code.length;
    }
    if (options.windowsSizes) return PrintfLength::None;
    return std::nullopt;
}

// A width or precision text: digits accumulate (saturating at the int range), each "*" takes
// an int argument in its place.
template <typename CharT>
std::int64_t numberOf(std::basic_string_view<CharT> text, PrintfArgs& args) {
    // An empty text gives 0, so "%.f" means precision 0.
    std::int64_t value = 0;
    for (const CharT c : text) {
        if (c == '*') {
            // Replaces the digits so far, while later digits append to it: "2*" with 5 gives 5,
            // "*3" with 5 gives 53.
            value = args.star();
        } else {
            // value stays in the int range, so the multiplication cannot overflow 64 bits.
            value = std::clamp<std::int64_t>(value * 10 + (c - '0'), INT_MIN, INT_MAX);
        }
    }
    return value;
}

template <typename CharT>
std::size_t spanOf(std::basic_string_view<CharT> text, std::size_t from, std::string_view set,
                   std::size_t most = SIZE_MAX) {
    // Returns 0 at the end of the text, so callers can take an empty piece there without a check
    // of their own.
    std::size_t n = 0;
    while (from + n < text.size() && n < most && isIn(set, text[from + n]))
        ++n;
    return n;
}

template <typename Sink>
void formatCore(std::basic_string_view<typename Sink::char_type> format, PrintfArgs& args,
                Sink& sink, const PrintfOptions& options) {
    using View = std::basic_string_view<typename Sink::char_type>;
    // Letters outside this set make a directive invalid. 'n' is included so that its argument is
    // still consumed.
    const std::string_view conversions =
        options.hexFloat ? (options.windowsSizes ? "diuoxXcspnfFeEgGaAS" : "diuoxXcspnfFeEgGaA")
                         : (options.windowsSizes ? "diuoxXcspnfFeEgGS" : "diuoxXcspnfFeEgG");
    std::size_t i = 0;
    // Every branch moves i forward and none takes it past the end; substr throws on a start beyond
    // the size.
    while (i < format.size()) {
        const auto c = format[i];
        if (options.backslashEscapes && c == '\\') {
            // A backslash at the very end has no partner and is copied alone.
            const std::size_t n = std::min<std::size_t>(2, format.size() - i);
            sink.append(format.substr(i, n));
            i += n;
            continue;
        }
        if (c != '%') {
            // The run goes out as one piece, so a buffer sink that cuts at characters sees whole
            // characters rather than single bytes.
            std::size_t end = i;
            while (end < format.size() && format[end] != '%' &&
                   !(options.backslashEscapes && format[end] == '\\'))
                ++end;
            sink.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        // Marks the start of the directive, needed to show it as written or to rewind if it proves
        // invalid.
        const std::size_t percent = i++;
        if (i < format.size() && format[i] == '%') {
            sink.repeat('%', 1);
            ++i;
            continue;
        }

        PrintfDirective directive;
        for (; i < format.size() && isIn(kFlagChars, format[i]); ++i) {
            switch (format[i]) {
                case '-':
                    directive.left = true;
                    break;
                case '+':
                    directive.plus = true;
                    break;
                case ' ':
                    directive.space = true;
                    break;
                case '#':
                    directive.alt = true;
                    break;
                default:
                    directive.zero = true;
                    break;
            }
        }
        // Width and precision are just located here. Their "*" arguments are taken after the
        // directive is known to be valid, so an invalid one does not shift the arguments of those
        // behind it.
        const View widthText = format.substr(i, spanOf(format, i, kNumberChars));
        i += widthText.size();
        bool hasPrecision = false;
        View precisionText;
        if (i < format.size() && format[i] == '.') {
            // Kept apart from the text because a point with nothing after it means 0, not "none".
            hasPrecision = true;
            ++i;
            precisionText = format.substr(i, spanOf(format, i, kNumberChars));
            i += precisionText.size();
        }
        const View sizeText = format.substr(
            i, spanOf(format, i, options.windowsSizes ? kWindowsSizeChars : kSizeChars,
                      kMaxSizeLetters));
        i += sizeText.size();
        // The run holds ASCII letters and digits only, so narrowing a wide format loses nothing.
        const std::string sizeLetters(sizeText.begin(), sizeText.end());
        const std::optional<PrintfLength> length = lengthOf(sizeLetters, options);
        const bool valid = length && i < format.size() && isIn(conversions, format[i]);
        if (!valid) {
            if (options.dropInvalid) {
                // Everything parsed is read again as text: "%5y" comes out as "5y".
                i = percent + 1;  // the "%" is dropped; what follows is ordinary text
            } else if (i < format.size() && format[i] == '%') {
                sink.repeat('%', 1);
                ++i;
            } else {
                // Shown as written, with the letter that ended it; no argument is taken.
                i = std::min(i + 1, format.size());
                sink.append(format.substr(percent, i - percent));
            }
            continue;
        }
        directive.length = *length;
        directive.conversion = static_cast<char>(format[i++]);
        if (!widthText.empty()) {
            std::int64_t width = numberOf(widthText, args);
            if (width < 0) {
                directive.left = true;
                // The value comes from the int range but is held in 64 bits, so even INT_MIN can
                // be negated.
                width = -width;
            }
            directive.width = std::min(width, options.maxWidth);
        }
        if (hasPrecision) {
            const std::int64_t precision = numberOf(precisionText, args);
            directive.precision = precision < 0 ? -1 : precision;  // a negative "*" means none
            // An integer precision is a number of zeros to write, so it is bounded like a width.
            // renderFloat applies its own bound, and a text precision can only shorten.
            if (std::strchr("diuoxX", directive.conversion) != nullptr)
                directive.precision = std::min(directive.precision, options.maxWidth);
        }
        // Also called for %n, to step over its argument. When the arguments have run out, the
        // directive prints nothing and the walk continues.
        const std::optional<FormatArg> arg = args.next(directive);
        if (arg && directive.conversion != 'n') render(sink, directive, *arg, options);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::int64_t FormatArg::asSigned() const {
    switch (kind_) {
        case Kind::Signed:
            return signed_;
        case Kind::Unsigned:
            // Values from 2^63 up wrap to negative ones with the same bits.
            return static_cast<std::int64_t>(unsigned_);
        case Kind::Floating: {
            // Converting NaN or an out-of-range double to an integer is undefined, so these cases
            // are settled before the cast.
            if (std::isnan(floating_)) return 0;
            // As a double this literal rounds to 2^63, one above the largest int64, so the test
            // must be >= and not >.
            constexpr double kMax = 9223372036854775807.0;
            if (floating_ >= kMax) return std::numeric_limits<std::int64_t>::max();
            if (floating_ <= -kMax) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(floating_);
        }
        case Kind::Pointer:
            return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer_));
        default:
            return 0;
    }
}

std::uint64_t FormatArg::asUnsigned() const {
    if (kind_ == Kind::Unsigned) return unsigned_;
    // Negative values wrap, -1 to 2^64 - 1, and a double above the int64 range stops at the int64
    // maximum, not the uint64 one.
    return static_cast<std::uint64_t>(asSigned());
}

// Texts and pointers read as 0. Integers beyond 2^53 may be rounded.
double FormatArg::asDouble() const {
    switch (kind_) {
        case Kind::Floating:
            return floating_;
        case Kind::Signed:
            return static_cast<double>(signed_);
        case Kind::Unsigned:
            return static_cast<double>(unsigned_);
        default:
            return 0.0;
    }
}

bool PrintfDirective::wide() const {
    // %S is wide unless h or hh says otherwise; s and c are narrow unless l or w is given.
    if (conversion == 'S') return length != PrintfLength::Short && length != PrintfLength::Char;
    return length == PrintfLength::Long || length == PrintfLength::Wide;
}

int ListPrintfArgs::star() {
    // With no argument left, "*" counts as 0: no width, or a precision of 0.
    if (next_ == end_) return 0;
    // A "*" takes an int; whatever number stands there is clamped.
    return static_cast<int>(std::clamp<std::int64_t>((next_++)->asSigned(), INT_MIN, INT_MAX));
}

std::optional<FormatArg> ListPrintfArgs::next(const PrintfDirective&) {
    if (next_ == end_) return std::nullopt;
    // The directive is ignored because each argument carries its own kind; render does the
    // converting.
    return *next_++;
}

// The static analyzer cannot see that the list was started by the constructor's va_copy.
// NOLINTBEGIN(clang-analyzer-valist.Uninitialized)
VaListPrintfArgs::VaListPrintfArgs(std::va_list args) {
    // Paired with va_end in the destructor. The caller still ends its own list.
    va_copy(args_, args);
}

VaListPrintfArgs::~VaListPrintfArgs() {
    va_end(args_);
}

int VaListPrintfArgs::star() {
    // A va_list has no end mark, so the format must match the arguments passed.
    return va_arg(args_, int);
}

std::optional<FormatArg> VaListPrintfArgs::next(const PrintfDirective& directive) {
    // Meaningful only with a precision: -1 turns into the largest size_t, so the code below tests
    // the precision before using it.
    const auto limit = static_cast<std::size_t>(directive.precision);
    switch (directive.conversion) {
        case 'd':
        case 'i':
            // The type read must be the one passed after C's promotions, or this and all later
            // arguments go wrong. hh and h arrive as int and are narrowed in renderInteger.
            switch (directive.length) {
                case PrintfLength::Long:
                    return FormatArg(va_arg(args_, long));
                case PrintfLength::LongLong:
                    return FormatArg(va_arg(args_, long long));
                case PrintfLength::IntMax:  // NOLINT(bugprone-branch-clone): long here
                    return FormatArg(va_arg(args_, std::intmax_t));
                case PrintfLength::Size:
                case PrintfLength::PtrDiff:
                    return FormatArg(va_arg(args_, std::ptrdiff_t));
                default:
                    return FormatArg(va_arg(args_, int));
            }
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            switch (directive.length) {
                case PrintfLength::Long:
                    return FormatArg(va_arg(args_, unsigned long));
                case PrintfLength::LongLong:
                    return FormatArg(va_arg(args_, unsigned long long));
                case PrintfLength::IntMax:  // NOLINT(bugprone-branch-clone): unsigned long here
                    return FormatArg(va_arg(args_, std::uintmax_t));
                case PrintfLength::Size:
                case PrintfLength::PtrDiff:
                    return FormatArg(va_arg(args_, std::size_t));
                default:
                    return FormatArg(va_arg(args_, unsigned int));
            }
        case 'c':
            if (directive.wide())
                return FormatArg(static_cast<std::int64_t>(va_arg(args_, wint_t)));
            return FormatArg(va_arg(args_, int));
        case 's':
        case 'S':
            if (directive.wide()) {
                const wchar_t* text = va_arg(args_, const wchar_t*);
                // The null test guards wcsnlen. Without a precision the text must be terminated.
                if (text == nullptr || directive.precision < 0) return FormatArg(text);
                // Reading `limit` wide characters is enough, since each gives at least one byte or
                // unit of output.
                return FormatArg(std::wstring_view(text, wcsnlen(text, limit)));
            } else {
                const char* text = va_arg(args_, const char*);
                if (text == nullptr || directive.precision < 0) return FormatArg(text);
                return FormatArg(std::string_view(text, strnlen(text, limit)));
            }
        case 'p':
            return FormatArg(va_arg(args_, const void*));
        // Takes the pointer to keep the list in step and stores nothing through it.
        case 'n':
            (void)va_arg(args_, void*);
            return std::nullopt;
        default:
            // A long double must be read at its own size but is then narrowed, so digits beyond a
            // double's precision are lost.
            if (directive.length == PrintfLength::LongDouble)
                return FormatArg(static_cast<double>(va_arg(args_, long double)));
            return FormatArg(va_arg(args_, double));
    }
}
// NOLINTEND(clang-analyzer-valist.Uninitialized)

PrintfResult printfToBuffer(char* buffer, std::size_t size, std::string_view format,
                            PrintfArgs& args, const PrintfOptions& options) {
    // A null buffer or size 0 makes this a measuring call: nothing is stored, the length is still
    // counted. The arguments are used up by it, so writing afterwards needs a fresh PrintfArgs.
    const bool stores = buffer != nullptr && size > 0;
    BufferSink sink(buffer, stores ? size - 1 : 0, options.cutAtCharacter);
    formatCore(format, args, sink, options);
    // written() is at most size - 1, so the terminator fits.
    if (stores) buffer[sink.written()] = '\0';
    // The text was cut exactly when length is greater than written.
    return {sink.written(), sink.count()};
}

void printfAppend(std::string& out, std::string_view format, PrintfArgs& args,
                  const PrintfOptions& options) {
    StringSink<char> sink(out);
    formatCore(format, args, sink, options);
}

void printfAppend(std::wstring& out, std::wstring_view format, PrintfArgs& args,
                  const PrintfOptions& options) {
    // With a wchar_t sink wide texts pass through unconverted and narrow ones are decoded from
    // UTF-8.
    StringSink<wchar_t> sink(out);
    formatCore(format, args, sink, options);
}

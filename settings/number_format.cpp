#include "settings/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>

#include "platform/text_encoding.h"

namespace {

constexpr int kMaxWidth = 4096;
constexpr int kMaxFloatPrecision = 1000;

// ASCII letters to capitals in place (the %X, %E, %G and %A conversions); the C locale plays
// no part.
void toAsciiUpper(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

// ---------------------------------------------------------------------------------------------
// One conversion of a format: %[flags][width][.precision][length]conversion

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

// The length modifiers: one letter, or for h and l also the letter doubled.
struct LengthCode {
    char code;
    Length single;
    Length doubled;
};
constexpr LengthCode kLengthCodes[] = {
    {'h', Length::Short, Length::Char},
    {'l', Length::Long, Length::LongLong},
    {'q', Length::LongLong, Length::LongLong},
    {'j', Length::IntMax, Length::IntMax},
    {'z', Length::Size, Length::Size},
    {'t', Length::PtrDiff, Length::PtrDiff},
    {'L', Length::LongDouble, Length::LongDouble},
};

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    Length length = Length::None;
    char conversion = 0;
};

bool isFloatConversion(char c) {
    return std::strchr("fFeEgGaA", c) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Outputs

// Appends to a string of any length.
template <typename CharT>
class StringOut {
public:
    using char_type = CharT;
    explicit StringOut(std::basic_string<CharT>& text) : text_(text) {}
    void append(std::basic_string_view<CharT> piece) { text_.append(piece); }
    void appendRepeated(CharT c, std::size_t count) { text_.append(count, c); }
    bool full() const { return false; }

private:
    std::basic_string<CharT>& text_;
};

// Appends to a fixed buffer; what does not fit is cut at a character boundary and dropped.
class BoundedOut {
public:
    using char_type = char;
    BoundedOut(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    void append(std::string_view piece) {
        if (full_ || piece.empty()) return;
        const std::size_t room = capacity_ - length_;
        if (piece.size() > room) {
            piece = truncateUtf8(piece, room);
            full_ = true;
        }
        std::memcpy(buffer_ + length_, piece.data(), piece.size());
        length_ += piece.size();
    }
    void appendRepeated(char c, std::size_t count) {
        if (full_ || count == 0) return;
        const std::size_t room = capacity_ - length_;
        if (count > room) {
            count = room;
            full_ = true;
        }
        std::memset(buffer_ + length_, c, count);
        length_ += count;
    }
    bool full() const { return full_; }
    std::size_t length() const { return length_; }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool full_ = false;
};

// ASCII text (rendered numbers, prefixes) into either kind of output.
template <typename Out>
void appendAscii(Out& out, std::string_view ascii) {
    if constexpr (std::is_same_v<typename Out::char_type, char>) {
        out.append(ascii);
    } else {
        std::array<wchar_t, 64> wide{};
        while (!ascii.empty()) {
            const std::size_t n = std::min(ascii.size(), wide.size());
            std::transform(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(n),
                           wide.begin(), [](char c) { return static_cast<wchar_t>(c); });
            out.append(std::wstring_view(wide.data(), n));
            ascii.remove_prefix(n);
        }
    }
}

// Writes prefix (sign, "0x") and body padded to the width: spaces on the left, spaces on the
// right with '-', or zeros between prefix and body with '0'.
template <typename Out>
void appendPadded(Out& out, const Directive& directive, std::string_view prefix,
                  std::string_view body, bool zeroPadAllowed) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t width = static_cast<std::size_t>(directive.width);
    const std::size_t pad = width > length ? width - length : 0;
    if (directive.left) {
        appendAscii(out, prefix);
        appendAscii(out, body);
        out.appendRepeated(' ', pad);
    } else if (directive.zero && zeroPadAllowed) {
        appendAscii(out, prefix);
        out.appendRepeated('0', pad);
        appendAscii(out, body);
    } else {
        out.appendRepeated(' ', pad);
        appendAscii(out, prefix);
        appendAscii(out, body);
    }
}

// ---------------------------------------------------------------------------------------------
// Renderers

template <typename Out>
void renderInteger(Out& out, const Directive& directive, const FormatArg& arg) {
    const char conversion = directive.conversion;
    const bool signedConversion = conversion == 'd' || conversion == 'i';
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (signedConversion) {
        std::int64_t value = arg.asSigned();
        // hh and h: the low 8 or 16 bits, sign-extended.
        if (directive.length == Length::Char) value = ((value & 0xFF) ^ 0x80) - 0x80;
        if (directive.length == Length::Short) value = ((value & 0xFFFF) ^ 0x8000) - 0x8000;
        negative = value < 0;
        magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    } else {
        std::uint64_t value = arg.asUnsigned();
        if (arg.kind() == FormatArg::Kind::Signed && directive.length == Length::None) {
            // A negative int shows as the unsigned int of the same bits, as printf does.
            const std::int64_t s = arg.asSigned();
            if (s >= std::numeric_limits<std::int32_t>::min() && s < 0) {
                value = static_cast<std::uint32_t>(s);
            }
        }
        if (directive.length == Length::Char) value = static_cast<std::uint8_t>(value);
        if (directive.length == Length::Short) value = static_cast<std::uint16_t>(value);
        magnitude = value;
    }

    const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    std::array<char, 64> digitBuffer{};
    auto [end, ec] =
        std::to_chars(digitBuffer.data(), digitBuffer.data() + digitBuffer.size(), magnitude, base);
    (void)ec;
    std::string_view digits(digitBuffer.data(), static_cast<std::size_t>(end - digitBuffer.data()));
    if (directive.precision == 0 && magnitude == 0) digits = {};

    std::string body;
    const std::size_t minDigits =
        directive.precision > 0 ? static_cast<std::size_t>(std::min(directive.precision, kMaxWidth))
                                : 0;
    if (digits.size() < minDigits) body.assign(minDigits - digits.size(), '0');
    if (conversion == 'o' && directive.alt &&
        (body.empty() && (digits.empty() || digits[0] != '0'))) {
        body.push_back('0');
    }
    body.append(digits);
    if (conversion == 'X') toAsciiUpper(body);

    std::string prefix;
    if (negative) {
        prefix = "-";
    } else if (signedConversion && directive.plus) {
        prefix = "+";
    } else if (signedConversion && directive.space) {
        prefix = " ";
    }
    if (directive.alt && magnitude != 0 && conversion == 'x') prefix += "0x";
    if (directive.alt && magnitude != 0 && conversion == 'X') prefix += "0X";
    appendPadded(out, directive, prefix, body, directive.precision < 0);
}

// The text of a non-negative finite value by std::to_chars; without a precision, the shortest
// text that reads back as the same value.
std::string toChars(double value, std::chars_format format, std::optional<int> precision) {
    std::array<char, 1400> buffer;  // to_chars writes what is read back
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    const std::to_chars_result result = precision
                                            ? std::to_chars(first, last, value, format, *precision)
                                            : std::to_chars(first, last, value, format);
    if (result.ec != std::errc{}) return "0";
    return std::string(first, result.ptr);
}

// Removes the trailing zeros of the fraction (and a bare '.') before any exponent.
void stripTrailingZeros(std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return;
    std::size_t exponent = text.find_first_of("eEpP");
    if (exponent == std::string::npos) exponent = text.size();
    std::size_t last = exponent;
    while (last > point + 1 && text[last - 1] == '0') {
        --last;
    }
    if (last == point + 1) last = point;
    text.erase(last, exponent - last);
}

// Puts a '.' after the leading digits when the text has none (the '#' flag).
void ensurePoint(std::string& text) {
    if (text.find('.') != std::string::npos) return;
    const std::size_t exponent = text.find_first_of("eEpP");
    text.insert(exponent == std::string::npos ? text.size() : exponent, 1, '.');
}

template <typename Out>
void renderFloat(Out& out, const Directive& directive, double value) {
    const char conversion = directive.conversion;
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    const char lower = upper ? static_cast<char>(conversion + 32) : conversion;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const int precision =
        directive.precision < 0 ? 6 : std::min(directive.precision, kMaxFloatPrecision);

    std::string prefix = negative ? "-" : directive.plus ? "+" : directive.space ? " " : "";
    std::string body;
    const bool finite = std::isfinite(magnitude);
    if (!finite) {
        body = std::isnan(magnitude) ? "nan" : "inf";
    } else if (lower == 'f') {
        body = toChars(magnitude, std::chars_format::fixed, precision);
        if (directive.alt) ensurePoint(body);
    } else if (lower == 'e') {
        body = toChars(magnitude, std::chars_format::scientific, precision);
        if (directive.alt) ensurePoint(body);
    } else if (lower == 'g') {
        // printf's %g: P significant digits; the exponent X of the %e form decides between
        // fixed (P > X >= -4, with P - 1 - X decimals) and scientific (P - 1 decimals).
        const int significant = precision == 0 ? 1 : precision;
        const std::string scientific =
            toChars(magnitude, std::chars_format::scientific, significant - 1);
        const std::size_t e = scientific.find('e');
        int exponent = 0;
        std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                        scientific.data() + scientific.size(), exponent);
        if (significant > exponent && exponent >= -4) {
            body = toChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
        } else {
            body = scientific;
        }
        if (directive.alt) {
            ensurePoint(body);
        } else {
            stripTrailingZeros(body);
        }
    } else {  // 'a'
        body = toChars(magnitude, std::chars_format::hex,
                       directive.precision < 0 ? std::nullopt : std::optional<int>(precision));
        if (directive.alt) ensurePoint(body);
        prefix += "0x";
    }
    if (upper) {
        toAsciiUpper(prefix);
        toAsciiUpper(body);
    }
    appendPadded(out, directive, prefix, body, finite);
}

template <typename Out>
void renderText(Out& out, const Directive& directive, const FormatArg& arg) {
    using CharT = typename Out::char_type;
    std::basic_string<CharT> converted;
    std::basic_string_view<CharT> text;
    if constexpr (std::is_same_v<CharT, char>) {
        if (arg.kind() == FormatArg::Kind::Text) {
            text = arg.text();
        } else {
            converted = toUtf8(arg.wideText());
            text = converted;
        }
        if (directive.precision >= 0) {
            text = truncateUtf8(text, static_cast<std::size_t>(directive.precision));
        }
    } else {
        if (arg.kind() == FormatArg::Kind::WideText) {
            text = arg.wideText();
        } else {
            converted = fromUtf8(arg.text());
            text = converted;
        }
        if (directive.precision >= 0) {
            text = text.substr(0, static_cast<std::size_t>(directive.precision));
        }
    }
    const std::size_t width = static_cast<std::size_t>(directive.width);
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!directive.left) out.appendRepeated(' ', pad);
    out.append(text);
    if (directive.left) out.appendRepeated(' ', pad);
}

template <typename Out>
void renderCharacter(Out& out, const Directive& directive, const FormatArg& arg) {
    using CharT = typename Out::char_type;
    if (arg.kind() == FormatArg::Kind::Text || arg.kind() == FormatArg::Kind::WideText) return;
    const std::int64_t code = arg.asSigned();
    std::basic_string<CharT> character;
    if constexpr (std::is_same_v<CharT, char>) {
        if (directive.length == Length::Long) {
            character = toUtf8(std::wstring(1, static_cast<wchar_t>(code)));
        } else {
            character.assign(1, static_cast<char>(code));
        }
    } else {
        character.assign(1, static_cast<wchar_t>(code));
    }
    const std::size_t width = static_cast<std::size_t>(directive.width);
    const std::size_t pad = width > 1 ? width - 1 : 0;
    if (!directive.left) out.appendRepeated(' ', pad);
    out.append(character);
    if (directive.left) out.appendRepeated(' ', pad);
}

template <typename Out>
void renderPointer(Out& out, const Directive& directive, const FormatArg& arg) {
    const std::uint64_t address = arg.kind() == FormatArg::Kind::Pointer
                                      ? reinterpret_cast<std::uintptr_t>(arg.pointer())
                                      : arg.asUnsigned();
    if (address == 0) {
        appendPadded(out, directive, "", "(nil)", false);
        return;
    }
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), address, 16);
    (void)ec;
    appendPadded(out, directive, "0x", std::string_view(buffer.data(), end), false);
}

// One argument under one conversion, the argument's kind deciding how it is read.
template <typename Out>
void render(Out& out, Directive directive, const FormatArg& arg) {
    const char c = directive.conversion;
    const bool isText =
        arg.kind() == FormatArg::Kind::Text || arg.kind() == FormatArg::Kind::WideText;
    if (c == 's') {
        if (isText) {
            renderText(out, directive, arg);
            return;
        }
        // A number under %s shows as a number.
        directive.precision = -1;
        if (arg.kind() == FormatArg::Kind::Floating) {
            directive.conversion = 'g';
            renderFloat(out, directive, arg.asDouble());
        } else {
            directive.conversion = arg.kind() == FormatArg::Kind::Unsigned ? 'u' : 'd';
            renderInteger(out, directive, arg);
        }
    } else if (c == 'c') {
        renderCharacter(out, directive, arg);
    } else if (c == 'p') {
        renderPointer(out, directive, arg);
    } else if (isFloatConversion(c)) {
        renderFloat(out, directive, arg.asDouble());
    } else {
        renderInteger(out, directive, arg);
    }
}

// ---------------------------------------------------------------------------------------------
// Argument sources

// Typed arguments, taken in order; none when they run out.
class ListArgs {
public:
    ListArgs(const FormatArg* first, const FormatArg* last) : next_(first), end_(last) {}
    int starArg() {
        const std::optional<FormatArg> arg = take();
        if (!arg) return 0;
        // A '*' takes an int; clamp whatever number stands there.
        return static_cast<int>(std::clamp<std::int64_t>(
            arg->asSigned(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    std::optional<FormatArg> arg(const Directive&) { return take(); }

private:
    std::optional<FormatArg> take() {
        if (next_ == end_) return std::nullopt;
        return *next_++;
    }
    const FormatArg* next_;
    const FormatArg* end_;
};

// C variadic arguments, read as the conversion and its length modifier say.
// The static analyzer cannot see that the caller started the list it refers to.
// NOLINTBEGIN(clang-analyzer-valist.Uninitialized)
class VaArgs {
public:
    // Reads from `args`, which the caller has started (va_start or va_copy) and ends.
    explicit VaArgs(std::va_list& args) : args_(args) {}

    int starArg() { return va_arg(args_, int); }

    std::optional<FormatArg> arg(const Directive& directive) {
        switch (directive.conversion) {
            case 'd':
            case 'i':
                return signedArg(directive.length);
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                return unsignedArg(directive.length);
            case 'c':
                if (directive.length == Length::Long) {
                    return FormatArg(static_cast<std::int64_t>(va_arg(args_, std::wint_t)));
                }
                return FormatArg(va_arg(args_, int));
            case 's':
                if (directive.length == Length::Long) {
                    return FormatArg(va_arg(args_, const wchar_t*));
                }
                return FormatArg(va_arg(args_, const char*));
            case 'p':
                return FormatArg(va_arg(args_, const void*));
            case 'n':
                (void)va_arg(args_, void*);
                return std::nullopt;
            default:
                if (directive.length == Length::LongDouble) {
                    return FormatArg(static_cast<double>(va_arg(args_, long double)));
                }
                return FormatArg(va_arg(args_, double));
        }
    }

private:
    // The C types of the length modifiers; some of them are the same type on this platform.
    FormatArg signedArg(Length length) {
        switch (length) {
            case Length::Long:
                return FormatArg(va_arg(args_, long));
            case Length::LongLong:
                return FormatArg(va_arg(args_, long long));
            case Length::IntMax:  // NOLINT(bugprone-branch-clone): long on this platform
                return FormatArg(va_arg(args_, std::intmax_t));
            case Length::Size:
            case Length::PtrDiff:
                return FormatArg(va_arg(args_, std::ptrdiff_t));
            default:
                return FormatArg(va_arg(args_, int));
        }
    }
    FormatArg unsignedArg(Length length) {
        switch (length) {
            case Length::Long:
                return FormatArg(va_arg(args_, unsigned long));
            case Length::LongLong:
                return FormatArg(va_arg(args_, unsigned long long));
            case Length::IntMax:  // NOLINT(bugprone-branch-clone): unsigned long here
                return FormatArg(va_arg(args_, std::uintmax_t));
            case Length::Size:
            case Length::PtrDiff:
                return FormatArg(va_arg(args_, std::size_t));
            default:
                return FormatArg(va_arg(args_, unsigned int));
        }
    }

    std::va_list& args_;
};
// NOLINTEND(clang-analyzer-valist.Uninitialized)

// ---------------------------------------------------------------------------------------------
// The format walker

template <typename CharT>
bool isDigit(CharT c) {
    return c >= '0' && c <= '9';
}

template <typename CharT>
bool isKnownConversion(CharT c) {
    return c > 0 && c < 0x80 && std::strchr("diuoxXcspnfFeEgGaA", static_cast<char>(c)) != nullptr;
}

template <typename Out, typename Args>
void formatCore(std::basic_string_view<typename Out::char_type> format, Args& args, Out& out) {
    const std::size_t n = format.size();
    std::size_t i = 0;
    while (i < n && !out.full()) {
        const std::size_t percent = format.find('%', i);
        if (percent == std::basic_string_view<typename Out::char_type>::npos) {
            out.append(format.substr(i));
            return;
        }
        out.append(format.substr(i, percent - i));
        i = percent + 1;

        Directive directive;
        for (; i < n; ++i) {
            const auto c = format[i];
            if (c == '-') {
                directive.left = true;
            } else if (c == '+') {
                directive.plus = true;
            } else if (c == ' ') {
                directive.space = true;
            } else if (c == '#') {
                directive.alt = true;
            } else if (c == '0') {
                directive.zero = true;
            } else {
                break;
            }
        }
        if (i < n && format[i] == '*') {
            const int width = args.starArg();
            if (width < 0) directive.left = true;
            directive.width =
                width < 0 ? (width == std::numeric_limits<int>::min() ? kMaxWidth : -width) : width;
            ++i;
        } else {
            for (; i < n && isDigit(format[i]); ++i) {
                directive.width =
                    std::min(directive.width * 10 + static_cast<int>(format[i] - '0'), kMaxWidth);
            }
        }
        directive.width = std::min(directive.width, kMaxWidth);
        if (i < n && format[i] == '.') {
            ++i;
            if (i < n && format[i] == '*') {
                const int precision = args.starArg();
                directive.precision = precision < 0 ? -1 : precision;
                ++i;
            } else {
                directive.precision = 0;
                for (; i < n && isDigit(format[i]); ++i) {
                    directive.precision =
                        std::min(directive.precision * 10 + static_cast<int>(format[i] - '0'),
                                 std::numeric_limits<int>::max() / 10 - 10);
                }
            }
        }
        for (const LengthCode& code : kLengthCodes) {
            if (i >= n || format[i] != code.code) continue;
            const bool doubled = i + 1 < n && format[i + 1] == code.code;
            directive.length = doubled ? code.doubled : code.single;
            i += doubled && code.doubled != code.single ? 2 : 1;
            break;
        }
        if (i >= n) {
            // A format that ends inside a conversion shows that rest as it is.
            out.append(format.substr(percent));
            return;
        }
        const auto conversion = format[i++];
        if (conversion == '%') {
            out.appendRepeated('%', 1);
            continue;
        }
        if (!isKnownConversion(conversion)) {
            // Unknown conversion: shown as written, no argument taken.
            out.append(format.substr(percent, i - percent));
            continue;
        }
        directive.conversion = static_cast<char>(conversion);
        const std::optional<FormatArg> arg = args.arg(directive);
        if (arg && directive.conversion != 'n') render(out, directive, *arg);
    }
}

// ---------------------------------------------------------------------------------------------
// Number readers

template <typename CharT>
bool isBlank(CharT c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips leading blanks and an optional sign; true when the sign is '-'.
template <typename CharT>
bool skipBlanksAndSign(std::basic_string_view<CharT> text, std::size_t& i) {
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

template <typename CharT>
std::int32_t parseLeadingIntImpl(std::basic_string_view<CharT> text) {
    std::size_t i = 0;
    const bool negative = skipBlanksAndSign(text, i);
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = std::min(value * 10 + static_cast<int>(text[i] - '0'), kLimit);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Whether a decimal number that std::from_chars found out of range is too large (else too
// small): its decimal exponent estimate from the digits and the exponent part.
bool isOverflow(std::string_view number) {
    std::size_t i = 0;
    long long integerDigits = 0;
    while (i < number.size() && number[i] == '0') {
        ++i;
    }
    for (; i < number.size() && isDigit(number[i]); ++i) {
        ++integerDigits;
    }
    long long leadingFractionZeros = 0;
    if (i < number.size() && number[i] == '.') {
        ++i;
        for (; i < number.size() && number[i] == '0'; ++i) {
            ++leadingFractionZeros;
        }
        while (i < number.size() && isDigit(number[i])) {
            ++i;
        }
    }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        exponent = parseLeadingIntImpl(number.substr(i + 1));
    }
    const long long magnitude =
        integerDigits > 0 ? integerDigits + exponent : exponent - leadingFractionZeros;
    return magnitude > 0;
}

template <typename CharT>
double parseLeadingDoubleImpl(std::basic_string_view<CharT> text) {
    std::size_t i = 0;
    const bool negative = skipBlanksAndSign(text, i);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;  // a second sign
    // The ASCII characters a number can be made of, as a narrow text for std::from_chars.
    std::string candidate;
    for (; i < text.size(); ++i) {
        const auto c = text[i];
        const bool numberChar = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                c == '.' || c == '+' || c == '-';
        if (!numberChar) break;
        candidate.push_back(static_cast<char>(c));
    }
    double value = 0.0;
    const char* first = candidate.data();
    const auto [end, ec] = std::from_chars(first, first + candidate.size(), value);
    if (end == first) return 0.0;
    if (ec == std::errc::result_out_of_range) {
        value = isOverflow(std::string_view(first, static_cast<std::size_t>(end - first)))
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::int64_t FormatArg::asSigned() const {
    switch (kind_) {
        case Kind::Signed:
            return signed_;
        case Kind::Unsigned:
            return static_cast<std::int64_t>(unsigned_);
        case Kind::Floating: {
            if (std::isnan(floating_)) return 0;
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
    return static_cast<std::uint64_t>(asSigned());
}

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

std::string formatPrintf(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string text;
    StringOut<char> out(text);
    ListArgs source(args.begin(), args.end());
    formatCore(format, source, out);
    return text;
}

std::wstring formatPrintf(std::wstring_view format, std::initializer_list<FormatArg> args) {
    std::wstring text;
    StringOut<wchar_t> out(text);
    ListArgs source(args.begin(), args.end());
    formatCore(format, source, out);
    return text;
}

std::size_t vformatPrintfTo(char* buffer, std::size_t size, const char* format, std::va_list args) {
    if (buffer == nullptr || size == 0) return 0;
    BoundedOut out(buffer, size - 1);
    if (format != nullptr) {
        std::va_list copy;
        va_copy(copy, args);
        VaArgs source(copy);
        formatCore(std::string_view(format), source, out);
        va_end(copy);
    }
    buffer[out.length()] = '\0';
    return out.length();
}

std::int32_t parseLeadingInt(std::string_view text) {
    return parseLeadingIntImpl(text);
}
std::int32_t parseLeadingInt(std::wstring_view text) {
    return parseLeadingIntImpl(text);
}
double parseLeadingDouble(std::string_view text) {
    return parseLeadingDoubleImpl(text);
}
double parseLeadingDouble(std::wstring_view text) {
    return parseLeadingDoubleImpl(text);
}

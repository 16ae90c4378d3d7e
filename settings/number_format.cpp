/*
 * Formats text with printf-style patterns and reads numbers from the start of a text. The
 * formatting functions wrap their arguments in a source object and hand it to one engine with one
 * set of options, so narrow, wide and buffer output follow the same rules. The readers are
 * templates shared by narrow and wide text; they ignore whatever follows the number and return 0
 * when there is none.
 */
#include "settings/number_format.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace {

// The engine's options for the program's own formats.
constexpr PrintfOptions kProgramOptions{
    .windowsSizes = false,
    .backslashEscapes = false,
    .dropInvalid = false,
    .hexFloat = true,
    .cutAtCharacter = true,
    .maxWidth = 4096,
    .maxFloatPrecision = 1000,
};

// Compares with the ASCII range directly, so the result depends on no locale and negative char
// values are harmless.
template <typename CharT>
bool isDigit(CharT c) {
    return c >= '0' && c <= '9';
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
    // Takes one sign at most and leaves i on the character after it, where both readers go on.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

template <typename CharT>
std::int32_t parseLeadingIntImpl(std::basic_string_view<CharT> text) {
    std::size_t i = 0;
    const bool negative = skipBlanksAndSign(text, i);
    // Lies beyond both 32-bit limits, so a capped value still clamps correctly, yet is small
    // enough that value * 10 cannot overflow 64 bits. For "99999999999" the value stops at
    // 4294967296 and the result is 2147483647.
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = std::min(value * 10 + static_cast<int>(text[i] - '0'), kLimit);
    }
    // Negated before the clamp, so that "-2147483648" keeps its exact value.
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Whether a decimal number that std::from_chars found out of range is too large (else too
// small): its decimal exponent estimate from the digits and the exponent part.
bool isOverflow(std::string_view number) {
    std::size_t i = 0;
    long long integerDigits = 0;
    // Leading zeros add nothing to the magnitude and must not count as integer digits.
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
        // The integer reader handles the exponent's sign and saturates, so an absurdly long
        // exponent still gives a usable estimate.
        exponent = parseLeadingIntImpl(number.substr(i + 1));
    }
    // "1e400" gives 1 + 400 = 401, too large; "0.001e-400" gives -400 - 2 = -402, too small.
    const long long magnitude =
        integerDigits > 0 ? integerDigits + exponent : exponent - leadingFractionZeros;
    return magnitude > 0;
}

template <typename CharT>
double parseLeadingDoubleImpl(std::basic_string_view<CharT> text) {
    std::size_t i = 0;
    const bool negative = skipBlanksAndSign(text, i);
    // std::from_chars accepts a minus sign itself, so without this test "+-5" would be read as -5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;  // a second sign
    // The ASCII characters a number can be made of, as a narrow text for std::from_chars.
    std::string candidate;
    // Letters are let through for exponents and for "inf" and "nan"; std::from_chars stops by
    // itself at those that do not fit, so "12dB" gives 12. Stopping at other characters also keeps
    // a wide character from being narrowed into a false digit.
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
    // Nothing was converted, which also covers an empty candidate.
    if (end == first) return 0.0;
    // std::from_chars leaves value untouched in this case but sets end behind the number, so its
    // text can still be examined to choose between infinity and 0.
    if (ec == std::errc::result_out_of_range) {
        value = isOverflow(std::string_view(first, static_cast<std::size_t>(end - first)))
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    // The sign was consumed before the conversion, so it is applied last and reaches infinity and
    // zero too.
    return negative ? -value : value;
}

}  // namespace

std::string formatPrintf(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string text;
    ListPrintfArgs source(args.begin(), args.end());
    printfAppend(text, format, source, kProgramOptions);
    return text;
}

std::wstring formatPrintf(std::wstring_view format, std::initializer_list<FormatArg> args) {
    std::wstring text;
    ListPrintfArgs source(args.begin(), args.end());
    printfAppend(text, format, source, kProgramOptions);
    return text;
}

std::size_t vformatPrintfTo(char* buffer, std::size_t size, const char* format, std::va_list args) {
    VaListPrintfArgs source(args);
    return formatPrintfTo(buffer, size, format, source);
}

// Without room for even one character nothing is written and args is not read. A null format
// counts as an empty one.
std::size_t formatPrintfTo(char* buffer, std::size_t size, const char* format, PrintfArgs& args) {
    if (buffer == nullptr || size == 0) return 0;
    return printfToBuffer(buffer, size, format != nullptr ? format : "", args, kProgramOptions)
        .written;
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

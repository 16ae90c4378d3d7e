#pragma once

// The printf-like formatter and the number readers of the program's own code. Neither looks at
// the C locale: the decimal separator is always '.', whatever locale the GUI toolkit sets.
//
// Formats follow printf: %[flags][width][.precision][length]conversion with the flags
// '-', '+', ' ', '#', '0', '*' for width or precision, the length modifiers hh h l ll j z t L
// and the conversions d i u o x X c s p f F e E g G a A and %%. A %n writes nothing.
// Narrow formats and results are UTF-8; width, precision and padding count bytes in a narrow
// result and wchar_t units in a wide one; a cut text (%.3s) never ends inside a character.
//
// Two front ends share one implementation:
// - formatPrintf (format, {arguments}): type-safe; each argument carries its own kind, so a
//   conversion that does not match its argument converts the value (%d of 2.7 shows 2, %f of
//   3 shows 3.000000) instead of reading the wrong thing, and a conversion without an argument
//   shows nothing. Used for the number formats of the settings tables ("%d", "%.1f",
//   "%02d", "%d %s" ...).
// - vformatPrintfTo (buffer, size, format, va_list): C variadic arguments read by the
//   conversion, as printf does; behind debugPrintf and formatToString, whose callers the
//   compiler checks against their formats.
//
// %c writes one byte in a narrow result (one unit in a wide one); %lc writes the character of
// a code point. Widths and integer precisions above 4096 count as 4096, floating-point
// precisions above 1000 as 1000.

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of formatPrintf.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text, WideText, Pointer };

    template <std::integral T>
    FormatArg(T value) {
        if constexpr (std::is_signed_v<T> || std::is_same_v<T, bool>) {
            kind_ = Kind::Signed;
            signed_ = static_cast<std::int64_t>(value);
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = static_cast<std::uint64_t>(value);
        }
    }
    template <std::floating_point T>
    FormatArg(T value) : kind_(Kind::Floating), floating_(static_cast<double>(value)) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "(null)") {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const wchar_t* text) : kind_(Kind::WideText), wideText_(text ? text : L"(null)") {}
    FormatArg(std::wstring_view text) : kind_(Kind::WideText), wideText_(text) {}
    FormatArg(const std::wstring& text) : kind_(Kind::WideText), wideText_(text) {}
    FormatArg(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}

    Kind kind() const { return kind_; }
    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asDouble() const;
    std::string_view text() const { return text_; }
    std::wstring_view wideText() const { return wideText_; }
    const void* pointer() const { return pointer_; }

private:
    Kind kind_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double floating_ = 0.0;
    std::string_view text_;
    std::wstring_view wideText_;
    const void* pointer_ = nullptr;
};

// printf-style formatting of typed arguments into a narrow (UTF-8) or wide text.
std::string formatPrintf(std::string_view format, std::initializer_list<FormatArg> args = {});
std::wstring formatPrintf(std::wstring_view format, std::initializer_list<FormatArg> args = {});

// printf-style formatting of C variadic arguments into buffer[0 .. size-1]. At most size - 1
// bytes are written, cut at a character boundary, and a terminating zero always follows (when
// size is not 0). Returns the number of bytes written before the zero.
std::size_t vformatPrintfTo(char* buffer, std::size_t size, const char* format, std::va_list args);

// The leading decimal integer of a text, as a settings text is read back: leading blanks
// (space, tab, line ends, form feed, vertical tab), an optional sign, then decimal digits.
// 0 when there are no digits; a number beyond the 32-bit range gives INT32_MIN or INT32_MAX.
std::int32_t parseLeadingInt(std::string_view text);
std::int32_t parseLeadingInt(std::wstring_view text);

// The leading decimal number of a text: leading blanks, an optional sign, then a decimal
// number with optional fraction and exponent ("12", "0.5", ".5e-3"), or "inf", "infinity",
// "nan". 0 when there is none; a number too large for a double gives an infinity, one too
// small gives 0.
double parseLeadingDouble(std::string_view text);
double parseLeadingDouble(std::wstring_view text);

#pragma once

// The one printf engine of the program. The settings model's formatter
// (settings/number_format.h) and the Dante runtime's (dante/runtime/aud_format.h) are front
// ends of it; where they differ, PrintfOptions says how.
//
// A directive is "%", flags from "-+ #0", a width, optionally "." and a precision (digits or
// "*", which takes an int argument; a negative width means "-", a negative precision none), up
// to three size letters and a conversion letter from "diuoxXcspnfFeEgG", with "aA" when
// hexFloat is on and "S" with windowsSizes. "%%" gives "%". A "%n" takes its argument and
// writes nothing.
//
// Size letters: hh h l ll q j z t L read the C types of printf; with windowsSizes also I and
// I64 (64-bit), I32 (32-bit) and w (wide text or character). "l" reads a long, which has 64
// bits here; code written for a platform with a 32-bit long passes "%lu" an unsigned long
// all the same.
//
// Texts: %s of a narrow text, %ls (and %ws, %S) of a wide one; narrow results are UTF-8 and a
// wide text is written as UTF-8 ('?' for a wchar_t that is no character). A precision counts
// bytes of the result and never cuts a wide text's character; a null text prints "(null)", or
// nothing when the precision is below 6. %lc writes the character of a code point. %p writes
// "0x" and lowercase hex digits, "(nil)" for null.
//
// Numbers never depend on the C locale: std::to_chars writes them, with '.' as the decimal
// point and no grouping, whatever locale the GUI toolkit or the C library has set.

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One argument of a conversion. Typed front ends pass these directly (each argument carries
// its kind, so a conversion that does not match converts the value); the variadic front end
// reads each one from a va_list as the conversion and size letters say.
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
    FormatArg(const char* text)
        : kind_(Kind::Text), text_(text ? text : "(null)"), null_(text == nullptr) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const wchar_t* text)
        : kind_(Kind::WideText), wideText_(text ? text : L"(null)"), null_(text == nullptr) {}
    FormatArg(std::wstring_view text) : kind_(Kind::WideText), wideText_(text) {}
    FormatArg(const std::wstring& text) : kind_(Kind::WideText), wideText_(text) {}
    FormatArg(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}

    Kind kind() const { return kind_; }
    bool isText() const { return kind_ == Kind::Text || kind_ == Kind::WideText; }
    // A text argument given as a null pointer (it reads "(null)").
    bool isNull() const { return null_; }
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
    bool null_ = false;
};

// What the size letters of a directive say.
enum class PrintfLength {
    None,
    Char,
    Short,
    Long,
    LongLong,
    IntMax,
    Size,
    PtrDiff,
    LongDouble,
    Wide
};

struct PrintfDirective {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    std::int64_t width = 0;
    std::int64_t precision = -1;  // -1: none
    PrintfLength length = PrintfLength::None;
    char conversion = 0;

    // Whether the text conversion (s, S, c) takes a wide text or a code point.
    bool wide() const;
};

// Where the arguments of a format come from, in format order.
class PrintfArgs {
public:
    // The int of a "*" width or precision.
    virtual int star() = 0;
    // The argument of a conversion; none when the arguments have run out.
    virtual std::optional<FormatArg> next(const PrintfDirective& directive) = 0;

protected:
    ~PrintfArgs() = default;
};

// Typed arguments, taken in order.
class ListPrintfArgs final : public PrintfArgs {
public:
    ListPrintfArgs(const FormatArg* first, const FormatArg* last) : next_(first), end_(last) {}
    int star() override;
    std::optional<FormatArg> next(const PrintfDirective& directive) override;

private:
    const FormatArg* next_;
    const FormatArg* end_;
};

// C variadic arguments, read as the conversion and its size letters say. Works on its own copy
// of the list. A narrow or wide text with a precision is read only up to that precision, so
// "%.8s" may point at 8 characters without a terminator.
class VaListPrintfArgs final : public PrintfArgs {
public:
    explicit VaListPrintfArgs(std::va_list args);
    ~VaListPrintfArgs();
    VaListPrintfArgs(const VaListPrintfArgs&) = delete;
    VaListPrintfArgs& operator=(const VaListPrintfArgs&) = delete;

    int star() override;
    std::optional<FormatArg> next(const PrintfDirective& directive) override;

private:
    std::va_list args_;
};

// Where the two front ends differ.
struct PrintfOptions {
    // Size prefixes: the Windows letters I, I32, I64 and w and the conversion S; any other
    // run of size letters reads as no size. Without them an unknown run makes the directive
    // invalid.
    bool windowsSizes = false;
    // A backslash and the character after it are copied unchanged (so "\%" is no directive).
    bool backslashEscapes = false;
    // An invalid or unfinished directive loses its "%" and the rest is ordinary text; else it
    // is shown as written.
    bool dropInvalid = false;
    // %a and %A (hexadecimal floating point).
    bool hexFloat = true;
    // Bounds: a cut (by a precision or by the end of a buffer) never ends inside a UTF-8
    // character; else a narrow text is cut at the byte.
    bool cutAtCharacter = true;
    // Bounds: widths and integer precisions above this count as it; floating-point
    // precisions above maxFloatPrecision likewise. Padding and zeros beyond a buffer are
    // counted, not stored.
    std::int64_t maxWidth = 4096;
    std::int64_t maxFloatPrecision = 1000;
};

// Formats into buffer[0 .. size-1]: at most size - 1 bytes and a terminator (when buffer is
// given and size is not 0).
struct PrintfResult {
    std::size_t written;   // bytes stored before the terminator
    std::uint64_t length;  // bytes of the complete text
};
PrintfResult printfToBuffer(char* buffer, std::size_t size, std::string_view format,
                            PrintfArgs& args, const PrintfOptions& options);

// Formats onto the end of a text of any length. In a wide text, widths and precisions count
// wchar_t units.
void printfAppend(std::string& out, std::string_view format, PrintfArgs& args,
                  const PrintfOptions& options);
void printfAppend(std::wstring& out, std::wstring_view format, PrintfArgs& args,
                  const PrintfOptions& options);

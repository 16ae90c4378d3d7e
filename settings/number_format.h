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
// Both are front ends of the one printf engine (platform/printf_engine.h) with the program's
// options: an unknown or unfinished directive is shown as written, a cut never ends inside a
// UTF-8 character, widths and precisions are bounded (below), %a and %A are known.
// The two front ends:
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

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/printf_engine.h"

// printf-style formatting of typed arguments into a narrow (UTF-8) or wide text.
std::string formatPrintf(std::string_view format, std::initializer_list<FormatArg> args = {});
std::wstring formatPrintf(std::wstring_view format, std::initializer_list<FormatArg> args = {});

// printf-style formatting of C variadic arguments into buffer[0 .. size-1]. At most size - 1
// bytes are written, cut at a character boundary, and a terminating zero always follows (when
// size is not 0). Returns the number of bytes written before the zero.
std::size_t vformatPrintfTo(char* buffer, std::size_t size, const char* format, std::va_list args);
// The same with the arguments from any source (the trace's, which escapes texts from outside).
std::size_t formatPrintfTo(char* buffer, std::size_t size, const char* format, PrintfArgs& args);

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

#pragma once

// Locale-independent conversion between the program's wide texts (std::wstring, one UTF-32
// code point per wchar_t on Linux) and UTF-8, the narrow encoding of the program ("the thread's
// ANSI code page"). Nothing here looks at the C locale, so the GUI toolkit switching locales
// changes nothing.

#include <cstddef>
#include <string>
#include <string_view>

// Encodes a wide text as UTF-8. A wchar_t that is no Unicode scalar value (a surrogate half
// 0xD800-0xDFFF, a value above 0x10FFFF or a negative one) becomes '?', the default character
// of a narrow code page.
std::string toUtf8(std::wstring_view text);

// Decodes UTF-8 into a wide text. Each malformed part (a byte that cannot start a sequence, or
// the longest start of a sequence that breaks off) becomes one U+FFFD; overlong forms and
// encoded surrogates are malformed.
std::wstring fromUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// multi-byte sequence. A text that fits is returned whole.
std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes);

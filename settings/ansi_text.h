#pragma once

// Conversion of the program's wide texts to the thread's ANSI code page, which is UTF-8 here:
// the form in which texts reach the Dante library, the INI file, the XML files and the
// program's own narrow formats. Every function returns an owned string, so results of
// different calls and threads never share memory. A character that has no UTF-8 form (a lone
// surrogate, a value above U+10FFFF) becomes '?'.

#include <cstddef>
#include <string>
#include <string_view>

// Byte limits of the narrow buffers the texts were made for.
inline constexpr std::size_t kAnsiTextMaxBytes = 259;     // toAnsi (a 260-byte buffer)
inline constexpr std::size_t kAnsiCopyTextMaxBytes = 99;  // copyToAnsi (a 100-byte buffer)

// The text in UTF-8, cut to at most 259 bytes at a character boundary.
std::string toAnsi(std::wstring_view text);

// The text in UTF-8, cut to at most 99 bytes at a character boundary.
std::string copyToAnsi(std::wstring_view text);

// The whole text in UTF-8, of any length.
std::string toStdString(std::wstring_view text);

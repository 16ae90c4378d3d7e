// Formatted text: the runtime's own bounded formatter, a bounded string builder and thin
// wrappers of the C library's formatting.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/printf_engine.h"

// Formats with the program's printf engine (platform/printf_engine.h for the conversions)
// under the runtime's options: the size prefixes I, I32, I64 and w and the conversion S; a
// backslash and the character after it are copied unchanged; a directive without a valid
// conversion letter loses its "%" and the rest is ordinary text; no %a; widths and
// precisions are unbounded (padding beyond the output is counted, not stored); a cut falls at
// the byte. Writes at most size - 1 characters and a terminator when out is given and size is
// not 0, and returns the length of the complete text (at most INT_MAX), so that a result of
// size or more means the text was cut. The compiler checks each call's arguments against its
// format: the printf rules hold for every conversion the runtime's calls use.
int aud_vformat(char* out, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int aud_format(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The same with the arguments taken from any source (the fuzz target feeds its own).
int aud_format_with(char* out, size_t size, const char* format, PrintfArgs& args);

// Formats into a new text of exactly the needed size, which the caller frees with
// std::free (or aud_free). Returns the length, or -1 for a null out or when memory is
// short (*out is then null).
int aud_vformat_alloc(char** out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// The C library's formatting (vsnprintf, vsprintf, vprintf, vsscanf), always in the "C"
// locale. aud_snprintf returns -1 when the text does not fit (the output then holds the
// cut text, terminated), else the length; aud_sprintf has no bound and returns -1 on error.
int aud_snprintf(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int aud_sprintf(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int aud_stdout_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int aud_sscanf(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// Bounded string builder: length counts every character appended, also those that did
// not fit; the buffer holds the first size - 1 of them and a terminator.
struct aud_strbuf {
    char* buffer;
    size_t size;
    size_t length;
};

// Appends a text; returns 1 while everything so far fits (length below size), else 0.
int aud_strbuf_append(aud_strbuf* builder, const char* text);

// Appends formatted text (runtime engine); returns 1 while everything fits, else 0.
int aud_strbuf_printf(aud_strbuf* builder, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

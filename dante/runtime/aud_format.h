// Formatted text: the runtime's own bounded formatter, a bounded string builder and thin
// wrappers of the C library's formatting.
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats with the runtime's engine (see aud_format_engine.h for the conversions): writes
// at most size - 1 characters and a terminator when out is given and size is not 0, and
// returns the length of the complete text, so that a result of size or more means the
// text was cut.
int aud_vformat(char* out, size_t size, const char* format, va_list args);
int aud_format(char* out, size_t size, const char* format, ...);

// Formats into a new text of exactly the needed size, which the caller frees with
// std::free (or aud_free). Returns the length, or -1 for a null out or when memory is
// short (*out is then null).
int aud_vformat_alloc(char** out, const char* format, va_list args);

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
int aud_strbuf_printf(aud_strbuf* builder, const char* format, ...);

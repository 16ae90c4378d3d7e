// Bounded copies of 8-bit and UTF-16 texts, token and hexadecimal helpers. White space
// and letter case are ASCII rules, independent of the C locale.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies at most size - 1 characters and a terminator (nothing for size 0); returns the
// length of text, so that a result of size or more means the copy was cut.
size_t aud_strlcpy(char* out, const char* text, size_t size);
size_t aud_strlcpy_alias(char* out, const char* text, size_t size);

// Appends as far as fits, terminated. When out holds no terminator within size nothing is
// written and size is returned; otherwise the existing length plus the text's length.
size_t aud_strlcat(char* out, const char* text, size_t size);

// Appends the texts up to a null pointer in order as far as they fit, always terminated;
// returns the existing length plus all texts' lengths, or 0 when out holds no terminator
// within size.
size_t aud_strlcat_many(char* out, size_t size, ...);

// aud_strlcpy for UTF-16 texts, size in 16-bit units.
size_t aud_wcslcpy(char16_t* out, const char16_t* text, size_t size);

// Skips white space and returns the token that follows (null when nothing is left); the
// white space after the token is overwritten by a terminator and *rest (optional) points
// after it, or at the end of the text.
char* aud_str_next_token(char* text, char** rest);

// Characters up to the first white space or the end.
size_t aud_str_token_length(const char* text);

// The text after its leading white space, and the first character there.
const char* aud_str_skip_blanks(const char* text);
char aud_str_first_nonblank(const char* text);

// The text after prefix when text begins with it (case-sensitive); null for an empty
// prefix or no match.
const char* aud_str_skip_prefix(const char* text, const char* prefix);

// Compares ignoring case: the difference of the first differing lower-cased characters.
int aud_strcasecmp(const char* a, const char* b);

// True when both are the same pointer (both null included) or both are given and equal
// ignoring case.
bool aud_str_equal_nocase(const char* a, const char* b);

// 0-15 for "0"-"9", "a"-"f", "A"-"F", else -1.
int aud_hex_digit_value(char c);

// Decodes pairs of hexadecimal digits into at most size bytes. When the text ends, the
// remaining bytes are cleared (a last single digit gives the high half of one more byte)
// and size is returned; at a character that is not a hexadecimal digit the number of bytes
// decoded so far is returned and the rest is left as it was.
size_t aud_hex_to_bytes(const char* hex, uint8_t* out, size_t size);

// Decodes pairs of digits each followed by separator ("00:1d:c1" with ':'). A pair not
// followed by the separator is stored and ends the decoding, as do a non-digit and
// reaching size bytes. Returns the number of bytes written.
size_t aud_hex_to_bytes_sep(const char* hex, uint8_t* out, size_t size, char separator);

// The printf-style engine behind aud_vformat, with its arguments taken from a source
// object instead of a va_list (the fuzz target and the va_list front end both use it).
#pragma once

#include <cstddef>

// Where the engine takes the argument of each conversion from, in format order.
class aud_format_args {
public:
    virtual int next_int() = 0;              // 32-bit integers, characters, "*" values
    virtual long long next_int64() = 0;      // integers with size "ll", "I64" or "I"
    virtual double next_double() = 0;        // e, E, f, F, g, G
    virtual const void* next_pointer() = 0;  // p, s, S, n

protected:
    ~aud_format_args() = default;
};

// Formats into out (at most size - 1 characters and a terminator when out is given and
// size is not 0) and returns the length of the complete text, at most INT_MAX.
//
// The format is read up to its terminator only. Ordinary characters are copied; a
// backslash and the character after it are copied unchanged; "%%" gives "%". A conversion
// is "%", flags from "-+0 #", a width of "0123456789*", optionally "." and a precision of
// "0123456789*", up to three size letters from "2346hIlw" and one conversion letter from
// "cdeEfFgGinopsSuxX"; without a valid conversion letter the "%" is dropped and the
// characters after it are ordinary text.
//
// Arguments: d i o u x X take a 32-bit value, or a 64-bit one with size "ll", "I64" or "I"
// ("h" and "hh" print the value as short or char); c takes a 32-bit value; e E f F g G a
// double; p s S n a pointer; every "*" an int before the value. s and c are narrow texts,
// wide (wchar_t, written as UTF-8) with size "l" or "w"; S is wide unless the size is "h".
// A null text prints as "(null)", a null pointer as "(nil)". "%n" takes its pointer and
// writes nothing. Numbers never depend on the C locale.
int aud_format_engine(char* out, size_t size, const char* format, aud_format_args& args);

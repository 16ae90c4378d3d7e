#pragma once

// The trace helpers every part of the program writes its trace lines with. Trace lines go to
// the trace sink (standard error, buffered; see platform/trace_sink.h). While the trace is off
// debugPrintf and debugPrintLine return before formatting; formatToString always formats (its
// texts are for the windows' trace callbacks). Formats are narrow printf formats (see
// number_format.h), independent of the C locale and checked by the compiler against their
// arguments.
//
// Each call formats into a working buffer of its own on its stack (2048 bytes: at most 2047
// bytes of text), so concurrent calls never share a buffer; a longer text is cut at a
// character boundary. Each call hands its text to the sink whole, so texts of concurrent calls
// do not interleave.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kTraceBufferSize = 2048;

// Formats the arguments and writes the text; callers bring their own line ends. The control
// characters of its text arguments (%s, %ls), line ends included, are escaped as the trace
// sink escapes them (platform/trace_sink.h): a text from outside cannot end the line.
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a wide text, its control characters escaped as in a text argument, followed by "\n".
void debugPrintLine(std::wstring_view text);

// Formats the arguments and returns the text as a wide text; writes nothing.
std::wstring formatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

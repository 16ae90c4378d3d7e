#pragma once

// The one trace sink of the program: trace lines go to standard error.

#include <string_view>

// Writes `text` as given (callers bring their own line ends) to standard error with one
// write() call, so that texts written by concurrent threads never interleave. Only a write
// the system cuts short (a signal, a full pipe) is continued with a further call. Errors are
// ignored: tracing never stops the program.
void writeTrace(std::string_view text);

#pragma once

// The one trace sink of the program: the developer's trace, written to standard error.
//
// The trace stands for the platform's debugger output, which costs next to nothing while no
// debugger listens, so it is off unless switched on: by the environment variable
// VELMORA_TRACE (any value but empty or "0") or by the program's command-line option
// `--trace` (applyTraceOption). While it is off, writeTrace does nothing and the trace helpers
// return before they format anything; callers whose arguments cost something to make check
// traceEnabled() first.
//
// While it is on, texts are collected in one buffer and written by a flusher thread a few
// milliseconds later, many texts per write(); a text is never split between two writes, so
// texts of concurrent threads do not interleave. The buffer is written out at an orderly exit
// (atexit), before std::terminate ends the program and on the fatal signals of a crash
// (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL) unless another handler was installed for them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace trace_detail {
// -1 not yet decided (the environment is read at the first use), 0 off, 1 on.
// Global: the trace switch is the process's, read by every trace call of every thread and by
// the crash handlers, none of which has an object to ask.
extern std::atomic<int> g_state;
bool initialise();
}  // namespace trace_detail

// Whether trace texts are written at all.
inline bool traceEnabled() {
    const int state = trace_detail::g_state.load(std::memory_order_relaxed);
    return state < 0 ? trace_detail::initialise() : state != 0;
}

// Switches the trace on or off, whatever the environment said.
void setTraceEnabled(bool on);

// The program's command-line option that switches the trace on.
inline constexpr std::string_view kTraceOption = "--trace";

// For the program's command-line parser: when `argument` is kTraceOption, switches the trace
// on and returns true; otherwise changes nothing and returns false.
bool applyTraceOption(std::string_view argument);

// Hands `text` (callers bring their own line ends) to the trace; nothing while the trace is
// off. Its line feeds, and a carriage return right before a line feed, are written as they
// are; every other control character is escaped (TraceLineEnds::Keep). Errors of the output
// are ignored: tracing never stops the program.
void writeTrace(std::string_view text);

// The trace is read on a terminal, and much of what it shows comes from outside (names and
// texts that devices, the network and files send). A control character there could clear
// the screen, move the cursor or start a line that looks like one of the program's own, so
// the trace writes each control character as \xNN per byte: the bytes 0x00 to 0x1F and 0x7F,
// and the C1 controls U+0080 to U+009F (two bytes each in UTF-8). All other UTF-8 text,
// invalid bytes included, is kept as it is.
enum class TraceLineEnds {
    // The program's own text: line feeds and a carriage return before a line feed stay.
    Keep,
    // A text from outside, put into a line: its line ends are escaped too.
    Escape,
};
// Whether `text` holds a character that appendEscapedForTrace would change.
bool needsTraceEscape(std::string_view text, TraceLineEnds lineEnds);
// Appends `text` to `out` with its control characters escaped.
void appendEscapedForTrace(std::string& out, std::string_view text, TraceLineEnds lineEnds);

// Writes out everything collected so far and returns once it is written.
void flushTrace();

// Per-message trace lines (a packet sent or received, its checks) come in bursts as long as a
// device sends; at most kTraceMessagesPerSecond messages a second are traced. Returns whether
// the trace of one more message may be written (false while the trace is off). When it allows
// one after some were refused, it first writes how many were not traced.
inline constexpr std::uint32_t kTraceMessagesPerSecond = 100;
bool traceMessageAllowed();
// The same at a given time (the tests drive the clock).
bool traceMessageAllowed(std::chrono::steady_clock::time_point now);

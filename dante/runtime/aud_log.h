// The runtime's logger: a level threshold and six sinks (network datagrams, standard
// output, standard error, a file, the debugger output, a callback), each with its own level
// and time-stamp switch. Each line begins with the name of the operation that writes it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_time.h"

// Levels, 0 most severe. A message of level L passes a threshold T when L <= T.
enum : uint32_t {
    AUD_LOG_NONE = 0,
    AUD_LOG_CRITICAL = 1,
    AUD_LOG_ERROR = 2,
    AUD_LOG_WARNING = 3,
    AUD_LOG_NOTICE = 4,
    AUD_LOG_INFO = 5,
    AUD_LOG_DEBUG = 6,
    AUD_LOG_VERBOSE = 7,
};

// Sink indexes into aud_log::sink_levels; bit (1 << index) of aud_log::timestamps switches
// the time stamp of that sink on.
enum : uint32_t {
    AUD_LOG_SINK_NETWORK = 0,
    AUD_LOG_SINK_STDOUT = 1,
    AUD_LOG_SINK_STDERR = 2,
    AUD_LOG_SINK_FILE = 3,
    AUD_LOG_SINK_DEBUGGER = 4,
    AUD_LOG_SINK_CALLBACK = 5,
    AUD_LOG_SINK_COUNT = 6,
};

inline constexpr size_t AUD_LOG_NAME_SIZE = 128;
inline constexpr size_t AUD_LOG_FORMAT_BUFFER_SIZE = 16384;
inline constexpr size_t AUD_LOG_DATAGRAM_SIZE = 1458;
inline constexpr size_t AUD_LOG_TIMESTAMP_LENGTH = 15;  // "Mmm dd hh:mm:ss"

struct aud_log;

// The callback sink: the time stamp is null when its switch is off.
typedef void (*aud_log_callback)(aud_log* log, const char* timestamp, uint32_t level,
                                 const char* text, size_t length);

struct aud_log_network_target {
    aud_sockaddr destination;
    aud_socket socket;  // AUD_SOCKET_INVALID when unused
};

struct aud_log {
    char name[AUD_LOG_NAME_SIZE];
    uint32_t threshold;
    uint32_t sink_levels[AUD_LOG_SINK_COUNT];
    uint32_t timestamps;
    FILE* file;
    aud_log_network_target network[2];
    aud_log_callback callback;
    char* format_buffer;  // allocated at the first message
    size_t format_buffer_size;
    bool format_buffer_is_callers;
};

// A logger with every field zero except both network sockets invalid and the time stamps of
// standard output, standard error and the file switched on; null when memory is short.
// Nothing in the runtime raises its threshold or sink levels, so it writes nothing unless
// its owner sets the fields.
aud_log* aud_log_new();

// Closes the network sockets, frees the format buffer (unless it is the caller's) and the
// logger; null is ignored.
void aud_log_delete(aud_log* log);

// Formats (runtime formatter) into the logger's buffer and writes the line when the level
// passes the threshold; an empty result is dropped. The compiler checks each call's
// arguments against its format.
void aud_log_printf(aud_log* log, uint32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void aud_log_vprintf(aud_log* log, uint32_t level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Writes the text unformatted when the level passes the threshold.
void aud_log_puts(aud_log* log, uint32_t level, const char* text);

// Hands a line to every sink whose level passes the message level, in the order standard
// output, standard error, file, network, debugger, callback. time (optional) is the time
// of the stamp; the current time without it.
void aud_log_write(aud_log* log, uint32_t level, const aud_timeval* time, const char* text,
                   size_t length);

// Writes "<name>:<level name>:<text>" (or "<level name>:<text>" without a name), cut to
// 2047 characters, to the debugger output when the level passes the debugger sink's level.
// Here the debugger output is the program's trace (platform/trace_sink.h): nothing is
// formatted or written while the trace is off. The text is one line: its control characters
// are escaped (TraceLineEnds::Escape), all but the line feed that ends it.
void aud_log_debugger_sink(aud_log* log, const char* timestamp, uint32_t level, const char* text);

// "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose"; "Undef"
// above 7.
const char* aud_log_level_name(uint32_t level);

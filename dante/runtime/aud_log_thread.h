// The per-thread log facility of the discovery code. Its levels run the other way from
// aud_log's (0 least severe) and a message passes a threshold when it is at or above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_socket.h"

enum : uint32_t {
    AUD_LOG_THREAD_NO_ERROR = 0,
    AUD_LOG_THREAD_DEBUG = 1,
    AUD_LOG_THREAD_INFO = 2,
    AUD_LOG_THREAD_NOTICE = 3,
    AUD_LOG_THREAD_WARNING = 4,
    AUD_LOG_THREAD_ERROR = 5,
    AUD_LOG_THREAD_CRITICAL = 6,
    AUD_LOG_THREAD_FATAL = 7,
};

// Sink switches of the context.
enum : uint32_t {
    AUD_LOG_THREAD_SINK_STDOUT = 1u << 0,
    AUD_LOG_THREAD_SINK_STDERR = 1u << 1,
    AUD_LOG_THREAD_SINK_DEBUGGER = 1u << 2,
    AUD_LOG_THREAD_SINK_NETWORK = 1u << 4,
    AUD_LOG_THREAD_SINK_FILE = 1u << 5,
};

inline constexpr size_t AUD_LOG_THREAD_LINE_MAX = 4095;

struct aud_log_thread_context {
    uint32_t sinks;
    uint32_t threshold;
    uint32_t stream_min_level;
    uint32_t stream_timestamps;
    FILE* file;
    uint32_t network_min_level;
    uint32_t network_timestamps;
    aud_sockaddr network_destination;
    aud_socket network_socket;
    uint32_t network_busy;
    char* buffer;  // format buffer, or null: each message is formatted into a new text
    size_t buffer_size;
    aud_log* logger;  // when set, messages are forwarded to it and nothing else happens
};

// The calling thread's context. No thread gets one of its own, so this is the process-wide
// default: standard error only, threshold Warning, stream minimum Warning with time stamps,
// network minimum Info without time stamps and no socket, no buffer, no logger.
aud_log_thread_context* aud_log_thread_get_context();

// Formats and writes a message through the calling thread's context.
void aud_log_thread_printf(uint32_t level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// "No error", "Debug", "Info", "Notice", "Warning", "Error", "Critical error",
// "Fatal error"; "Undefined error" from 8 on.
const char* aud_log_thread_level_name(uint32_t level);

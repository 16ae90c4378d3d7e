/*
 * Writes messages through a context that names the sinks, levels and buffers to use. If the
 * context has a logger, the message is converted to that logger's level scale and forwarded, and
 * the context's own settings are not consulted. Otherwise it must reach the threshold, is
 * formatted once, and goes to the streams and then the network, each with its own minimum level. A
 * failed network send reports itself through the same printf function, with network_busy set to
 * stop it from sending again.
 */
#include "dante/runtime/aud_log_thread.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_string.h"

namespace {

// Indexed by level, least severe first; the network sink sends only the first letter.
constexpr const char* kLevelNames[] = {"No error", "Debug", "Info",           "Notice",
                                       "Warning",  "Error", "Critical error", "Fatal error"};

// Initialised by position, so the entries must stay in the order of the struct's fields.
aud_log_thread_context g_default_context = {
    AUD_LOG_THREAD_SINK_STDERR,  // sinks
    AUD_LOG_THREAD_WARNING,      // threshold
    AUD_LOG_THREAD_WARNING,      // stream minimum level
    1,                           // stream time stamps
    nullptr,                     // file
    AUD_LOG_THREAD_INFO,         // network minimum level
    0,                           // network time stamps
    {},                          // network destination
    AUD_SOCKET_INVALID,          // network socket
    0,                           // network busy
    nullptr,                     // buffer
    0,                           // buffer size
    nullptr,                     // logger
};

// The aud_log level of a per-thread level.
uint32_t to_logger_level(uint32_t level) {
    // The two scales run in opposite directions: Warning is 4 here and 3 in aud_log, Debug is 1
    // here and 6 there. Critical and Fatal share one logger level, as aud_log has nothing above
    // Critical.
    switch (level) {
        case 0:
            return AUD_LOG_VERBOSE;
        case 1:
            return AUD_LOG_DEBUG;
        case 2:
            return AUD_LOG_INFO;
        case 3:
            return AUD_LOG_NOTICE;
        case 4:
            return AUD_LOG_WARNING;
        case 5:
            return AUD_LOG_ERROR;
        case 6:
        case 7:
        case 8:
            return AUD_LOG_CRITICAL;
        default:
            return AUD_LOG_NONE;
    }
}

void write_stream(FILE* stream, const char* timestamp, uint32_t level, const char* text) {
    // One write per line, so that lines of several threads do not interleave.
    const size_t length = std::strlen(text);
    const bool newline = length == 0 || text[length - 1] != '\n';
    const char* name = aud_log_thread_level_name(level);
    // Counts a space after the stamp, ": " after the name, then a line feed and the terminator. A
    // 15-character stamp, "Error" and "abc" give 16 + 7 + 5 = 28 bytes.
    const size_t size = (timestamp != nullptr ? std::strlen(timestamp) + 1 : 0) +
                        std::strlen(name) + 2 + length + 2;
    char* line = static_cast<char*>(std::malloc(size));
    // Without memory the line is dropped for this stream only; the other sinks still get their
    // turn.
    if (line == nullptr) return;
    const int written =
        aud_format(line, size, "%s%s%s: %s%s", timestamp != nullptr ? timestamp : "",
                   timestamp != nullptr ? " " : "", name, text, newline ? "\n" : "");
    std::fwrite(line, 1, std::min(static_cast<size_t>(written), size - 1), stream);
    std::fflush(stream);
    std::free(line);
}

void write_network(aud_log_thread_context* context, const char* timestamp, uint32_t level,
                   const char* text) {
    if (context->network_socket == AUD_SOCKET_INVALID) return;
    char line[AUD_LOG_THREAD_LINE_MAX + 1];
    const int length =
        aud_format(line, sizeof line, "%s%s%c %s", timestamp != nullptr ? timestamp : "",
                   timestamp != nullptr ? " " : "", aud_log_thread_level_name(level)[0], text);
    // The text is sent with its terminating zero.
    const size_t total = std::min(static_cast<size_t>(length), AUD_LOG_THREAD_LINE_MAX) + 1;
    for (size_t offset = 0; offset < total;) {
        size_t chunk = std::min(total - offset, AUD_LOG_DATAGRAM_SIZE);
        const aud_error error = aud_socket_sendto(context->network_socket, line + offset, &chunk,
                                                  &context->network_destination);
        if (error != AUD_SUCCESS || chunk == 0) {
            const aud_error reported = error != AUD_SUCCESS ? error : AUD_ERR_FAULT;
            // Without this flag the report below could come back here and fail again without end.
            // The report may overwrite the context's format buffer, which does no harm: this line
            // is a separate copy and the network is the last sink. The rest of the line is given
            // up.
            context->network_busy = 1;
            aud_log_thread_printf(AUD_LOG_THREAD_NOTICE, "%s: network logging failed: %s (%d)",
                                  "log_socket", aud_error_get_name(reported),
                                  static_cast<int>(reported));
            context->network_busy = 0;
            return;
        }
        offset += chunk;
    }
}

}  // namespace

aud_log_thread_context* aud_log_thread_get_context() {
    return &g_default_context;
}

const char* aud_log_thread_level_name(uint32_t level) {
    return level <= 7 ? kLevelNames[level] : "Undefined error";
}

void aud_log_thread_printf(uint32_t level, const char* format, ...) {
    aud_log_thread_context* context = aud_log_thread_get_context();
    va_list args;
    va_start(args, format);
    // The forwarded message is filtered by the logger's threshold and sink levels, not by this
    // context's.
    if (context->logger != nullptr) {
        aud_log_vprintf(context->logger, to_logger_level(level), format, args);
        va_end(args);
        return;
    }
    // Here a higher number is more severe: with the default threshold 4, a Notice (3) ends here
    // and an Error (5) goes on.
    if (level < context->threshold) {
        va_end(args);
        return;
    }
    char* text = nullptr;
    bool allocated = false;
    // A context buffer cuts the message to its size; without one, a text as long as needed is
    // allocated and freed at the end.
    if (context->buffer != nullptr && context->buffer_size > 0) {
        aud_vformat(context->buffer, context->buffer_size, format, args);
        text = context->buffer;
    } else {
        allocated = aud_vformat_alloc(&text, format, args) >= 0;
    }
    va_end(args);
    // Still null when the allocating formatter produced no text; the message is then dropped.
    if (text == nullptr) return;

    char stamp[AUD_TIME_TEXT_SIZE] = "";
    if (context->stream_timestamps || context->network_timestamps) {
        char full[AUD_TIME_TEXT_SIZE];
        if (aud_time_to_text(nullptr, full) == AUD_SUCCESS) {
            aud_strlcpy(stamp, full + 4, AUD_LOG_TIMESTAMP_LENGTH + 1);
        }
    }
    const char* stream_stamp = context->stream_timestamps ? stamp : nullptr;
    if (level >= context->stream_min_level) {
        if (context->sinks & AUD_LOG_THREAD_SINK_STDOUT)
            write_stream(stdout, stream_stamp, level, text);
        if (context->sinks & AUD_LOG_THREAD_SINK_STDERR)
            write_stream(stderr, stream_stamp, level, text);
        if ((context->sinks & AUD_LOG_THREAD_SINK_FILE) && context->file != nullptr) {
            write_stream(context->file, stream_stamp, level, text);
        }
    }
    // Tested apart from the streams, so a message below stream_min_level can still go to the
    // network.
    if ((context->sinks & AUD_LOG_THREAD_SINK_NETWORK) && level >= context->network_min_level &&
        !context->network_busy) {
        write_network(context, context->network_timestamps ? stamp : nullptr, level, text);
    }
    if (allocated) std::free(text);
}

/*
 * Turns messages into lines and hands each to the sinks whose own level admits it. The printf and
 * puts functions test the logger's threshold first; aud_log_write tests only the sink levels.
 * Formatted text sits in one buffer per logger and most sinks read it in place. A failed network
 * send is reported through aud_log_write again, from inside the line being written, so the network
 * code has to keep that report from running into the same failure.
 */
#include "dante/runtime/aud_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_string.h"
#include "platform/trace_sink.h"

namespace {

// Indexed by level, so the order must match the level enum; the first letter also tags network
// datagrams.
constexpr const char* kLevelNames[] = {"None",   "Critical", "Error", "Warning",
                                       "Notice", "Info",     "Debug", "Verbose"};
constexpr size_t kDebuggerLineMax = 2047;
constexpr size_t kProblemLineSize = 512;

// Smaller numbers are more severe: with limit 3, Warning (3) passes and Notice (4) does not.
bool passes(uint32_t level, uint32_t limit) {
    return level <= limit;
}

// "[stamp ]<level name> <text>[\n]" to a stream, flushed.
void write_stream(FILE* stream, const char* timestamp, uint32_t level, const char* text,
                  size_t length) {
    if (timestamp != nullptr) std::fprintf(stream, "%s ", timestamp);
    std::fprintf(stream, "%s ", aud_log_level_name(level));
    std::fwrite(text, 1, length, stream);
    // Reads the last character, so length must be at least 1; aud_log_write turns away empty text
    // before any sink runs.
    if (text[length - 1] != '\n') std::fputc('\n', stream);
    std::fflush(stream);
}

// Writes a line about the network sink itself. It is formatted into a buffer of its own:
// the logger's format buffer may still hold the line being written.
__attribute__((format(printf, 3, 4))) void log_network_problem(aud_log* log, uint32_t level,
                                                               const char* format, ...) {
    if (!passes(level, log->threshold)) return;
    char line[kProblemLineSize];
    va_list args;
    va_start(args, format);
    const int length = aud_vformat(line, sizeof line, format, args);
    va_end(args);
    // The result is taken as the uncut length: 600 becomes 511, the characters that fit beside the
    // terminator.
    const size_t used = static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1;
    aud_log_write(log, level, nullptr, line, used);
}

// Sends a line to one network target in datagrams of at most AUD_LOG_DATAGRAM_SIZE bytes:
// the first holds the stamp, the level letter and as much of the text as fits.
aud_error send_to_target(aud_log_network_target& target, const char* timestamp, uint32_t level,
                         const char* text, size_t length) {
    char datagram[AUD_LOG_DATAGRAM_SIZE];
    aud_strbuf head{datagram, sizeof datagram, 0};
    if (timestamp != nullptr) aud_strbuf_printf(&head, "%s", timestamp);
    aud_strbuf_printf(&head, " %c ", aud_log_level_name(level)[0]);
    // The text is copied over the prefix's terminator. A 15-character stamp and " E " make a
    // prefix of 18, which leaves 1440 of the 1458 bytes for text; later datagrams start with text
    // at byte 0.
    const size_t prefix = head.length < sizeof datagram ? head.length : sizeof datagram - 1;
    size_t offset = 0;
    bool first = true;
    while (first || offset < length) {
        const size_t start = first ? prefix : 0;
        const size_t take = std::min(length - offset, sizeof datagram - start);
        std::memcpy(datagram + start, text + offset, take);
        // Goes in as the bytes offered and is read back as the bytes sent. Only the text part
        // moves offset, so after a short send the next datagram continues where this one stopped.
        size_t sent = start + take;
        const aud_error error =
            aud_socket_sendto(target.socket, datagram, &sent, &target.destination);
        if (error != AUD_SUCCESS) return error;
        if (sent <= start) return AUD_ERR_FAULT;  // the datagram carried none of the text
        offset += sent - start;
        first = false;
    }
    return AUD_SUCCESS;
}

void write_network(aud_log* log, const char* timestamp, uint32_t level, const char* text,
                   size_t length) {
    for (aud_log_network_target& target : log->network) {
        if (target.socket == AUD_SOCKET_INVALID) continue;
        const aud_error error = send_to_target(target, timestamp, level, text, length);
        if (error == AUD_SUCCESS) continue;
        // Kept for the messages below, because both branches work on target.socket before the
        // number is printed.
        const aud_socket socket = target.socket;
        if (error == AUD_ERR_NOTSOCK) {
            aud_socket_close(&target.socket);
            std::memset(&target.destination, 0, sizeof target.destination);
            log_network_problem(log, AUD_LOG_ERROR,
                                "aud_log: bad network logging socket %d - network logging "
                                "disabled: %s (%d)",
                                socket, aud_error_get_name(error), static_cast<int>(error));
        } else {
            char address[64];
            aud_sockaddr_to_text(&target.destination, address, sizeof address);
            // If the other target fails while this report is sent, it is taken out in the same
            // way, so the nesting ends once no target is left.
            target.socket = AUD_SOCKET_INVALID;  // keeps this line off the failing target
            log_network_problem(log, AUD_LOG_NOTICE,
                                "aud_log: network logging to %s (fd %d) failed: %s (%d)", address,
                                socket, aud_error_get_name(error), static_cast<int>(error));
            // The next line tries this target again; the rest of the current line is not resent to
            // it.
            target.socket = socket;
        }
    }
}

}  // namespace

const char* aud_log_level_name(uint32_t level) {
    return level <= 7 ? kLevelNames[level] : "Undef";
}

aud_log* aud_log_new() {
    auto* log = static_cast<aud_log*>(std::calloc(1, sizeof(aud_log)));
    if (log == nullptr) return nullptr;
    // write_network skips a target only on this exact value, so it is set explicitly instead of
    // relying on the zeroed memory.
    log->network[0].socket = AUD_SOCKET_INVALID;
    log->network[1].socket = AUD_SOCKET_INVALID;
    log->timestamps =
        (1u << AUD_LOG_SINK_STDOUT) | (1u << AUD_LOG_SINK_STDERR) | (1u << AUD_LOG_SINK_FILE);
    return log;
}

void aud_log_delete(aud_log* log) {
    if (log == nullptr) return;
    aud_socket_close(&log->network[0].socket);
    aud_socket_close(&log->network[1].socket);
    // A buffer supplied by the owner stays the owner's. log->file is not closed here either, so
    // closing it remains with whoever opened it.
    if (!log->format_buffer_is_callers) std::free(log->format_buffer);
    std::free(log);
}

void aud_log_vprintf(aud_log* log, uint32_t level, const char* format, va_list args) {
    if (log == nullptr || !passes(level, log->threshold)) return;
    // Reached only after the threshold test, so a logger that drops every message never allocates
    // the buffer. A buffer already set is used with the size recorded beside it.
    if (log->format_buffer == nullptr) {
        log->format_buffer = static_cast<char*>(std::malloc(AUD_LOG_FORMAT_BUFFER_SIZE));
        if (log->format_buffer == nullptr) return;
        log->format_buffer_size = AUD_LOG_FORMAT_BUFFER_SIZE;
        log->format_buffer_is_callers = false;
    }
    // With size 0 the subtraction below would wrap around to a huge length.
    if (log->format_buffer_size == 0) return;
    const int length = aud_vformat(log->format_buffer, log->format_buffer_size, format, args);
    if (length <= 0) return;
    // A result of 20000 in the default 16384-byte buffer is cut to 16383, so the sinks never read
    // past the terminator.
    const size_t used = std::min(static_cast<size_t>(length), log->format_buffer_size - 1);
    aud_log_write(log, level, nullptr, log->format_buffer, used);
}

void aud_log_printf(aud_log* log, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    aud_log_vprintf(log, level, format, args);
    va_end(args);
}

void aud_log_puts(aud_log* log, uint32_t level, const char* text) {
    if (log == nullptr || text == nullptr || !passes(level, log->threshold)) return;
    aud_log_write(log, level, nullptr, text, std::strlen(text));
}

// Does not look at log->threshold; callers that want it applied test it first, as the functions
// above do. The callback gets the text pointer itself, which for printf messages points into the
// format buffer, so it must copy whatever it wants to keep.
void aud_log_write(aud_log* log, uint32_t level, const aud_timeval* time, const char* text,
                   size_t length) {
    if (log == nullptr || text == nullptr || length == 0) return;
    char stamp[AUD_TIME_TEXT_SIZE] = "";
    if (log->timestamps != 0) {
        char full[AUD_TIME_TEXT_SIZE];
        if (aud_time_to_text(time, full) == AUD_SUCCESS) {
            // Skips the first four characters of the full time text and keeps the next 15, the
            // "Mmm dd hh:mm:ss" part. One stamp serves all sinks, so they show the same time for a
            // line.
            aud_strlcpy(stamp, full + 4, AUD_LOG_TIMESTAMP_LENGTH + 1);
        }
    }
    auto stamp_for = [&](uint32_t sink) -> const char* {
        return (log->timestamps & (1u << sink)) ? stamp : nullptr;
    };
    const uint32_t* levels = log->sink_levels;
    if (passes(level, levels[AUD_LOG_SINK_STDOUT])) {
        write_stream(stdout, stamp_for(AUD_LOG_SINK_STDOUT), level, text, length);
    }
    if (passes(level, levels[AUD_LOG_SINK_STDERR])) {
        write_stream(stderr, stamp_for(AUD_LOG_SINK_STDERR), level, text, length);
    }
    if (log->file != nullptr && passes(level, levels[AUD_LOG_SINK_FILE])) {
        write_stream(log->file, stamp_for(AUD_LOG_SINK_FILE), level, text, length);
    }
    if (passes(level, levels[AUD_LOG_SINK_NETWORK])) {
        write_network(log, stamp_for(AUD_LOG_SINK_NETWORK), level, text, length);
    }
    // The trace switch is tested before the copy, so a disabled trace costs no copying.
    if (passes(level, levels[AUD_LOG_SINK_DEBUGGER]) && traceEnabled()) {
        // The debugger sink takes a terminated text; the line may be a part of a longer one.
        char line[kDebuggerLineMax + 1];
        const size_t n = std::min(length, kDebuggerLineMax);
        std::memcpy(line, text, n);
        line[n] = '\0';
        aud_log_debugger_sink(log, stamp_for(AUD_LOG_SINK_DEBUGGER), level, line);
    }
    if (log->callback != nullptr && passes(level, levels[AUD_LOG_SINK_CALLBACK])) {
        log->callback(log, stamp_for(AUD_LOG_SINK_CALLBACK), level, text, length);
    }
}

void aud_log_debugger_sink(aud_log* log, const char* /*timestamp*/, uint32_t level,
                           const char* text) {
    // Repeats the caller's tests because this function can also be called directly.
    if (log == nullptr || text == nullptr ||
        !passes(level, log->sink_levels[AUD_LOG_SINK_DEBUGGER]) || !traceEnabled()) {
        return;
    }
    // The line may carry names and values from the network: everything but its own line end
    // is escaped, so it can neither drive the terminal nor start a line that looks like another.
    std::string_view body(text);
    // The final line feed is set aside before escaping and put back afterwards; otherwise it would
    // be escaped like the rest.
    const bool ended = body.ends_with('\n');
    if (ended) body.remove_suffix(1);
    std::string shown;
    appendEscapedForTrace(shown, body, TraceLineEnds::Escape);
    if (ended) shown += '\n';
    char line[kDebuggerLineMax + 1];
    int length = 0;
    if (log->name[0] != '\0') {
        length = aud_format(line, sizeof line, "%s:%s:%s", log->name, aud_log_level_name(level),
                            shown.c_str());
    } else {
        length = aud_format(line, sizeof line, "%s:%s", aud_log_level_name(level), shown.c_str());
    }
    // Escaping and the name prefix can make the line longer than the text that came in, so it is
    // cut a second time, to 2047 characters.
    if (length > 0) writeTrace(std::string_view(line, std::min<size_t>(length, sizeof line - 1)));
}

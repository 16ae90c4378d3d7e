#include "comm/parse_trace.h"

#include <cstdarg>
#include <string_view>

#include "platform/text_encoding.h"
#include "settings/number_format.h"
#include "settings/trace.h"

CallbackSlot<TraceCallback> g_parseTraceCallback;
std::atomic<bool> g_traceNextChannelStatus{false};

void ParseTrace::print(const char* format, ...) const {
    if (!callback_) return;
    char buffer[kTraceBufferSize];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = vformatPrintfTo(buffer, sizeof buffer, format, args);
    va_end(args);
    callback_(fromUtf8(std::string_view(buffer, length)));
}

#include "settings/trace.h"

#include <cstdarg>

#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/number_format.h"

void debugPrintf(const char* format, ...) {
    if (!traceEnabled()) return;
    char buffer[kTraceBufferSize];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = vformatPrintfTo(buffer, sizeof buffer, format, args);
    va_end(args);
    writeTrace(std::string_view(buffer, length));
}

void debugPrintLine(std::wstring_view text) {
    if (!traceEnabled()) return;
    std::string line = toUtf8(text);
    line.push_back('\n');
    writeTrace(line);
}

std::wstring formatToString(const char* format, ...) {
    char buffer[kTraceBufferSize];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = vformatPrintfTo(buffer, sizeof buffer, format, args);
    va_end(args);
    return fromUtf8(std::string_view(buffer, length));
}

#include "settings/trace.h"

#include <cstdarg>
#include <deque>
#include <optional>
#include <string>

#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/number_format.h"

namespace {

// The arguments of a trace format. Its texts are the ones from outside (device names, values
// from devices, files and the network), so their control characters are escaped, line ends
// included: only the format itself ends a line. A text without one is passed on as it is.
class TraceArgs final : public PrintfArgs {
public:
    explicit TraceArgs(std::va_list args) : source_(args) {}

    int star() override { return source_.star(); }

    std::optional<FormatArg> next(const PrintfDirective& directive) override {
        std::optional<FormatArg> arg = source_.next(directive);
        if (!arg || !arg->isText() || arg->isNull()) return arg;
        std::string converted;
        std::string_view text = arg->text();
        if (arg->kind() == FormatArg::Kind::WideText) {
            converted = toUtf8(arg->wideText());
            text = converted;
        }
        if (!needsTraceEscape(text, TraceLineEnds::Escape)) return arg;
        appendEscapedForTrace(escaped_.emplace_back(), text, TraceLineEnds::Escape);
        return FormatArg(std::string_view(escaped_.back()));
    }

private:
    VaListPrintfArgs source_;
    // A deque: the texts handed out stay where they are while more are added.
    std::deque<std::string> escaped_;
};

}  // namespace

void debugPrintf(const char* format, ...) {
    if (!traceEnabled()) return;
    char buffer[kTraceBufferSize];
    std::va_list args;
    va_start(args, format);
    TraceArgs source(args);
    const std::size_t length = formatPrintfTo(buffer, sizeof buffer, format, source);
    va_end(args);
    writeTrace(std::string_view(buffer, length));
}

void debugPrintLine(std::wstring_view text) {
    if (!traceEnabled()) return;
    std::string line;
    appendEscapedForTrace(line, toUtf8(text), TraceLineEnds::Escape);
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

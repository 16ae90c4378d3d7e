#include "platform/trace_sink.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/trace_rate_limit.h"

namespace trace_detail {
std::atomic<int> g_state{-1};
}  // namespace trace_detail

namespace {

using Clock = std::chrono::steady_clock;

// Texts wait this long for others to join them in one write().
constexpr auto kFlushDelay = std::chrono::milliseconds(20);
// A writer that finds this much waiting writes it out itself before adding more.
constexpr std::size_t kBufferCapacity = std::size_t{64} * 1024;
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The buffered writer. It is made once and never destroyed, so the flusher thread, the exit
// handler and a crash handler never meet a destroyed object.
class TraceWriter {
public:
    TraceWriter() {
        pending_.reserve(kBufferCapacity);
        std::thread([this] { run(); }).detach();
    }

    void append(std::string_view text) {
        std::unique_lock lock(bufferMutex_);
        if (!pending_.empty() && pending_.size() + text.size() > kBufferCapacity) {
            lock.unlock();
            flush();
            lock.lock();
        }
        const bool wasEmpty = pending_.empty();
        pending_.append(text);
        lock.unlock();
        if (wasEmpty) wake_.notify_one();
    }

    // Writes what waits; the write lock keeps texts in the order they were added.
    void flush() {
        std::lock_guard writeLock(writeMutex_);
        {
            std::lock_guard lock(bufferMutex_);
            outgoing_.swap(pending_);
        }
        writeAll(outgoing_.data(), outgoing_.size());
        outgoing_.clear();
    }

    // For a crash: no lock can be taken there, so the waiting texts are written as they are.
    void flushFromSignal() const { writeAll(pending_.data(), pending_.size()); }

private:
    void run() {
        for (;;) {
            {
                std::unique_lock lock(bufferMutex_);
                wake_.wait(lock, [this] { return !pending_.empty(); });
            }
            std::this_thread::sleep_for(kFlushDelay);
            flush();
        }
    }

    std::mutex bufferMutex_;
    std::condition_variable wake_;
    std::string pending_;
    std::mutex writeMutex_;
    std::string outgoing_;
};

// How many bytes of a control character start at text[at]; 0 for any other byte. With Keep,
// a line feed and a carriage return before one are no control characters here.
std::size_t controlLength(std::string_view text, std::size_t at, TraceLineEnds lineEnds) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        return next >= 0x80 && next <= 0x9F ? 2 : 0;  // a C1 control in UTF-8
    }
    if (byte >= 0x20 && byte != 0x7F) return 0;
    if (lineEnds == TraceLineEnds::Keep &&
        (byte == '\n' || (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))) {
        return 0;
    }
    return 1;
}

std::atomic<TraceWriter*> g_writer{nullptr};

// Never destroyed, like the writer: the exit handler writes its count.
TraceRateLimit& messageLimit() {
    static auto* limit =
        new TraceRateLimit(kTraceMessagesPerSecond, "... trace of ",
                           " messages suppressed (more than " +
                               std::to_string(kTraceMessagesPerSecond) + " a second)\n");
    return *limit;
}
std::terminate_handler g_previousTerminate = nullptr;

void flushAtExit() {
    if (TraceWriter* writer = g_writer.load()) {
        const std::string countLine = messageLimit().takeCountLine();
        if (!countLine.empty()) writer->append(countLine);
        writer->flush();
    }
}

void flushOnTerminate() {
    flushAtExit();
    if (g_previousTerminate != nullptr) g_previousTerminate();
    std::abort();
}

void flushOnFatalSignal(int signal) {
    if (TraceWriter* writer = g_writer.load()) writer->flushFromSignal();
    // The handler was installed with SA_RESETHAND: the signal now does what it did before.
    std::raise(signal);
}

void installExitHandlers() {
    std::atexit(flushAtExit);
    g_previousTerminate = std::set_terminate(flushOnTerminate);
    for (const int signal : kFatalSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = flushOnFatalSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

TraceWriter& writer() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_writer.store(new TraceWriter);  // never deleted: see TraceWriter
        installExitHandlers();
    });
    return *g_writer.load();
}

bool switchedOnByEnvironment() {
    const char* value = std::getenv("VELMORA_TRACE");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

namespace trace_detail {

bool initialise() {
    int expected = -1;
    g_state.compare_exchange_strong(expected, switchedOnByEnvironment() ? 1 : 0);
    return g_state.load() != 0;
}

}  // namespace trace_detail

void setTraceEnabled(bool on) {
    if (!on && g_writer.load() != nullptr) flushTrace();
    trace_detail::g_state.store(on ? 1 : 0);
}

bool applyTraceOption(std::string_view argument) {
    if (argument != kTraceOption) return false;
    setTraceEnabled(true);
    return true;
}

bool needsTraceEscape(std::string_view text, TraceLineEnds lineEnds) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (controlLength(text, at, lineEnds) != 0) return true;
    }
    return false;
}

void appendEscapedForTrace(std::string& out, std::string_view text, TraceLineEnds lineEnds) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t control = controlLength(text, at, lineEnds);
        if (control == 0) {
            out += text[at++];
            continue;
        }
        for (const std::size_t end = at + control; at < end; ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
}

void writeTrace(std::string_view text) {
    if (text.empty() || !traceEnabled()) return;
    if (!needsTraceEscape(text, TraceLineEnds::Keep)) {
        writer().append(text);
        return;
    }
    std::string escaped;
    escaped.reserve(text.size() + 16);
    appendEscapedForTrace(escaped, text, TraceLineEnds::Keep);
    writer().append(escaped);
}

void flushTrace() {
    if (TraceWriter* writer = g_writer.load()) writer->flush();
}

bool traceMessageAllowed() {
    return traceMessageAllowed(Clock::now());
}

bool traceMessageAllowed(Clock::time_point now) {
    return messageLimit().allow(now);
}

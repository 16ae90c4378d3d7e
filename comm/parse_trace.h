#pragma once

// The parse trace: the text lines the vendor-message decoder (and the HTTP-API device service)
// writes while it decodes, for the factory dialog's trace pane.
//
// g_parseTraceCallback is set and cleared on the user-interface thread and read by the
// decoding threads, so it is a slot guarded by a lock: a decoding thread takes a copy once
// per message and never calls the callback while holding the slot's lock.
// g_traceNextChannelStatus is the one-shot switch that adds the trace of the next decoded
// channel-status message; the decoder clears it.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// Receives one trace text, ending in "\r\n".
using TraceCallback = std::function<void(const std::wstring& line)>;

// A callback that one thread sets and others call.
class TraceCallbackSlot {
public:
    // Installs a callback; an empty one ends the trace.
    void set(TraceCallback callback);
    // A copy of the callback; empty when none is set.
    TraceCallback get() const;

private:
    mutable std::mutex mutex_;
    TraceCallback callback_;
};

extern TraceCallbackSlot g_parseTraceCallback;
extern std::atomic<bool> g_traceNextChannelStatus;

// The parse trace of one decode: the callback as it was when the decode began.
class ParseTrace {
public:
    ParseTrace() : callback_(g_parseTraceCallback.get()) {}
    explicit ParseTrace(TraceCallback callback) : callback_(std::move(callback)) {}

    bool active() const { return static_cast<bool>(callback_); }
    // Formats a text (a narrow printf format, as debugPrintf) and hands it to the callback;
    // nothing is formatted when the trace is off.
    void print(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    TraceCallback callback_;
};

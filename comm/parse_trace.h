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
#include <string>

#include "comm/callback_slot.h"

// Receives one trace text, ending in "\r\n".
using TraceCallback = std::function<void(const std::wstring& line)>;

// Global, both: the decoder is reached through handleDeviceMessage from every receiving path
// (the worker, the HTTP-API thread, the helper dialogs' replies), none of which holds the
// factory dialog that switches the trace; the switches are the developer's, for the program.
extern CallbackSlot<TraceCallback> g_parseTraceCallback;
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

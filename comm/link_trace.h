#pragma once

// Trace helpers of the ConMon link: the names of library codes and the texts that also go to
// the trace pane (g_traceCallback).

#include <cstdint>

#include "comm/link_callbacks.h"
#include "comm/parse_trace.h"
#include "dante/runtime/aud_error.h"

// The library's name of a code ("SUCCESS", "TIMEDOUT" ...); "?" for a code without a name.
const char* errorName(aud_error code);

// The link's texts for the trace pane: print hands a formatted text to g_traceCallback as it
// is set now; nothing is formatted while none is set.
inline ParseTrace linkTrace() {
    return ParseTrace(g_traceCallback.get());
}

// The trace name of a subscription status: "none", "preparing", "resolved", "unresolved",
// "unicast", "multicast", "comms error", "no connection", "invalid reply", "tx no channel";
// "unknown" for any other value.
const char* rxStatusName(std::uint16_t status);

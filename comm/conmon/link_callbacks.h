#pragma once

// The callback slots of the ConMon link (ConMonAPI carries them), each empty until its owner
// sets it. The link calls them on the Dante worker thread; their owners set and clear them on
// the user-interface thread.

#include <string>

#include "comm/callback_slot.h"
#include "comm/device_request.h"
#include "comm/parse_trace.h"

struct LinkCallbacks {
    // Unsolicited device messages and vendor broadcasts (the device list page's onDeviceMessage).
    CallbackSlot<DeviceMessageCallback> g_messageCallback;
    // The same messages, meters left out (the progress dialog, while it is open).
    CallbackSlot<DeviceMessageCallback> g_secondaryMessageCallback;
    // A device whose keep-alive subscription was lost (the device list page's onDeviceLost).
    CallbackSlot<DeviceNameCallback> g_subscriptionLostCallback;
    // The trace of every vendor message sent and received (the factory dialog's trace pane).
    CallbackSlot<TraceCallback> g_traceCallback;

    // The link's texts for the trace pane: print hands a formatted text to g_traceCallback as
    // it is set now; nothing is formatted while none is set.
    ParseTrace linkTrace() const { return ParseTrace(g_traceCallback.get()); }
};

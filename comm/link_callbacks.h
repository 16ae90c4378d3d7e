#pragma once

// The callback slots of the ConMon link, each empty until its owner sets it. The link calls
// them on the Dante worker thread; their owners set and clear them on the user-interface
// thread.

#include <string>

#include "comm/callback_slot.h"
#include "comm/device_request.h"
#include "comm/parse_trace.h"

// Unsolicited device messages and vendor broadcasts (the device list page's onDeviceMessage).
extern CallbackSlot<DeviceMessageCallback> g_messageCallback;
// The same messages, meters left out (the progress dialog, while it is open).
extern CallbackSlot<DeviceMessageCallback> g_secondaryMessageCallback;
// A device whose keep-alive subscription was lost (the device list page's onDeviceLost).
extern CallbackSlot<DeviceNameCallback> g_subscriptionLostCallback;
// The trace of every vendor message sent and received (the factory dialog's trace pane).
extern CallbackSlot<TraceCallback> g_traceCallback;

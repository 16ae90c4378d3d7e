/*
 * Holds the single definitions of the callback slots that the header declares extern.
 */
#include "comm/link_callbacks.h"

CallbackSlot<DeviceMessageCallback> g_messageCallback;
CallbackSlot<DeviceMessageCallback> g_secondaryMessageCallback;
CallbackSlot<DeviceNameCallback> g_subscriptionLostCallback;
CallbackSlot<TraceCallback> g_traceCallback;

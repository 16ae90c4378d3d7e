#pragma once

// The vendor-message decoder: turns one received message of a device into values of that
// device (settings lists, version records, capability bits and address, meter and
// channel-status queues) and tells the device's window what changed.
//
// It runs on the thread that received the message (the Dante worker or the HTTP-API device
// thread). Both threads decode; one decode lock makes their decodes follow one another, never
// interleave. The decoder writes only into the device it is given and calls only the window it
// is given.

#include "comm/device_window_sink.h"
#include "comm/hb_msg_packet.h"
#include "settings/harbrook_device.h"

// The window of this thread's current device (g_currentDevice), or null; set by the receive
// path together with the device, for the form of handleDeviceMessage without them.
// Global per thread for the same reason as g_currentDevice, whose companion it is.
extern thread_local DeviceWindowSink* g_currentDeviceDialog;

// Decodes one message of `device` (nothing when it is null). `window` is the device's window
// while it is shown, else null.
//
// Kinds 0 to 41 are vendor message ids: `packet` is the received vendor packet. A packet that
// fails the receive checks (too short, no start byte, an id out of range, a CRC mismatch) and
// a reply whose code is not 0 change nothing. Every body is read within its bounds: a part
// whose bytes are not all there ends the reading, and what was read correctly before it
// stays.
// Kind 43 (GetDanteVersionsId) and kind 44 (GetManufacturerInfoId): `packet` holds the raw
// body of the Audinate reply; a body of another reply type (the locally made time-out reply
// among them) changes nothing.
// Any other kind is ignored.
void handleDeviceMessage(HarbrookDevice* device, DeviceWindowSink* window, int kind,
                         const HBMsgPacket& packet);

// The same for this thread's current device and window (g_currentDevice,
// g_currentDeviceDialog); nothing while there is no current device.
void handleDeviceMessage(int kind, const HBMsgPacket& packet);

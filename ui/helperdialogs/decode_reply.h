#pragma once

// Decodes a reply to a request of a helper dialog into the dialog's device, on the receiving
// thread, with the device as this thread's current device for the decode only (the device may
// be deleted afterwards; the thread must not keep pointing at it).

#include "comm/hb_msg_packet.h"
#include "settings/harbrook_device.h"

void decodeReplyInto(HarbrookDevice& device, int kind, const HBMsgPacket& packet);

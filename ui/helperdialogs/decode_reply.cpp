/*
 * Passes a reply to handleDeviceMessage with the given device as current and no window, then
 * restores both earlier pointers, so a nested decode leaves the outer one's intact.
 */
#include "ui/helperdialogs/decode_reply.h"

#include "comm/vendor_decoder.h"
#include "settings/current_device.h"

void decodeReplyInto(HarbrookDevice& device, int kind, const HBMsgPacket& packet) {
    HarbrookDevice* const previous = g_currentDevice;
    DeviceWindowSink* const previousWindow = g_currentDeviceDialog;
    g_currentDevice = &device;
    g_currentDeviceDialog = nullptr;
    handleDeviceMessage(&device, nullptr, kind, packet);
    g_currentDevice = previous;
    g_currentDeviceDialog = previousWindow;
}

#include "comm/vendor_decoder.h"

#include <mutex>

#include "comm/audinate_replies.h"
#include "comm/message_decoder.h"
#include "comm/vendor_message_ids.h"
#include "settings/current_device.h"

thread_local DeviceWindowSink* g_currentDeviceDialog = nullptr;

namespace {

// The decode lock: held for the whole of one decode, so the worker's and the HTTP-API
// thread's decodes never interleave. It is recursive because a window hook called during a
// decode may queue a request that is refused at once, whose locally made reply comes back
// through the receive callback into the decoder on the same thread.
std::recursive_mutex& decodeLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void handleDeviceMessage(HarbrookDevice* device, DeviceWindowSink* window, int kind,
                         const HBMsgPacket& packet) {
    if (device == nullptr) return;
    std::lock_guard lock(decodeLock());
    if (kind >= 0 && kind < kMessageIdCount) {
        MessageDecoder(*device, window, packet, ParseTrace()).parse();
    } else if (kind == GetDanteVersionsId) {
        onDanteVersionsReply(*device, packet.bytes());
    } else if (kind == GetManufacturerInfoId) {
        onManufacturerInfoReply(*device, packet.bytes());
    }
}

void handleDeviceMessage(int kind, const HBMsgPacket& packet) {
    handleDeviceMessage(g_currentDevice, g_currentDeviceDialog, kind, packet);
}

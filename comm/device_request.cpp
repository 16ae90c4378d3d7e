/*
 * Takes the copies of device and mic-pre state that requests carry, and ends requests that get no
 * reply from a device. Both ways of ending make a packet on the stack and pass it to the callback
 * on the calling thread, so the callback must copy what it wants to keep.
 */
#include "comm/device_request.h"

#include "comm/vendor_message_ids.h"

DeviceIdentity identityOf(const HarbrookDevice& device) {
    return {device.manufacturer,
            device.getDanteName(),
            device.defaultName,
            device.modelNumber,
            device.productName,
            device.isVirtual,
            true};
}

// The casts keep only the low byte: 300 would travel as 44, and -1 as 255.
std::vector<std::uint8_t> channelInfoData(const MicPreStatus& status) {
    return {static_cast<std::uint8_t>(status.channel.load()),
            static_cast<std::uint8_t>(status.gain.load()),
            static_cast<std::uint8_t>(status.power.load()),
            static_cast<std::uint8_t>(status.hpf.load())};
}

void clearMicPrePending(const DeviceRequest& request) {
    if (request.kind != SetChannelInfoId || request.device == nullptr || request.data.empty()) {
        return;
    }
    const std::size_t channel = request.data[0];
    // The channel byte comes from the request, so one beyond the device's channels is ignored
    // rather than used as an index.
    if (channel < request.device->micPreStatus.size())
        request.device->micPreStatus[channel].pending = false;
}

namespace {

// Calls the request's callback, when it has one, with a locally made reply of `code`.
void endWith(const DeviceRequest& request, ResponseCode code) {
    if (!request.callback) return;
    HBMsgPacket reply;
    reply.makeResponse(request.kind, code);
    request.callback(request.identity.deviceName, request.kind, reply);
}

}  // namespace

void failRequest(const DeviceRequest& request) {
    // Cleared before the callback runs: a callback that queues a new mic-pre change sets the mark
    // again, and clearing it afterwards would wipe that out.
    clearMicPrePending(request);
    endWith(request, ResponseTimeout);
}

void failRequests(const std::vector<DeviceRequest>& requests) {
    for (const DeviceRequest& request : requests)
        failRequest(request);
}

void endSuperseded(const std::vector<DeviceRequest>& requests) {
    for (const DeviceRequest& request : requests) {
        if (!request.callback) continue;
        HBMsgPacket outcome;
        outcome.makeSuperseded(request.kind);
        request.callback(request.identity.deviceName, request.kind, outcome);
    }
}

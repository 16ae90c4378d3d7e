#pragma once

// The two transports a request can take, seen from the request layer (DanteAPI):
// - DeviceMessageLink: the ConMon link of the worker, which sends one vendor message at a
//   time, awaits its reply with time-out and retransmission, and calls the response callback;
// - HttpApiRequestQueue: the request queue of the thread that serves the HTTP-API models.

#include <cstdint>
#include <string_view>

#include "comm/device_request.h"
#include "comm/hb_msg_packet.h"
#include "settings/device_identity.h"

class DeviceMessageLink {
public:
    virtual ~DeviceMessageLink() = default;

    // The callback of the request about to be sent (none for a request that sends nothing);
    // it receives the reply, or the locally made time-out reply.
    virtual void setResponseCallback(DeviceMessageCallback callback) = 0;

    // The buffer the dispatcher builds the next vendor packet in, so that the packet passed
    // to sendPacket is the one that goes out, with no copy on the way.
    virtual HBMsgPacket& outgoingPacket() = 0;
    // Sends a built vendor packet to the target and awaits its reply. `transmissions` is how
    // many times it may go (3 normally, 1 for a probe); 0 sends it once and awaits nothing. A
    // setting change opens the quiet window.
    virtual void sendPacket(const DeviceIdentity& target, const HBMsgPacket& packet,
                            int transmissions, bool opensQuietWindow) = 0;

    // Sends the Audinate-vendor query of a request kind (42 to 44) to the target's Dante name
    // and awaits the reply of `replyType`.
    virtual void sendAudinateQuery(const DeviceIdentity& target, int kind,
                                   std::uint16_t messageType, std::uint16_t replyType) = 0;

    // The message in flight to that Dante name is not sent again: it ends with its reply or
    // its time-out reply.
    virtual void endRetransmissions(std::wstring_view deviceName) = 0;

    // Abandons the message in flight: no retransmission, no target, not in flight. Its
    // response callback, when set, is called once with a locally made reply of code 7, so the
    // request's waiter does not hang.
    virtual void abandonMessageInFlight() = 0;
};

class HttpApiRequestQueue {
public:
    virtual ~HttpApiRequestQueue() = default;

    // Whether the device is registered with the HTTP-API device service.
    virtual bool isRegistered(std::wstring_view deviceName) const = 0;
    // Pushes the request at the back of its queue and wakes its thread.
    virtual void queueRequest(DeviceRequest request) = 0;
    // Drops every queued request of that device, keeping the order of the rest; the dropped
    // requests are ended with failRequest.
    virtual void purgeDeviceRequests(std::wstring_view deviceName) = 0;
};

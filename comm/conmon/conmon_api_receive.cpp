// ConMonAPI: the receive side: messages of the status channel (replies, the devices' own
// messages, the Audinate replies) and of the vendor-broadcast channel, with their checks.
#include <cstring>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/conmon/link_trace.h"
#include "comm/message_bodies.h"
#include "comm/vendor_message_ids.h"
#include "dante/runtime/aud_string.h"
#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/trace.h"

namespace {

// A reply's payload starts at byte 3; GetChannelInfoId names its channel there.
constexpr int kReplyChannelOffset = 3;

bool isMeterMessage(int id) {
    return id == SendVuMeterId || id == SendVenueViewMeterId;
}

bool hasVendorId(const std::uint8_t* message, const char* vendorId) {
    return std::memcmp(conmon_message_get_vendor_id(message), vendorId, 8) == 0;
}

// Dante names are compared without regard to ASCII letter case, as the library does (on the
// UTF-8 bytes, so nothing is converted or allocated).
bool sameDeviceName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && aud_strcasecmp(a.c_str(), b.c_str()) == 0;
}

void traceCallbackDump(const CallbackSlot<TraceCallback>& pane, const HBMsgPacket& packet) {
    if (const TraceCallback trace = pane.get()) trace(packet.format(PacketDirection::Received));
}

}  // namespace

// ---- Status channel ------------------------------------------------------------------------

void ConMonAPI::handle_status_message(conmon_client* client, std::uint16_t, std::uint16_t direction,
                                      const std::uint8_t* message, const std::uint8_t* body) {
    conmon_message_source source{};
    conmon_message_get_source(message, &source);
    const char* sender = conmon_client_device_name_for_id(client, &source);
    if (sender == nullptr) return;  // from a device without a name
    self(client)->receiveStatusMessage(sender, direction, message, body);
}

void ConMonAPI::receiveStatusMessage(const char* senderName, std::uint16_t direction,
                                     const std::uint8_t* message, const std::uint8_t* body) {
    const std::string sender(senderName);
    const std::size_t size = conmon_message_get_body_size(message);
    if (hasVendorId(message, CONMON_VENDOR_ID_AUDINATE)) {
        receiveAudinateReply(sender, direction, body, size);
        return;
    }
    if (size == 0 || body[0] != kStartByte) {
        // No vendor packet, and no answer to anything this link awaits.
        if (traceMessageAllowed()) {
            debugPrintf(
                "\nReceived status message from %s (%s)\nchan=%s (%s) size=%d aud-version=0x%04x "
                "aud-type=0x%04x\n\n",
                "InstanceID", sender.c_str(), channelTypeName(CONMON_CHANNEL_TYPE_STATUS),
                direction == CONMON_DIRECTION_OTHER_DEVICES ? "rx" : "tx", static_cast<int>(size),
                conmon_aud_body_get_version(body, size), conmon_aud_body_get_type(body, size));
        }
        return;
    }
    receiveVendorPacket(sender, body, size);
}

void ConMonAPI::receiveAudinateReply(const std::string& sender, std::uint16_t direction,
                                     const std::uint8_t* body, std::size_t size) {
    if (size > static_cast<std::size_t>(kMaxPacketSize)) {
        // Longer than any reply the program keeps: damaged. The time-out answers instead.
        debugPrintf("\n!! Audinate Rx Message Error: %s\n",
                    HBMsgPacket::responseCodeName(ResponseInvalidPacketLength));
        return;
    }
    const std::uint16_t type = conmon_aud_body_get_type(body, size);
    std::unique_lock lock(txMutex_);
    // Only the reply of the awaited query, from the device it was sent to, ends it.
    if (!inFlight_ || !awaited_.audinate || type != awaited_.expectedId ||
        !sameDeviceName(sender, awaited_.targetName)) {
        return;
    }
    const Ended ended = endTransactionLocked();
    lock.unlock();
    debugPrintf(
        "\nReceived status message from %s (%s)\nchan=%s (%s) size=%d aud-version=0x%04x "
        "aud-type=0x%04x\n\n",
        "InstanceID", sender.c_str(), channelTypeName(CONMON_CHANNEL_TYPE_STATUS),
        direction == CONMON_DIRECTION_OTHER_DEVICES ? "rx" : "tx", static_cast<int>(size),
        conmon_aud_body_get_version(body, size), type);
    HBMsgPacket raw;
    raw.assign({body, size});
    ended.notify(raw);
}

void ConMonAPI::receiveVendorPacket(const std::string& sender, const std::uint8_t* body,
                                    std::size_t size) {
    // Read where the library received it: no copy from the datagram to the decoder.
    HBMsgPacket packet;
    if (!packet.view({body, size})) {
        // Longer than any packet.
        if (traceMessageAllowed()) {
            debugPrintf("\n!! Harbrook Rx Message Error: %s\n",
                        HBMsgPacket::responseCodeName(ResponseInvalidPacketLength));
        }
        return;
    }
    const int id = packet.messageId();
    if (!isMeterMessage(id) && (id != EnableEventsId || traceEnableEvents)) {
        const bool toTrace = traceMessageAllowed();
        const ParseTrace pane = linkTrace();
        if (toTrace || pane.active()) {
            std::string target;
            {
                std::lock_guard lock(txMutex_);
                target = awaited_.targetName;
            }
            if (toTrace) {
                debugPrintf("Ex Device: %s\n", target.c_str());
                debugPrintf("Rx Device: %s\n", sender.c_str());
                packet.print(PacketDirection::Received);
            }
            if (packet.isResponse()) pane.print("Ex Device: %s\r\n", target.c_str());
            pane.print("Rx Device: %s\r\n", sender.c_str());
            traceCallbackDump(g_traceCallback, packet);
        }
    }
    if (packet.isResponse()) {
        receiveReply(sender, packet);
    } else {
        receiveUnsolicited(sender, packet);
    }
}

void ConMonAPI::receiveUnsolicited(const std::string& sender, const HBMsgPacket& packet) {
    const ResponseCode code = packet.checkReceived();
    if (code != ResponseOk) {
        if (traceMessageAllowed()) {
            debugPrintf("\n!! Harbrook Rx Message Error: %s\n",
                        HBMsgPacket::responseCodeName(code));
        }
        linkTrace().print("\r\n!! Harbrook Rx Message Error: %s\r\n",
                          HBMsgPacket::responseCodeName(code));
        return;
    }
    checkQuietWindow();
    const int id = packet.messageId();
    const std::wstring name = fromUtf8(sender);
    // During the quiet window after a setting change only meters and status changes pass.
    if (!quietActive_ || isMeterMessage(id) || id == SetStatusSettingsId) {
        if (const DeviceMessageCallback callback = g_messageCallback.get())
            callback(name, id, packet);
    }
    if (!isMeterMessage(id)) {
        if (const DeviceMessageCallback callback = g_secondaryMessageCallback.get())
            callback(name, id, packet);
    }
}

bool ConMonAPI::isAwaitedReplyLocked(const std::string& sender, int id, int channel,
                                     bool channelKnown, bool deviceError) const {
    if (!inFlight_ || awaited_.audinate || awaited_.targetName.empty()) return false;
    // A reply counts only from the device the message was sent to.
    if (!sameDeviceName(sender, awaited_.targetName)) return false;
    if (id != awaited_.expectedId) return false;
    // An error reply has no payload, so it names no channel.
    return channelKnown ? channel == awaited_.expectedChannel : deviceError;
}

void ConMonAPI::receiveReply(const std::string& sender, const HBMsgPacket& packet) {
    const ResponseCode check = packet.checkReceived();
    // The device's own error code, in a reply that arrived whole.
    const bool deviceError = check != ResponseOk && packet.length() >= 4 && packet.at(1) != 0xFF &&
                             packet.responseCode() != ResponseOk && packet.crcMatches();
    if (check != ResponseOk) {
        if (traceMessageAllowed()) {
            debugPrintf("\n!! Harbrook Response Message Error: %s\n",
                        HBMsgPacket::responseCodeName(check));
        }
        linkTrace().print("\r\n!! Harbrook Response Message Error: %s\r\n",
                          HBMsgPacket::responseCodeName(check));
        // A damaged reply leaves the wait to the time-out.
        if (!deviceError) return;
    }
    const int id = packet.messageId();
    const bool channelKnown = id != GetChannelInfoId || packet.length() > kReplyChannelOffset + 1;
    const int channel =
        id == GetChannelInfoId && channelKnown ? packet.at(kReplyChannelOffset) : -1;
    std::unique_lock lock(txMutex_);
    if (!isAwaitedReplyLocked(sender, id, channel, channelKnown, deviceError)) return;
    // The reply ends the transaction, an error reply with its code: nothing is sent again.
    const Ended ended = endTransactionLocked();
    lock.unlock();
    ended.notify(packet);
}

// ---- Vendor-broadcast channel --------------------------------------------------------------

void ConMonAPI::handle_vendor_broadcast_message(conmon_client* client, std::uint16_t, std::uint16_t,
                                                const std::uint8_t* message,
                                                const std::uint8_t* body) {
    conmon_message_source source{};
    conmon_message_get_source(message, &source);
    self(client)->receiveBroadcast(conmon_client_device_name_for_id(client, &source), message,
                                   body);
}

void ConMonAPI::receiveBroadcast(const char* sender, const std::uint8_t* message,
                                 const std::uint8_t* body) {
    const char* shown = sender != nullptr ? sender : "";
    if (traceMessageAllowed()) {
        debugPrintf("\r\nhandle_vendor_broadcast_message: Device: %s\r\n ", shown);
    }
    linkTrace().print("\r\nhandle_vendor_broadcast_message: Device: %s\r\n ", shown);
    if (!hasVendorId(message, kHarbrookVendorId)) return;
    HBMsgPacket packet;
    const ResponseCode code = packet.assign({body, conmon_message_get_body_size(message)})
                                  ? packet.checkBroadcast()
                                  : ResponseInvalidPacketLength;
    if (code != ResponseOk) {
        if (traceMessageAllowed()) {
            debugPrintf("\n!! Harbrook Rx Broadcast Message Error: %s\n",
                        HBMsgPacket::responseCodeName(code));
        }
        return;
    }
    if (packet.messageId() != DeviceBroadcastId) return;
    const std::wstring name = sender != nullptr ? fromUtf8(sender) : readBroadcastName(packet);
    if (name.empty()) return;  // nobody to name it after
    if (const DeviceMessageCallback callback = g_messageCallback.get())
        callback(name, DeviceBroadcastId, packet);
}

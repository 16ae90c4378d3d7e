// ConMonAPI: the message in flight: sending, retransmission after the reply time-out, the
// quiet window, and ending the transaction.
#include <algorithm>
#include <cstring>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/conmon/link_trace.h"
#include "comm/message_bodies.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

namespace {

// The delivery time-out handed to the service with every control message.
constexpr aud_timeval kDeliveryTimeout{7, 0};

// The longest Dante name a control message carries.
constexpr std::size_t kTargetNameMaxBytes = 31;

std::string targetNameOf(const DeviceIdentity& identity) {
    return std::string(truncateUtf8(toAnsi(identity.deviceName), kTargetNameMaxBytes));
}

// The first 8 bytes of a text, zero padded.
std::array<std::uint8_t, 8> vendorIdOf(std::string_view text) {
    std::array<std::uint8_t, 8> id{};
    std::memcpy(id.data(), text.data(), std::min(text.size(), id.size()));
    return id;
}

// The trace of a packet being sent.
void traceSent(const CallbackSlot<TraceCallback>& pane, const std::string& name,
               const HBMsgPacket& packet) {
    if (traceMessageAllowed()) {
        debugPrintf("Tx Device: %s\n", name.c_str());
        packet.print(PacketDirection::Sent);
    }
    if (const TraceCallback trace = pane.get()) {
        trace(formatToString("Tx Device: %s\r\n", name.c_str()));
        trace(packet.format(PacketDirection::Sent));
    }
}

}  // namespace

void ConMonAPI::handle_control_sent(conmon_client* client, conmon_client_request_id, aud_error) {
    self(client)->resumeQueuedCalls();
}

void ConMonAPI::Ended::notify(const HBMsgPacket& packet) const {
    if (callback) callback(deviceName, kind, packet);
}

void ConMonAPI::Ended::notifyTimeout() const {
    if (callback) callback(deviceName, kind, makeTimeoutReply(kind));
}

void ConMonAPI::endWithoutReply(std::unique_lock<std::mutex>& lock, aud_error sendError) {
    const Ended ended = endTransactionLocked();
    lock.unlock();
    if (sendError != AUD_SUCCESS) {
        debugPrintf("Error sending control message (request): %s\n", errorName(sendError));
        linkTrace().print("Error sending control message (request): %s\r\n", errorName(sendError));
    }
    ended.notifyTimeout();
}

void ConMonAPI::setResponseCallback(DeviceMessageCallback callback) {
    std::lock_guard lock(txMutex_);
    responseCallback_ = std::move(callback);
}

ConMonAPI::Ended ConMonAPI::takeCallbackLocked(const DeviceIdentity& identity, int kind) {
    Ended ended{std::move(responseCallback_), identity.deviceName, kind};
    responseCallback_ = {};
    return ended;
}

ConMonAPI::Ended ConMonAPI::endTransactionLocked() {
    Ended ended = takeCallbackLocked(outgoing_.identity, awaited_.requestKind);
    awaited_.targetName.clear();
    outgoing_.transmissionsLeft = 0;
    inFlight_ = false;
    done_ = true;
    ++generation_;
    return ended;
}

void ConMonAPI::openQuietWindow() {
    quietDeadline_ = (now() + settings_.quietPeriod).time_since_epoch().count();
    quietActive_ = true;
}

void ConMonAPI::checkQuietWindow() {
    if (quietActive_ && now().time_since_epoch().count() >= quietDeadline_) quietActive_ = false;
}

// ---- Sending -------------------------------------------------------------------------------

void ConMonAPI::sendPacket(const DeviceIdentity& target, const HBMsgPacket& packet,
                           int transmissions, bool opensQuietWindow) {
    if (opensQuietWindow) openQuietWindow();
    {
        std::lock_guard lock(txMutex_);
        outgoing_.identity = target;
        if (&packet != &outgoing_.packet) outgoing_.packet = packet;
        outgoing_.transmissionsLeft = transmissions;
        outgoing_.sendQueueFull = 0;
    }
    transmit();
}

void ConMonAPI::transmit() {
    std::unique_lock lock(txMutex_);
    // The identity is read in place: copying it would allocate each of its texts.
    const DeviceIdentity& identity = outgoing_.identity;
    const HBMsgPacket& packet = outgoing_.packet;
    const int id = packet.messageId();
    const bool traced = id != EnableEventsId || traceEnableEvents;
    const std::string name = targetNameOf(identity);
    awaited_.requestKind = id;

    if (identity.isVirtual) {
        // Nothing is sent to a virtual device, so no reply will come.
        lock.unlock();
        if (traced) traceSent(g_traceCallback, name, packet);
        lock.lock();
        endWithoutReply(lock);
        return;
    }

    awaited_.targetName = name;
    awaited_.vendorId = vendorIdOf(toAnsi(identity.manufacturer));
    awaited_.expectedId = id;
    awaited_.expectedChannel =
        id == GetChannelInfoId ? (packet.length() >= 3 ? packet.at(2) : 0) : -1;
    awaited_.audinate = false;
    const std::array<std::uint8_t, 8> vendorId = awaited_.vendorId;
    // The transaction is live from here: abandoning it meanwhile ends it at once.
    inFlight_ = true;
    done_ = false;
    const std::uint64_t generation = generation_;
    // Decided now: a purge meanwhile stops later transmissions, not the wait for this one.
    const bool awaited = outgoing_.transmissionsLeft > 0;
    lock.unlock();

    if (traced) traceSent(g_traceCallback, name, packet);
    const aud_error result = conmon_client_send_control_message(
        client_, handle_control_sent, &requestId_, name.c_str(),
        CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, vendorId.data(), packet.data(),
        static_cast<std::size_t>(packet.length()), &kDeliveryTimeout);

    lock.lock();
    if (generation != generation_) return;  // abandoned meanwhile; its callback has been called
    if (result == AUD_SUCCESS) {
        awaited_.deadline = replyClockNow() + settings_.replyTimeout;
        if (awaited) {
            outgoing_.transmissionsLeft = std::max(outgoing_.transmissionsLeft - 1, 0);
            return;
        }
        // Sent once with no reply awaited.
        endWithoutReply(lock);
        return;
    }
    if (result == AUD_ERR_NOBUFS && ++outgoing_.sendQueueFull <= settings_.sendQueueFullRetries) {
        // The library's send queue is full: the message goes again at the deadline.
        outgoing_.transmissionsLeft = std::max(outgoing_.transmissionsLeft, 1);
        awaited_.deadline = replyClockNow() + settings_.replyTimeout;
        lock.unlock();
        if (traceMessageAllowed()) {
            debugPrintf("\n\nError sending control message (request): %s\n", errorName(result));
            packet.print(PacketDirection::Sent);
        }
        linkTrace().print("\r\n\r\nError sending control message (request): %s\r\n",
                          errorName(result));
        return;
    }
    // Any other error, or a queue that stayed full: the message cannot go, and no reply will
    // come.
    endWithoutReply(lock, result);
}

void ConMonAPI::sendAudinateQuery(const DeviceIdentity& target, int kind, std::uint16_t messageType,
                                  std::uint16_t replyType) {
    std::unique_lock lock(txMutex_);
    // The query goes once: a time-out ends it, and never resends an earlier vendor packet.
    outgoing_.identity = target;
    outgoing_.packet = HBMsgPacket();
    outgoing_.transmissionsLeft = 0;
    awaited_.requestKind = kind;
    if (target.isVirtual) {
        endWithoutReply(lock);
        return;
    }
    const std::string name = targetNameOf(target);
    awaited_.targetName = name;
    awaited_.vendorId = vendorIdOf(CONMON_VENDOR_ID_AUDINATE);
    awaited_.expectedId = replyType;
    awaited_.expectedChannel = -1;
    awaited_.audinate = true;
    inFlight_ = true;
    done_ = false;
    const std::uint64_t generation = generation_;
    lock.unlock();

    const std::array<std::uint8_t, 8> body = audinateQueryBody(messageType);
    conmon_client* client = client_;
    const aud_error result = conmon_client_send_control_message(
        client, handle_control_sent, &requestId_, name.c_str(), CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC,
        CONMON_VENDOR_ID_AUDINATE, body.data(), body.size(), &kDeliveryTimeout);

    lock.lock();
    if (generation != generation_) return;
    if (result == AUD_SUCCESS) {
        awaited_.deadline = replyClockNow() + settings_.replyTimeout;
        debugPrintf("sent control message with request id %p\n", static_cast<void*>(requestId_));
        // Only a device with a keep-alive subscription can answer on the status channel.
        if (conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str()) !=
            nullptr) {
            return;
        }
        endWithoutReply(lock);
        return;
    }
    endWithoutReply(lock, result);
}

// ---- Time-out, purge and abandon -----------------------------------------------------------

void ConMonAPI::checkReplyTimeout() {
    std::unique_lock lock(txMutex_);
    if (!inFlight_ || replyClockNow() < awaited_.deadline) return;
    if (traceMessageAllowed()) debugPrintf("\n!! Message Timeout !!\n");
    if (!awaited_.targetName.empty() && outgoing_.transmissionsLeft > 0 && !awaited_.audinate) {
        lock.unlock();
        transmit();
        return;
    }
    endWithoutReply(lock);
}

void ConMonAPI::endRetransmissions(std::wstring_view deviceName) {
    std::lock_guard lock(txMutex_);
    if (inFlight_ && outgoing_.identity.deviceName == deviceName) outgoing_.transmissionsLeft = 0;
}

void ConMonAPI::abandonMessageInFlight() {
    std::unique_lock lock(txMutex_);
    if (!inFlight_) return;
    endWithoutReply(lock);
}

// ConMonAPI: subscribing devices to their keep-alive and status channels, the subscription
// status the library reports, and the worker's wake socket through which other threads have
// their library calls run on the worker.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/conmon/link_trace.h"
#include "comm/conmon/run_time_wait.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/aud_system_error.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"
#include "settings/trace.h"

namespace {

// How often a thread other than the worker looks at what it waits for.
constexpr std::chrono::milliseconds kPollInterval{1};

// Request slots of the library the queued calls leave free: the message in flight always finds
// one, so a burst of releases never holds a device's request back.
constexpr unsigned kReservedRequestSlots = 1;

// Connection bits of a subscription entry.
constexpr std::uint8_t kPrimaryConnection = 0x1;
constexpr std::uint8_t kSecondaryConnection = 0x2;

bool isActiveStatus(std::uint16_t status) {
    return status >= CONMON_RX_STATUS_UNICAST && status <= CONMON_RX_STATUS_DOMAIN;
}

bool isFailedStatus(std::uint16_t status) {
    return status == CONMON_RX_STATUS_NONE || status == CONMON_RX_STATUS_NO_CONNECTION;
}

}  // namespace

// ---- Library calls of other threads --------------------------------------------------------

aud_error ConMonAPI::openWakeSocket() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return aud_error_from_errno(errno);
    const aud_error result = aud_event_loop_set_socket_callback(
        aud_env_get_event_loop(dapi_get_env(root_)), ends[0], AUD_SOCKET_SET_READ, on_wake_socket,
        this, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    if (result != AUD_SUCCESS) {
        ::close(ends[0]);
        ::close(ends[1]);
        return result;
    }
    std::lock_guard lock(callsMutex_);
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
    ++connection_;
    return AUD_SUCCESS;
}

void ConMonAPI::closeWakeSocket() {
    std::deque<std::shared_ptr<PendingCall>> dropped;
    {
        std::lock_guard lock(callsMutex_);
        if (wakeRead_ < 0) return;
        aud_event_loop_set_socket_callback(aud_env_get_event_loop(dapi_get_env(root_)), wakeRead_,
                                           AUD_SOCKET_SET_READ, nullptr, nullptr,
                                           AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        ::close(wakeRead_);
        ::close(wakeWrite_);
        wakeRead_ = -1;
        wakeWrite_ = -1;
        dropped.swap(calls_);
    }
    if (!dropped.empty()) {
        debugPrintf(
            "ConMon link closed with %zu library calls queued: they do not run (the "
            "subscriptions end with the connection)\n",
            dropped.size());
    }
    // Calls that will never run fail, so their callers stop waiting.
    for (const std::shared_ptr<PendingCall>& call : dropped) {
        call->result = AUD_ERR_NOTCONN;
        call->done.store(true, std::memory_order_release);
    }
}

void ConMonAPI::on_wake_socket(int cause, aud_socket, unsigned, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    static_cast<ConMonAPI*>(context)->runPendingCalls();
}

void ConMonAPI::runPendingCalls() {
    {
        std::lock_guard lock(callsMutex_);
        char drain[64];
        while (wakeRead_ >= 0 && ::recv(wakeRead_, drain, sizeof drain, 0) > 0) {
        }
    }
    // One call at a time, each taken from the queue before it runs: a call may lead (through a
    // library callback) to another pass over the queue.
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard lock(callsMutex_);
            if (calls_.empty()) return;
            if (calls_.front()->kind != CallKind::Look &&
                conmon_client_get_free_request_slots(client_) <= kReservedRequestSlots) {
                return;  // resumeQueuedCalls goes on once a response frees a slot
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call->result = runCall(*call);
        call->done.store(true, std::memory_order_release);
    }
}

aud_error ConMonAPI::runCall(const PendingCall& call) {
    conmon_client_request_id id = nullptr;
    const char* name = call.deviceName.c_str();
    switch (call.kind) {
        case CallKind::Subscribe:
            return conmon_client_subscribe(client_, conmon_cb_reg_client_subscribe, &id,
                                           call.channelType, name);
        case CallKind::Unsubscribe: {
            const aud_error result = conmon_client_unsubscribe(
                client_, conmon_cb_reg_client_unsubscribe, &id, call.channelType, name);
            if (result != AUD_SUCCESS)
                debugPrintf("!! failed to unsubscribe to conmon monitoring messages\n");
            return result;
        }
        case CallKind::Look:
            return conmon_client_find_rx_entry(client_, call.channelType, name) != nullptr
                       ? AUD_SUCCESS
                       : AUD_ERR_NOTFOUND;
    }
    return AUD_ERR_INVALIDPARAMETER;
}

void ConMonAPI::resumeQueuedCalls() {
    std::lock_guard lock(callsMutex_);
    if (calls_.empty() || wakeWrite_ < 0) return;
    const char wake = 0;
    ::send(wakeWrite_, &wake, 1, MSG_NOSIGNAL);
}

bool ConMonAPI::queueForWorker(const std::shared_ptr<PendingCall>& call) {
    std::lock_guard lock(callsMutex_);
    if (wakeWrite_ < 0 || (call->connection != 0 && call->connection != connection_)) return false;
    if (call->kind == CallKind::Unsubscribe) {
        // The latest queued call for the same channel and device decides: an unsubscription
        // there ends the subscription already; after a subscription this one must follow it.
        const auto latest = std::find_if(
            calls_.rbegin(), calls_.rend(), [&call](const std::shared_ptr<PendingCall>& queued) {
                return queued->kind != CallKind::Look && queued->channelType == call->channelType &&
                       aud_strcasecmp(queued->deviceName.c_str(), call->deviceName.c_str()) == 0;
            });
        if (latest != calls_.rend() && (*latest)->kind == CallKind::Unsubscribe) return true;
    }
    calls_.push_back(call);
    const char wake = 0;
    ::send(wakeWrite_, &wake, 1, MSG_NOSIGNAL);
    return true;
}

aud_error ConMonAPI::runOnWorker(CallKind kind, std::uint16_t channelType, const std::string& name,
                                 unsigned connection) {
    if (abandoned_) return AUD_ERR_INTERRUPTED;
    if (client_ == nullptr) return AUD_ERR_NOTCONN;
    auto pending = std::make_shared<PendingCall>();
    pending->kind = kind;
    pending->channelType = channelType;
    pending->deviceName = name;
    pending->connection = connection;
    if (!queueForWorker(pending)) return AUD_ERR_NOTCONN;
    if (onWorkerThread()) runPendingCalls();
    const RunTimeWait wait = workerWait();
    while (!pending->done.load(std::memory_order_acquire)) {
        const bool abandoned = abandoned_;
        if (abandoned || wait.expired()) {
            std::lock_guard lock(callsMutex_);
            // A call the worker never came to does not run at all; one it runs right now is
            // awaited (the caller waits for its result).
            if (std::erase(calls_, pending) > 0)
                return abandoned ? AUD_ERR_INTERRUPTED : AUD_ERR_TIMEDOUT;
        }
        waitStep(wait);
    }
    return pending->result;
}

RunTimeWait ConMonAPI::workerWait(std::chrono::milliseconds timeout) const {
    return RunTimeWait(runClock(), timeout, settings_.heldWorkerLimit, [this] { return now(); });
}

void ConMonAPI::waitStep(const RunTimeWait& wait) {
    if (onWorkerThread() && runtime_ != nullptr) {
        // The worker itself waits: its own library steps bring the result.
        if (DapiStep(runtime_, std::min(wait.left(), kDapiStepMaxWait)) == AUD_SUCCESS) return;
    }
    std::this_thread::sleep_for(kPollInterval);
}

aud_error ConMonAPI::waitForFlag(std::atomic<bool>& flag, unsigned connection) {
    const RunTimeWait wait = workerWait();
    aud_error result = AUD_SUCCESS;
    while (!flag) {
        if (abandoned_) {
            result = AUD_ERR_INTERRUPTED;
            break;
        }
        // The service's answer cannot come on a connection that is gone (the worker may have
        // connected again already).
        if (serviceLost_ || connection_ != connection) {
            result = AUD_ERR_NOTCONN;
            break;
        }
        // Judged before the flag is looked at again: the worker's run time passes the end of
        // the wait only once it has processed what came before, the result included.
        if (wait.expired()) {
            if (!flag) result = AUD_ERR_TIMEDOUT;
            break;
        }
        waitStep(wait);
    }
    flag = false;
    return result;
}

// ---- Subscriptions -------------------------------------------------------------------------

std::wstring ConMonAPI::subscriptionTableFullMessage(std::wstring_view deviceName) {
    return formatToString(
               "The ConMon subscription table is full (%d entries: %d devices with "
               "their keep-alive and status channels); ",
               kSubscriptionTableSize, kMaxSubscribedDevices) +
           std::wstring(deviceName) + L" was not subscribed. Close a device window first.";
}

ConMonAPI::SubscribeOutcome ConMonAPI::subscribeDeviceChannel(const DeviceIdentity& identity,
                                                              std::uint16_t channelType) {
    return subscribeChannelOn(identity, channelType, connection_);
}

ConMonAPI::SubscribeOutcome ConMonAPI::subscribeChannelOn(const DeviceIdentity& identity,
                                                          std::uint16_t channelType,
                                                          unsigned connection) {
    if (identity.isVirtual) return SubscribeOutcome::Subscribed;
    std::lock_guard serial(subscribeMutex_);
    const std::string name = toAnsi(identity.deviceName);
    std::atomic<bool>& result =
        channelType == CONMON_CHANNEL_TYPE_KEEPALIVE ? keepAliveResult_ : statusResult_;
    result = false;
    {
        std::lock_guard lock(handshakeMutex_);
        handshakeDevice_ = name;
    }
    handshake_ = HandshakeWaiting;
    SubscribeOutcome outcome = SubscribeOutcome::NoResult;
    // Made and awaited on one connection: a result cannot come on another.
    const aud_error started = runOnWorker(CallKind::Subscribe, channelType, name, connection);
    if (started == AUD_ERR_NOBUFS) {
        // The queue hands the library a subscription only while it has a request slot to
        // spare, so NOBUFS is the subscription table's. The library sent nothing: waiting for
        // a result would only delay the failure.
        debugPrintf(
            "!! ConMon subscription table full (%d entries: %d devices): '%s' not "
            "subscribed to %s\n",
            kSubscriptionTableSize, kMaxSubscribedDevices, name.c_str(),
            channelTypeName(channelType));
        outcome = SubscribeOutcome::TableFull;
    } else if (started != AUD_SUCCESS) {
        debugPrintf(channelType == CONMON_CHANNEL_TYPE_KEEPALIVE
                        ? "!! failed to subscribe to conmon keep alive.\n"
                        : "!! failed to subscribe to conmon status messages.\n");
        outcome = SubscribeOutcome::NotStarted;
    } else if (waitForFlag(result, connection) == AUD_ERR_NOTCONN) {
        // The connection went while the result was awaited, and the subscription with it:
        // nothing of it is left to end.
        outcome = SubscribeOutcome::NotStarted;
    } else if (handshake_ == HandshakeSucceeded) {
        outcome = SubscribeOutcome::Subscribed;
    }
    handshake_ = HandshakeIdle;
    std::lock_guard lock(handshakeMutex_);
    handshakeDevice_.clear();
    return outcome;
}

bool ConMonAPI::subscribeDevice(const DeviceIdentity& identity, SubscribeOutcome* outcome) {
    // Both channels on one connection: the status channel's is not made on a new connection
    // that does not hold the keep-alive one.
    const unsigned connection = connection_;
    SubscribeOutcome last = subscribeChannelOn(identity, CONMON_CHANNEL_TYPE_KEEPALIVE, connection);
    if (last == SubscribeOutcome::Subscribed) {
        last = subscribeChannelOn(identity, CONMON_CHANNEL_TYPE_STATUS, connection);
        // Nothing went for the status channel: the keep-alive entry would hold one of the
        // table's entries for nothing, and the caller could not tell it was made. Only the
        // connection it was made on holds it: after a reconnect nothing is ended.
        if (last == SubscribeOutcome::TableFull || last == SubscribeOutcome::NotStarted) {
            unsubscribeChannel(CONMON_CHANNEL_TYPE_KEEPALIVE, toAnsi(identity.deviceName),
                               connection);
        }
    }
    if (outcome != nullptr) *outcome = last;
    return last == SubscribeOutcome::Subscribed;
}

void ConMonAPI::unsubscribeChannel(std::uint16_t channelType, const std::string& name,
                                   unsigned connection) {
    auto pending = std::make_shared<PendingCall>();
    pending->kind = CallKind::Unsubscribe;
    pending->channelType = channelType;
    pending->deviceName = name;
    pending->connection = connection;
    if (client_ != nullptr && queueForWorker(pending)) {
        if (onWorkerThread()) runPendingCalls();
        return;
    }
    debugPrintf(
        "No ConMon client: nothing to unsubscribe for '%s' on %s (it ended with the connection)\n",
        name.c_str(), channelTypeName(channelType));
}

void ConMonAPI::unsubscribeDevice(const DeviceIdentity& identity) {
    if (identity.isVirtual) return;
    const std::string name = toAnsi(identity.deviceName);
    for (const std::uint16_t type : {CONMON_CHANNEL_TYPE_KEEPALIVE, CONMON_CHANNEL_TYPE_STATUS})
        unsubscribeChannel(type, name);
}

ConMonAPI::SubscriptionCheck ConMonAPI::checkDeviceSubscription(const DeviceIdentity& identity) {
    if (identity.isVirtual) return SubscriptionCheck::Subscribed;
    switch (
        runOnWorker(CallKind::Look, CONMON_CHANNEL_TYPE_KEEPALIVE, toAnsi(identity.deviceName))) {
        case AUD_SUCCESS:
            return SubscriptionCheck::Subscribed;
        case AUD_ERR_NOTFOUND:
        case AUD_ERR_NOTCONN:  // without a client there are no subscriptions
            return SubscriptionCheck::NotSubscribed;
        default:
            return SubscriptionCheck::Unknown;
    }
}

bool ConMonAPI::isDeviceSubscribed(const DeviceIdentity& identity) {
    return checkDeviceSubscription(identity) == SubscriptionCheck::Subscribed;
}

void ConMonAPI::conmon_cb_reg_client_subscribe(conmon_client* client, conmon_client_request_id,
                                               aud_error result) {
    self(client)->resumeQueuedCalls();
    debugPrintf("conmon_cb_reg_client_subscribe: ");
    debugPrintf(result == AUD_SUCCESS ? "Conmon status subscribe successful\n"
                                      : "!! failed to subscribe to conmon status channel\n");
}

void ConMonAPI::conmon_cb_reg_client_unsubscribe(conmon_client* client, conmon_client_request_id,
                                                 aud_error result) {
    self(client)->resumeQueuedCalls();
    debugPrintf("conmon_cb_reg_client_unsubscribe: ");
    debugPrintf(result == AUD_SUCCESS ? "Conmon status unsubscribe successful\n"
                                      : "!! failed to subscribe to conmon status channel\n");
}

// ---- Subscription status -------------------------------------------------------------------

void ConMonAPI::handle_subscriptions_changed(conmon_client* client, unsigned count,
                                             const conmon_rx_entry* const* entries) {
    self(client)->onSubscriptionsChanged(count, entries);
}

void ConMonAPI::onSubscriptionsChanged(unsigned count, const conmon_rx_entry* const* entries) {
    aud_timeval time{};
    aud_time_now(&time);
    debugPrintf("  %u.%u: Subscriptions changed:\n", static_cast<unsigned>(time.tv_sec),
                static_cast<unsigned>(time.tv_usec));
    std::string handshakeDevice;
    {
        std::lock_guard lock(handshakeMutex_);
        handshakeDevice = handshakeDevice_;
    }
    for (unsigned i = 0; i < count; ++i) {
        const conmon_rx_entry* entry = entries[i];
        const std::uint16_t type = conmon_rx_entry_get_channel_type(entry);
        const std::string name = conmon_rx_entry_get_device_name(entry) != nullptr
                                     ? conmon_rx_entry_get_device_name(entry)
                                     : "";
        const std::uint16_t status = conmon_rx_entry_get_status(entry);
        const std::uint8_t available = conmon_rx_entry_get_connections_available(entry);
        const std::uint8_t active = conmon_rx_entry_get_connections_active(entry);
        std::string line = formatPrintf("%s@%s: status=%s connections=",
                                        {channelTypeName(type), name, rxStatusName(status)});
        for (const std::uint8_t connection : {kPrimaryConnection, kSecondaryConnection}) {
            if ((available & connection) != 0) line += (active & connection) != 0 ? "+" : "-";
        }
        debugPrintf("%s\n", line.c_str());

        // Only an entry of the device whose handshake is waiting answers the handshake.
        const bool handshake = handshake_ == HandshakeWaiting && !handshakeDevice.empty() &&
                               equalsIgnoreCase(fromUtf8(name), fromUtf8(handshakeDevice));
        std::atomic<bool>* result = nullptr;
        if (type == CONMON_CHANNEL_TYPE_KEEPALIVE) {
            if (!handshake) {
                if (status == CONMON_RX_STATUS_NO_CONNECTION) {
                    if (const DeviceNameCallback lost = g_subscriptionLostCallback.get())
                        lost(fromUtf8(name));
                }
                continue;
            }
            result = &keepAliveResult_;
        } else if (type == CONMON_CHANNEL_TYPE_STATUS && handshake) {
            result = &statusResult_;
        } else {
            continue;
        }
        if (isFailedStatus(status)) {
            handshake_ = HandshakeFailed;
            *result = true;
        } else if (isActiveStatus(status)) {
            handshake_ = HandshakeSucceeded;
            *result = true;
        }
    }
}

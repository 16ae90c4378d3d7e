// ConMonAPI: life of the client, Start with its connection and registrations, and the
// library callbacks that only report.
#include "comm/conmon/conmon_api.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_trace.h"
#include "platform/trace_sink.h"
#include "settings/trace.h"

namespace {

constexpr char kClientName[] = "vendor_contoller";

}  // namespace

ConMonAPI::ConMonAPI() : ConMonAPI(Settings{}) {}

ConMonAPI::ConMonAPI(Settings settings) : settings_(std::move(settings)) {}

ConMonAPI::~ConMonAPI() {
    close();
}

ConMonAPI::TimePoint ConMonAPI::now() const {
    return settings_.clock ? settings_.clock() : std::chrono::steady_clock::now();
}

// Gives a copy taken under the lock, so a caller can go on reading its clock while Start puts a
// new one in place.
RunClock ConMonAPI::runClock() const {
    std::lock_guard lock(runClockMutex_);
    return runClock_;
}

ConMonAPI::TimePoint ConMonAPI::replyClockNow() const {
    return settings_.clock ? settings_.clock() : runClock().now();
}

// Before the first Start the stored id is the default one, which belongs to no running thread, so
// this is false everywhere.
bool ConMonAPI::onWorkerThread() const {
    return workerThread_.load() == std::this_thread::get_id();
}

// The context is the ConMonAPI pointer stored by Start. The class has two bases, so the pointer
// must be stored and cast back as this same type; storing a base pointer would give a wrong
// address here.
ConMonAPI* ConMonAPI::self(const conmon_client* client) {
    return static_cast<ConMonAPI*>(conmon_client_get_context(client));
}

// No lock guards the function, and the worker calls it from a library callback, so it must not be
// replaced while the client runs.
void ConMonAPI::setNetworksChangedCallback(std::function<void()> callback) {
    networksChanged_ = std::move(callback);
}

void ConMonAPI::setServiceLostCallback(std::function<void()> callback) {
    serviceLostCallback_ = std::move(callback);
}

// Puts the connection, registration, quiet window and handshake state back for a new connection.
// abandoned_ is left alone on purpose of its contract: once the waits are abandoned, a later Start
// still finds its own waits cut short.
void ConMonAPI::resetState() {
    connectDone_ = false;
    controlRegistered_ = false;
    statusRegistered_ = false;
    controlRequested_ = false;
    statusRequested_ = false;
    quietActive_ = false;
    quietDeadline_ = 0;
    handshake_ = HandshakeIdle;
    keepAliveResult_ = false;
    statusResult_ = false;
    serviceLost_ = false;
    requestId_ = nullptr;
}

// ---- Start ---------------------------------------------------------------------------------

aud_error ConMonAPI::stepUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const aud_error result = DapiStepUntil(
        runtime_, [this, &done] { return done() || abandoned_; }, timeout,
        [this] { return now(); });
    // The stepping also succeeds when only abandoned_ ended it, so the condition is asked again to
    // tell the two apart. If both hold, the finished condition wins and the result stays SUCCESS.
    return result == AUD_SUCCESS && !done() ? AUD_ERR_INTERRUPTED : result;
}

void ConMonAPI::abandonWaits() {
    // The exchange lets only the first call write the trace line; repeated calls change nothing.
    if (!abandoned_.exchange(true)) debugPrintf("ConMon link: every wait is abandoned\n");
}

aud_error ConMonAPI::Start(dapi_handle* root) {
    debugPrintf("Setting up ConMonAPI::Start...\n");
    // A client of an earlier start is closed first, so none is left behind.
    if (client_ != nullptr) close();
    // close() has already done this if it ran above; this call covers a start that had no client
    // to close.
    abandonMessageInFlight();
    root_ = root;
    runtime_ = dapi_get_runtime(root);
    {
        std::lock_guard lock(runClockMutex_);
        runClock_ = RunClock(aud_env_get_event_loop(dapi_get_env(root)));
    }
    workerThread_ = std::this_thread::get_id();
    resetState();

    config_ = conmon_client_config_new(kClientName);
    if (config_ == nullptr) {
        debugPrintf("Error creating client config: NO_MEMORY\n");
        return AUD_ERR_NOMEMORY;
    }
    conmon_client_config_enable_vendor_broadcast(config_, 1);
    // Port 0 keeps the address the new configuration came with. The field is in network byte
    // order: 8900 is 0x22C4 and must lie in memory as 22 C4 on any host.
    if (settings_.serverPort != 0)
        config_->server_address.sin.sin_port = htons(settings_.serverPort);
    config_->keepalive_interval = toTimeval(settings_.serviceKeepAlive);
    config_->connection_timeout = toTimeval(settings_.serviceTimeout);
    config_->request_timeout = toTimeval(settings_.requestTimeout);

    conmon_client* client = nullptr;
    aud_error result = conmon_client_new(root, config_, &client);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error creating client: %s\n", errorName(result));
        // Only the configuration exists at this point, neither client_ nor the wake socket, so it
        // is freed directly instead of through releaseClient.
        conmon_client_config_delete(config_);
        config_ = nullptr;
        return result;
    }
    // From here isStarted() is true on every thread although the connection is not up yet. Each
    // failure below must therefore go through releaseClient, which empties client_ again.
    client_ = client;
    // The context has to be in place before a callback can run, because the callbacks find their
    // link through self().
    conmon_client_set_context(client, this);
    conmon_client_set_connection_state_callback(client, handle_connection_state_changed);
    conmon_client_set_networks_callback(client, handle_networks_changed);
    conmon_client_set_dante_device_name_callback(client, handle_dante_device_name_changed);
    conmon_client_set_rx_status_callback(client, handle_subscriptions_changed);
    conmon_client_set_event_callback(client, handle_client_event);

    result = openWakeSocket();
    if (result != AUD_SUCCESS) {
        debugPrintf("Error opening the link's wake socket: %s\n", errorName(result));
        releaseClient();
        return result;
    }

    // requestId_ holds just the latest request: the control and status registrations write their
    // ids to the same field.
    result = conmon_client_connect(client, handle_connect_response, &requestId_);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error connecting client: %s\n", errorName(result));
        releaseClient();
        return result;
    }
    debugPrintf("Connecting, request id is %p\n", static_cast<void*>(requestId_));
    // connectDone_ says that a response came, not that it was favourable, since
    // handle_connect_response sets it for every result. That is why the connection state is
    // examined next.
    result = stepUntil([this] { return connectDone_.load(); }, settings_.connectTimeout);
    // A refused connect (no service listening) ends at once instead of awaiting registrations
    // that cannot come.
    if (result == AUD_SUCCESS &&
        conmon_client_get_connection_state(client) == CONMON_CLIENT_NO_CONNECTION) {
        result = AUD_ERR_CONNREFUSED;
    }
    if (result != AUD_SUCCESS) {
        debugPrintf("Error connecting client: %s\n", errorName(result));
        releaseClient();
        return result;
    }

    // Readiness may already have been reported during the steps above, in which case
    // handle_client_event has made the request and these calls return at once. If it comes later,
    // that handler registers during the wait below.
    if (conmon_client_is_local_ready(client)) registerControl();
    if (conmon_client_is_remote_ready(client)) registerStatusMonitoring();
    result = stepUntil([this] { return controlRegistered_ && statusRegistered_; },
                       settings_.registrationTimeout);
    if (result != AUD_SUCCESS) {
        if (result == AUD_ERR_TIMEDOUT) {
            debugPrintf("Time Out setting up registrations %s\n", errorName(AUD_SUCCESS));
        } else {
            debugPrintf("Error setting up registrations %s\n", errorName(result));
        }
        // Time-out, interruption and other failures all reach the caller as NOTCONN; what really
        // ended the wait is told only by the trace.
        releaseClient();
        return AUD_ERR_NOTCONN;
    }

    // Unlike the two registrations before it, this one is not required: it has no response
    // callback, and a refusal is traced while Start goes on.
    result = conmon_client_register_monitoring_messages(
        client, nullptr, nullptr, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST,
        CONMON_DIRECTION_OTHER_DEVICES, handle_vendor_broadcast_message);
    if (result == AUD_SUCCESS) {
        debugPrintf("Vendor broadcast registration successful\n");
    } else {
        debugPrintf("!! failed to register to vendor broadcast messages %s (%d)\n",
                    errorName(result), result);
    }

    quietActive_ = false;
    // The registration flags say nothing certain about the connection itself, so its state is
    // looked at once more before success is reported.
    if (conmon_client_get_connection_state(client) == CONMON_CLIENT_NO_CONNECTION) {
        releaseClient();
        return AUD_ERR_NOTCONN;
    }
    return AUD_SUCCESS;
}

// Can be called at any stage of Start and more than once, as each part is released only if it is
// there. client_ is emptied before the disconnect, so other threads no longer pick up the pointer
// while the client is being deleted.
void ConMonAPI::releaseClient() {
    closeWakeSocket();
    if (config_ != nullptr) {
        conmon_client_config_delete(config_);
        config_ = nullptr;
    }
    conmon_client* client = client_.exchange(nullptr);
    if (client != nullptr) {
        conmon_client_disconnect(client);
        conmon_client_delete(client);
    }
}

// The client goes first, so the callback of the abandoned message already finds the link without
// one.
void ConMonAPI::close() {
    releaseClient();
    abandonMessageInFlight();
}

// ---- Registrations -------------------------------------------------------------------------

void ConMonAPI::registerControl() {
    // Two flags track a registration: requested alone means a response is awaited, both set means
    // it stands. The exchange tests and claims the request in one step, so Start,
    // handle_client_event and retryRegistrations cannot ask twice. A refusal must clear requested
    // again, or no retry would ever follow.
    if (controlRegistered_ || controlRequested_.exchange(true)) return;
    const aud_error result = conmon_client_register_control_messages(
        client_, conmon_cb_reg_control, &requestId_, vendor_client_handle_control_message);
    if (result != AUD_SUCCESS) {
        std::fprintf(stderr, "Error registering (request): %s\n", errorName(result));
        controlRequested_ = false;
    }
}

void ConMonAPI::registerStatusMonitoring() {
    if (statusRegistered_ || statusRequested_.exchange(true)) return;
    // Replies to vendor messages arrive on the status channel, so without this registration
    // requests would only time out; Start therefore insists on it.
    const aud_error result = conmon_client_register_monitoring_messages(
        client_, conmon_cb_reg_monitoring, &requestId_, CONMON_CHANNEL_TYPE_STATUS,
        CONMON_DIRECTION_OTHER_DEVICES, handle_status_message);
    if (result != AUD_SUCCESS) {
        debugPrintf("!! failed to register to conmon monitoring messages %s (%d)\n",
                    errorName(result), result);
        statusRequested_ = false;
    }
}

void ConMonAPI::retryRegistrations() {
    conmon_client* client = client_;
    if (client == nullptr) return;
    // A request still awaiting its response is left alone; only a registration that is missing,
    // not asked for and possible now is taken up.
    const bool control =
        !controlRegistered_ && !controlRequested_ && conmon_client_is_local_ready(client);
    const bool status =
        !statusRegistered_ && !statusRequested_ && conmon_client_is_remote_ready(client);
    if (!control && !status) return;
    // A service that keeps refusing is asked once a second, not at every turn.
    const TimePoint at = now();
    if (at < nextRegistrationRetry_) return;
    // The next time is set before asking and is shared by both registrations, whatever comes of
    // them. After a try at 10.0 s, a turn at 10.4 s returns above and one at 11.0 s asks again.
    nextRegistrationRetry_ = at + kRegistrationRetryInterval;
    if (control) registerControl();
    if (status) registerStatusMonitoring();
}

void ConMonAPI::conmon_cb_reg_control(conmon_client* client, conmon_client_request_id,
                                      aud_error result) {
    ConMonAPI* link = self(client);
    // Success or failure, the response ends a request and so frees a slot; queued subscription
    // calls are resumed in both cases.
    link->resumeQueuedCalls();
    if (result == AUD_SUCCESS) {
        debugPrintf("Conmon control registration successful\n");
        link->controlRegistered_ = true;
    } else {
        debugPrintf("!! failed to subscribe to conmon status channel\n");
        link->controlRequested_ = false;  // asked again on the worker's next turn
    }
}

void ConMonAPI::conmon_cb_reg_monitoring(conmon_client* client, conmon_client_request_id,
                                         aud_error result) {
    ConMonAPI* link = self(client);
    link->resumeQueuedCalls();
    debugPrintf("conmon_cb_reg_monitoring: ");
    if (result == AUD_SUCCESS) {
        debugPrintf("Conmon status registration successful\n");
        link->statusRegistered_ = true;
    } else {
        debugPrintf("!! failed to subscribe to conmon status channel\n");
        link->statusRequested_ = false;  // asked again on the worker's next turn
    }
}

void ConMonAPI::handle_client_event(const conmon_client_event* event) {
    conmon_client* client = conmon_client_event_get_client(event);
    ConMonAPI* link = self(client);
    debugPrintf("Got a conmon client event, flags=0x%08x\n", event->flags);
    // The flag tells only that readiness changed, so the direction is read from the client. One
    // event may carry both flags, hence two independent tests.
    if ((event->flags & CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED) != 0) {
        if (conmon_client_is_local_ready(client)) {
            link->registerControl();
        } else {
            // Both flags are cleared when readiness goes. If requested stayed set, registerControl
            // would return early at the next ready change and the registration would never be
            // renewed.
            link->controlRequested_ = false;
            link->controlRegistered_ = false;
        }
    }
    if ((event->flags & CONMON_CLIENT_EVENT_REMOTE_READY_CHANGED) != 0) {
        if (conmon_client_is_remote_ready(client)) {
            link->registerStatusMonitoring();
        } else {
            link->statusRequested_ = false;
            link->statusRegistered_ = false;
        }
    }
}

// ---- Callbacks that report -----------------------------------------------------------------

void ConMonAPI::handle_connect_response(conmon_client* client, conmon_client_request_id id,
                                        aud_error result) {
    aud_errbuf text;
    debugPrintf("handle_connect_response: Got response for request %p: %s\n",
                static_cast<void*>(id), aud_error_to_string(result, text));
    self(client)->connectDone_ = true;
    self(client)->resumeQueuedCalls();
    const std::uint16_t state = conmon_client_get_connection_state(client);
    debugPrintf("Connection state is now %s\n", conmon_client_connection_state_to_string(state));
    // The state decides here, not the result passed in. Either name may be null, which must not
    // reach a %s, so an empty text replaces it.
    if (state == CONMON_CLIENT_CONNECTED) {
        const char* deviceName = conmon_client_get_dante_device_name(client);
        const char* dnsDomain = conmon_client_get_dns_domain_name(client);
        // The program's own text of one line per network: written whole, with its line ends.
        if (traceEnabled()) {
            writeTrace("  Networks are " + formatNetworks(conmon_client_get_networks(client)) +
                       "\n");
        }
        debugPrintf("  Dante device name is \"%s\"\n", deviceName != nullptr ? deviceName : "");
        debugPrintf("  DNS domain name is \"%s\"\n", dnsDomain != nullptr ? dnsDomain : "");
    }
}

void ConMonAPI::handle_connection_state_changed(conmon_client* client) {
    debugPrintf("!!!!! Connection state changed !!!!!!\n");
    // The library reports only the loss of the service here (its own connects and
    // disconnects are not reported).
    if (conmon_client_get_connection_state(client) != CONMON_CLIENT_NO_CONNECTION) return;
    ConMonAPI* link = self(client);
    debugPrintf("!! ConMon service lost (%s)\n",
                conmon_client_lost_reason_to_string(conmon_client_get_lost_reason(client)));
    // The order matters: the flag is set first, so the callback of the message in flight already
    // sees the service as lost, and the owner is told last, when that message has ended. The
    // client is not freed here, inside its own callback; close() does that later.
    link->serviceLost_ = true;
    link->abandonMessageInFlight();
    if (const std::function<void()>& lost = link->serviceLostCallback_) lost();
}

void ConMonAPI::handle_dante_device_name_changed(conmon_client*) {
    debugPrintf("Device name changed\n");
}

void ConMonAPI::handle_networks_changed(conmon_client* client) {
    debugPrintf("Networks changed\n");
    if (const std::function<void()>& rebuild = self(client)->networksChanged_) rebuild();
}

void ConMonAPI::vendor_client_handle_control_message(conmon_client* client,
                                                     const std::uint8_t* message,
                                                     const std::uint8_t* body) {
    debugPrintf("!! vendor_client_handle_control_message \n");
    const std::uint16_t type = conmon_aud_body_get_version(message, CONMON_MESSAGE_HEAD_SIZE);
    // Anything but a vendor-specific message with a body of at least 8 bytes and the maker's id is
    // dropped without a further trace. The comparison covers the 8 letters of the id and leaves
    // out the terminating zero of kHarbrookVendorId.
    if (type != CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC || body == nullptr ||
        conmon_message_get_body_size(message) < 8 ||
        std::memcmp(conmon_message_get_vendor_id(message), kHarbrookVendorId, 8) != 0) {
        return;
    }
    conmon_message_source source{};
    conmon_message_get_source(message, &source);
    // A source the client cannot name gives null and is traced as unknown. The message is only
    // reported here; it does not touch the transaction in flight.
    if (const char* name = conmon_client_device_name_for_id(client, &source)) {
        debugPrintf("> Vendor specific message device name - %s\n", name);
    } else {
        debugPrintf("> Vendor specific message device name - Unknown device\n");
    }
}

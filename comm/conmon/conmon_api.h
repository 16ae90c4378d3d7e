#pragma once

// ConMonAPI: the program's control client of the local ConMon service, and the transport of
// every vendor message to a ConMon device (DeviceMessageLink).
//
// It connects a ConMon client ("vendor_contoller"), registers for control messages and for the
// monitoring messages of the status and vendor-broadcast channels, subscribes devices to their
// keep-alive and status channels, sends the one vendor message in flight, awaits its reply with
// a time-out and retransmission, checks every received packet and hands it on.
//
// Threads. The Dante library is single-threaded: Start, the sending, the time-out and quiet
// window checks and every library callback run on the thread that drives the library (the
// Dante worker, with DapiStep). The subscription operations may be called on any thread: they
// hand their library calls to the worker through a wake socket of the worker's event loop (the
// library's own way for another thread to reach it), in one queue in the order they were asked
// for, so the library is only ever used on the worker. The library takes at most 10 requests
// that await a response at a time: the queue hands it a subscription or unsubscription only
// while it has a request slot to spare beyond the one kept for the message in flight; the
// rest wait in order and go as responses free slots, so none is refused for want of a slot.
// A subscription waits for its call and the service's result; an unsubscription never waits:
// it is queued and runs at the worker's next step, also one that comes only after a pause of
// the worker, and one already queued for the same channel and device stands for a new one, so
// the queue stays bounded. At the program's stop abandonWaits() ends every wait on the link at
// once.
// setResponseCallback, sendPacket and sendAudinateQuery are the dispatcher's (worker);
// endRetransmissions and abandonMessageInFlight may come from any thread. The transaction state is
// guarded by one lock, and no callback is ever called while it is held.
//
// The transaction of the message in flight: idle -> sent (in flight, deadline) -> one of
//   - the reply of the awaited message id (and channel) from the device it was sent to: the
//     response callback gets it, also when its code is not 0 (a device error ends the
//     transaction at once, with its code);
//   - the deadline with transmissions left: sent again;
//   - the deadline without: the callback gets a locally made reply 0x5A, id | 0x80, 7
//     "Response Timeout", CRC;
//   - abandoned, or a send that failed for good: the callback gets that time-out reply at once.
// A message that is not awaited (sent once with no reply expected, an Audinate query to a device
// without a keep-alive subscription, a virtual device) ends at once with the time-out reply, so
// every request's callback is called exactly once.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "comm/conmon/link_callbacks.h"
#include "comm/conmon/run_time_wait.h"
#include "comm/device_request.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_link.h"
#include "dante/conmon/conmon_client.h"
#include "dante/root/dapi_handle.h"
#include "settings/device_identity.h"

// The maker's vendor id: the ConMon vendor id of every vendor message and broadcast.
inline constexpr char kHarbrookVendorId[] = "Harbrook";

// The clock of the link's deadlines.
using LinkClock = std::function<std::chrono::steady_clock::time_point()>;

// The link's callback slots (LinkCallbacks) are its own: whoever holds the link sets them.
class ConMonAPI : public DeviceMessageLink, public LinkCallbacks {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // The link's durations and its service. The program keeps the defaults; tests shorten the
    // waits of a failing Start or drive the deadlines with a clock of their own.
    struct Settings {
        std::uint16_t serverPort = 0;                         // 0: the service's port, 8900
        std::chrono::milliseconds connectTimeout{2000};       // Start: the connect response
        std::chrono::milliseconds registrationTimeout{3000};  // Start: both registrations
        std::chrono::milliseconds replyTimeout{7000};         // per transmission
        std::chrono::milliseconds quietPeriod{2000};          // after a setting change
        // Per subscription result, and for the worker to come to a call: time in which the
        // worker stepped the library (a hold of the worker is no time of the wait) ...
        std::chrono::milliseconds subscribeTimeout{4000};
        // ... and at most this long on the clock for a worker held for ever.
        std::chrono::milliseconds heldWorkerLimit{kHeldWorkerLimit};
        std::chrono::milliseconds serviceKeepAlive{3000};  // KEEPALIVE to the service
        std::chrono::milliseconds serviceTimeout{10000};   // silence: the service is lost
        std::chrono::milliseconds requestTimeout{5000};    // a library request left unanswered
        int sendQueueFullRetries = 3;  // resends of a message the library's full queue refused
        // The clock of every deadline; none: the steady clock, and for the reply deadline how
        // far the library's loop has run (RunClock::now), so that a hold of the worker anywhere
        // in its turn is no silence of the device's: a reply that came meanwhile is read at the
        // next step and taken, instead of being sent for again or given up on.
        LinkClock clock;
    };

    // Subscription handshake states.
    enum Handshake : int {
        HandshakeIdle = 0,
        HandshakeWaiting = 1,
        HandshakeSucceeded = 2,
        HandshakeFailed = 3
    };

    ConMonAPI();
    explicit ConMonAPI(Settings settings);
    ~ConMonAPI() override;
    ConMonAPI(const ConMonAPI&) = delete;
    ConMonAPI& operator=(const ConMonAPI&) = delete;

    // --- Life, on the worker --------------------------------------------------------------
    // Connects the client to the ConMon service and registers (the calling thread becomes the
    // thread that drives the library): 0, or the error that failed it (the client is then
    // closed again).
    aud_error Start(dapi_handle* root);
    // Frees the configuration, disconnects and deletes the client; the message in flight is
    // abandoned, waiting subscription calls fail and queued unsubscriptions are left (the
    // subscriptions end with the connection). Runs before the root handle is deleted (the
    // destructor closes too).
    void close();
    bool isStarted() const { return client_ != nullptr; }
    // Ends every wait on the link at once, and makes every later one fail at once, with
    // INTERRUPTED: a subscription's wait for the worker to run its call and for the service's
    // result (subscribeDevice, subscribeDeviceChannel and isDeviceSubscribed give failure, on
    // any thread, the worker's own included), and Start's waits for the service. For the
    // program's stop, so that no thread's end waits for a service that does not answer; it
    // holds for the rest of the link's life. Any thread; unsubscriptions are not affected.
    void abandonWaits();
    bool waitsAbandoned() const { return abandoned_; }
    // Whether the ConMon service was lost since Start: a send or read refused, nothing from the
    // service for serviceTimeout of time in which the worker stepped the library (the client
    // sends it a KEEPALIVE every serviceKeepAlive; a pause of the worker is not silence), an
    // answer saying that the service does not know the client (it restarted), or requests
    // that keep going unanswered. The client is then disconnected (told so when the service
    // may still hold it, so that its subscriptions end) and the message in flight was
    // abandoned (its callback got the time-out reply); a subscription's wait ends; requests
    // end as time-outs until the worker reconnects: close() then Start() again. Cleared by
    // Start.
    bool isServiceLost() const { return serviceLost_; }
    // Why the service was lost (conmon_client_lost_reason; NONE while it is not, and without a
    // client). On the worker, before close().
    std::uint16_t serviceLostReason() const { return conmon_client_get_lost_reason(client_); }
    // Called on the worker when the service is lost (after the flag is set). Set before Start.
    void setServiceLostCallback(std::function<void()> callback);
    conmon_client* client() const { return client_; }

    // The bound of a wait for a result that the worker's turns bring: `timeout` of how far the
    // worker's loop has run (a hold of the worker is no time of it), at most heldWorkerLimit on
    // the link's clock; beginning now. Any thread.
    RunTimeWait workerWait(std::chrono::milliseconds timeout) const;

    // --- The worker's turn ----------------------------------------------------------------
    bool isMessageInFlight() const { return inFlight_; }
    // Whether the last transaction has ended.
    bool isDone() const { return done_; }
    // While a message is in flight and its deadline has passed: sends it again when
    // transmissions remain, else ends it with the time-out reply.
    void checkReplyTimeout();
    // Ends the quiet window once its deadline has passed.
    void checkQuietWindow();
    // Asks again for a registration (control messages, status monitoring) that the library or
    // the service refused after a ready change, while the client is ready for it.
    void retryRegistrations();
    bool isQuietWindowActive() const { return quietActive_; }

    // --- DeviceMessageLink (the dispatcher, on the worker) ----------------------------------
    void setResponseCallback(DeviceMessageCallback callback) override;
    HBMsgPacket& outgoingPacket() override { return outgoing_.packet; }
    void sendPacket(const DeviceIdentity& target, const HBMsgPacket& packet, int transmissions,
                    bool opensQuietWindow) override;
    void sendAudinateQuery(const DeviceIdentity& target, int kind, std::uint16_t messageType,
                           std::uint16_t replyType) override;
    void endRetransmissions(std::wstring_view deviceName) override;
    void abandonMessageInFlight() override;

    // --- Subscriptions (any thread; a virtual identity counts as subscribed) ---------------
    // How subscribing a channel of a device ended.
    enum class SubscribeOutcome {
        Subscribed,  // the service reported the subscription active
        NotStarted,  // nothing was sent: no connection, refused, or the worker never came to it;
                     // or what was sent went with a connection lost before its result
        TableFull,   // the client's subscription table has no free entry; nothing was sent
        NoResult     // sent; the service reported a failure, or nothing within subscribeTimeout
    };
    // The client keeps one subscription entry per device and channel: 96 entries, so at most
    // 48 devices with their keep-alive and status channels.
    static constexpr int kSubscriptionTableSize = CONMON_RX_TABLE_SIZE;
    static constexpr int kMaxSubscribedDevices = CONMON_RX_TABLE_SIZE / 2;
    // The message of a full table, naming the limit ("... 96 entries: 48 devices ...").
    static std::wstring subscriptionTableFullMessage(std::wstring_view deviceName);

    // Subscribes one channel of the device (CONMON_CHANNEL_TYPE_KEEPALIVE or _STATUS) and
    // waits for the service's result (at most subscribeTimeout of the worker's run time for the
    // worker to run the call, then as long for the result, each at most heldWorkerLimit while
    // the worker is held; not at all once the waits are abandoned). A full table fails
    // at once with a trace line naming the limit. One handshake at a time: concurrent callers
    // wait their turn.
    SubscribeOutcome subscribeDeviceChannel(const DeviceIdentity& identity,
                                            std::uint16_t channelType);
    // Subscribes the device's keep-alive channel and, when that succeeded, its status channel;
    // true when both succeeded. When nothing was sent for the status channel (the table full, or
    // the request not made), the keep-alive subscription is given back (as unsubscribeDevice
    // does), so a failure whose outcome is NotStarted or TableFull leaves nothing behind. The
    // outcome of the last channel tried goes to `outcome`.
    bool subscribeDevice(const DeviceIdentity& identity, SubscribeOutcome* outcome = nullptr);
    // Ends both subscriptions (keep-alive, then status) and returns at once: never waits and
    // never drops them. They are queued behind the library calls asked for before, and the
    // worker runs them at its next library step (after the end of a pause that holds it; the
    // holder of a pause that steps the library runs them in its step; on the worker itself at
    // once) as far as the library has request slots, the rest as responses free them. An
    // unsubscription of the channel and device that is still queued, with nothing for them
    // queued after it, stands for this one. Without a client there is nothing to end: the
    // subscriptions went with the connection (traced).
    void unsubscribeDevice(const DeviceIdentity& identity);
    // Whether a keep-alive subscription entry for the device exists (false also when that could
    // not be looked at).
    bool isDeviceSubscribed(const DeviceIdentity& identity);
    // The same look, telling apart a device that is not subscribed from one whose entry could
    // not be looked at (the worker did not come to the call within subscribeTimeout of its run
    // time, or heldWorkerLimit while held; or the waits are abandoned).
    enum class SubscriptionCheck { Subscribed, NotSubscribed, Unknown };
    SubscriptionCheck checkDeviceSubscription(const DeviceIdentity& identity);

    // Called on the worker when the service reports changed networks (the adapter table is
    // rebuilt there). Set before Start.
    void setNetworksChangedCallback(std::function<void()> callback);

    // When clear, EnableEventsId messages and their replies are not traced.
    std::atomic<bool> traceEnableEvents{false};

    // Trace helpers: the name of a channel type ("unknown" for any other value), and the
    // interface list as "[\n<index>: ...]" (at most 1024 characters; "[]" for none).
    static const char* channelTypeName(std::uint16_t type);
    static std::string formatNetworks(const conmon_network_info* networks);

private:
    // The outgoing message: its target, its packet and the transmissions it has left. The
    // packet is built, sent and sent again on the worker only, so it is read there without
    // the lock and never copied.
    struct OutgoingMessage {
        DeviceIdentity identity;
        HBMsgPacket packet;
        int transmissionsLeft = 0;
        int sendQueueFull = 0;  // sends refused with NOBUFS
    };
    // What the message in flight awaits.
    struct Awaited {
        std::string targetName;  // ANSI; empty: no target
        std::array<std::uint8_t, 8> vendorId{};
        int expectedId = -1;       // message id, or the Audinate reply type
        int expectedChannel = -1;  // GetChannelInfoId: the channel asked for; else -1
        int requestKind = -1;      // message id, or the Audinate request kind
        bool audinate = false;
        TimePoint deadline{};
    };
    // A library call handed to the worker: one channel of one device.
    enum class CallKind {
        Subscribe,    // a request that awaits a response: takes a request slot
        Unsubscribe,  // the same; nobody waits for it
        Look          // whether the keep-alive entry exists: no request
    };
    struct PendingCall {
        CallKind kind = CallKind::Look;
        std::uint16_t channelType = 0;
        std::string deviceName;   // ANSI
        unsigned connection = 0;  // the connection it belongs to (connection_); 0: the current
        aud_error result = AUD_SUCCESS;
        std::atomic<bool> done{false};
    };
    // A transaction that has ended and the callback that must hear of it.
    struct Ended {
        DeviceMessageCallback callback;
        std::wstring deviceName;
        int kind = -1;
        void notify(const HBMsgPacket& packet) const;
        void notifyTimeout() const;
    };

    TimePoint now() const;
    TimePoint replyClockNow() const;  // of the reply deadline
    RunClock runClock() const;
    bool onWorkerThread() const;
    void resetState();
    void releaseClient();

    // Transaction (conmon_api_transmit.cpp). The *Locked functions need txMutex_.
    void transmit();
    void openQuietWindow();
    Ended endTransactionLocked();
    // Ends the transaction and unlocks; its callback gets the time-out reply, as no reply will
    // come. A send error (not SUCCESS) is traced first.
    void endWithoutReply(std::unique_lock<std::mutex>& lock, aud_error sendError = AUD_SUCCESS);
    Ended takeCallbackLocked(const DeviceIdentity& identity, int kind);
    bool isAwaitedReplyLocked(const std::string& sender, int id, int channel, bool channelKnown,
                              bool deviceError) const;

    // Receiving (conmon_api_receive.cpp).
    void receiveStatusMessage(const char* sender, std::uint16_t direction,
                              const std::uint8_t* message, const std::uint8_t* body);
    void receiveAudinateReply(const std::string& sender, std::uint16_t direction,
                              const std::uint8_t* body, std::size_t size);
    void receiveVendorPacket(const std::string& sender, const std::uint8_t* body, std::size_t size);
    void receiveUnsolicited(const std::string& sender, const HBMsgPacket& packet);
    void receiveReply(const std::string& sender, const HBMsgPacket& packet);
    void receiveBroadcast(const char* sender, const std::uint8_t* message,
                          const std::uint8_t* body);

    // Registrations (conmon_api.cpp).
    void registerControl();
    void registerStatusMonitoring();
    aud_error stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Subscriptions and the worker's wake socket (conmon_api_subscribe.cpp).
    aud_error openWakeSocket();
    void closeWakeSocket();
    // Queues the call for the worker and wakes it; false when the link has no wake socket. An
    // unsubscription finds one already queued for its channel and device, with nothing for them
    // queued after it, standing for it: it is not queued again.
    bool queueForWorker(const std::shared_ptr<PendingCall>& call);
    // Runs the call on the worker and waits for it (workerWait: subscribeTimeout of the worker's
    // run time for the worker to come to it): its result, NOTCONN without a client, TIMEDOUT, or
    // INTERRUPTED once the waits are abandoned. A call the worker never came to does not run. A
    // call of `connection` (0: the current one) is not run once the link connected again.
    aud_error runOnWorker(CallKind kind, std::uint16_t channelType, const std::string& name,
                          unsigned connection = 0);
    // Runs the queued calls in order, on the worker, as far as the library has request slots
    // to spare; the rest wait for resumeQueuedCalls.
    void runPendingCalls();
    aud_error runCall(const PendingCall& call);
    // A response ended a request: calls that wait for its slot go at the worker's next step
    // (the slot is free once the response callback has returned).
    void resumeQueuedCalls();
    // The bound of a wait for the worker (subscribeTimeout of the worker's run time, at most
    // heldWorkerLimit on the link's clock), beginning now.
    RunTimeWait workerWait() const { return workerWait(settings_.subscribeTimeout); }
    // One pause of a wait: on the worker a library step (its own steps bring what it waits
    // for), elsewhere a short sleep.
    void waitStep(const RunTimeWait& wait);
    // Waits for the flag (workerWait): SUCCESS, TIMEDOUT, INTERRUPTED once the waits are
    // abandoned, or NOTCONN once the connection it was asked on (`connection`) is lost or
    // replaced. A result the worker read before the wait's end is taken.
    aud_error waitForFlag(std::atomic<bool>& flag, unsigned connection);
    // `connection`: the connection whose subscription it ends (0: the current one); once the
    // link has connected again since, nothing is queued (that subscription went with it).
    // subscribeDeviceChannel on the connection `connection` names (NotStarted once it is gone).
    SubscribeOutcome subscribeChannelOn(const DeviceIdentity& identity, std::uint16_t channelType,
                                        unsigned connection);
    void unsubscribeChannel(std::uint16_t channelType, const std::string& name,
                            unsigned connection = 0);
    void onSubscriptionsChanged(unsigned count, const conmon_rx_entry* const* entries);

    static ConMonAPI* self(const conmon_client* client);

    // Library callbacks.
    static void handle_connection_state_changed(conmon_client* client);
    static void handle_networks_changed(conmon_client* client);
    static void handle_dante_device_name_changed(conmon_client* client);
    static void handle_subscriptions_changed(conmon_client* client, unsigned count,
                                             const conmon_rx_entry* const* entries);
    static void handle_client_event(const conmon_client_event* event);
    static void handle_connect_response(conmon_client* client, conmon_client_request_id id,
                                        aud_error result);
    static void conmon_cb_reg_control(conmon_client* client, conmon_client_request_id id,
                                      aud_error result);
    static void conmon_cb_reg_monitoring(conmon_client* client, conmon_client_request_id id,
                                         aud_error result);
    static void conmon_cb_reg_client_subscribe(conmon_client* client, conmon_client_request_id id,
                                               aud_error result);
    static void conmon_cb_reg_client_unsubscribe(conmon_client* client, conmon_client_request_id id,
                                                 aud_error result);
    static void vendor_client_handle_control_message(conmon_client* client,
                                                     const std::uint8_t* message,
                                                     const std::uint8_t* body);
    static void handle_status_message(conmon_client* client, std::uint16_t channelType,
                                      std::uint16_t direction, const std::uint8_t* message,
                                      const std::uint8_t* body);
    static void handle_vendor_broadcast_message(conmon_client* client, std::uint16_t channelType,
                                                std::uint16_t direction,
                                                const std::uint8_t* message,
                                                const std::uint8_t* body);
    static void on_wake_socket(int cause, aud_socket socket, unsigned setIndex, void* context);
    // The response callback of a control message: the reply comes on the status channel.
    static void handle_control_sent(conmon_client* client, conmon_client_request_id id,
                                    aud_error result);

    const Settings settings_;

    // The library, used on the worker only.
    dapi_handle* root_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    // A share of how far the library's loop has run: the waits' run time, read by any thread
    // (workerWait), also after the worker has deleted the loop. Replaced by each Start.
    mutable std::mutex runClockMutex_;
    RunClock runClock_;
    conmon_client_config* config_ = nullptr;
    std::atomic<conmon_client*> client_{nullptr};
    conmon_client_request_id requestId_ = nullptr;
    std::atomic<std::thread::id> workerThread_{};
    std::function<void()> networksChanged_;
    std::function<void()> serviceLostCallback_;
    std::atomic<bool> serviceLost_{false};
    std::atomic<bool> abandoned_{false};  // abandonWaits()

    // Start and registrations.
    std::atomic<bool> connectDone_{false};
    std::atomic<bool> controlRegistered_{false};
    std::atomic<bool> statusRegistered_{false};
    std::atomic<bool> controlRequested_{false};
    std::atomic<bool> statusRequested_{false};
    static constexpr std::chrono::seconds kRegistrationRetryInterval{1};
    TimePoint nextRegistrationRetry_{};  // worker only

    // The transaction.
    mutable std::mutex txMutex_;
    OutgoingMessage outgoing_;
    Awaited awaited_;
    DeviceMessageCallback responseCallback_;
    std::atomic<bool> inFlight_{false};
    std::atomic<bool> done_{true};
    std::uint64_t generation_ = 0;  // counts ended transactions

    // The quiet window after a setting change.
    std::atomic<bool> quietActive_{false};
    std::atomic<TimePoint::rep> quietDeadline_{0};

    // Subscriptions.
    std::mutex subscribeMutex_;  // one handshake at a time
    mutable std::mutex handshakeMutex_;
    std::string handshakeDevice_;  // ANSI name of the device of the handshake
    std::atomic<int> handshake_{HandshakeIdle};
    std::atomic<bool> keepAliveResult_{false};
    std::atomic<bool> statusResult_{false};

    // Library calls, run on the worker when its wake socket is readable.
    std::mutex callsMutex_;
    std::deque<std::shared_ptr<PendingCall>> calls_;
    // Counts the wake sockets opened, one per Start: names the connection (written under
    // callsMutex_).
    std::atomic<unsigned> connection_{0};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

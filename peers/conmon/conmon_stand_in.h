// A stand-in for the ConMon service of the local computer: it speaks the local ConMon IPC
// protocol on a UDP socket bound to 127.0.0.1 with a port the system chooses, serves any
// number of clients (told apart by their address), and acts for simulated Dante devices.
//
// Each device has a Dante name, an 8-byte device id, an 8-byte manufacturer id and a
// handler that answers the control messages sent to it with messages of its own (on the
// status channel unless the handler says otherwise). The stand-in itself answers the
// queries under the vendor id "Audinate": identify (99 → 98), versions (97 → 96) and
// manufacturer information (193 → 192), from the device's AudinateInfo.
//
// A client subscribing to a known device gets the status "preparing" in the SUBSCRIBE
// response and then an RX_STATUS event with the device's active status; an unknown device
// stays "unresolved". A device's message on a channel reaches each client that registered
// for that channel (messages from other devices) and subscribed to the device on it;
// control-channel messages need only the control registration; vendor-broadcast messages
// reach every connected client unasked.
//
// Faults are scripted per opcode of the datagrams it sends (responses carry their
// request's opcode, events their own): the next such datagram gets an error status, is
// not sent, is held until releaseHeld(), is sent twice, or is sent malformed (its length
// field disagrees with its size).
//
// Stepping: step() handles every waiting datagram, so a single-threaded test calls it
// between the steps of the client's event loop. For code that drives its own loop and
// waits (a worker that spins until a response arrives), start() runs the same steps on a
// thread of the stand-in until stop(); every method takes the stand-in's lock, and device
// handlers then run on that thread with the lock held (they may call the stand-in).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_networks.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/conmon/conmon_message.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/aud_time.h"
#include "peers/recent_records.h"

class ConMonStandIn {
public:
    // This computer's Dante device as the CONNECT response and the events describe it.
    struct Host {
        std::string deviceName = "standin-host";
        std::string dnsDomainName = "standin.local";
        aud_id64 deviceId{{0x00, 0x1d, 0xc1, 0x00, 0x00, 0x00, 0x00, 0x01}};
        uint16_t processId = 1;
        uint16_t serverFlags = 0;  // bit 0: requests marked 0xF000 get no response
        uint32_t values[2] = {0, 0};
        // Default: the loopback interface, up, 127.0.0.1/8.
        std::vector<conmon_network_interface> interfaces;
    };

    // The answers to the "Audinate" queries.
    struct AudinateInfo {
        uint16_t audVersion = CONMON_AUD_VERSION;
        uint32_t softwareVersion = 0x04020300;  // 4.2.768
        uint32_t softwareBuild = 12;
        uint32_t secondVersion = 0x01050002;
        uint32_t secondBuild = 3;
        std::string idText = "DANTE";
        std::string modelText = "Standin Model";
        std::string modelId = "SIMMODEL";
        std::string modelName = "Standin Device";
        uint32_t productVersion = 0x02010005;
        size_t replySize = 0;  // fault: every reply padded with zeros to this size (0: none)
    };

    // A control message as a device receives it.
    struct ControlMessage {
        std::string targetName;
        uint16_t messageType = 0;
        aud_id64 vendorId{};
        std::vector<uint8_t> body;
        aud_timeval timeout{};
        uint16_t sequence = 0;  // sequence number of the CONTROL request
    };

    // A message a device sends: on a channel, with a message type, a vendor id (the
    // device's manufacturer id when none is given) and a body.
    struct DeviceMessage {
        uint16_t channelType = CONMON_CHANNEL_TYPE_STATUS;
        uint16_t messageType = CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC;
        std::optional<aud_id64> vendorId;
        std::vector<uint8_t> body;
    };

    using DeviceHandler = std::function<std::vector<DeviceMessage>(const ControlMessage&)>;

    struct Device {
        std::string name;
        aud_id64 deviceId{};
        uint16_t processId = 1;
        aud_id64 manufacturerId{};
        DeviceHandler handler;  // none: the device answers nothing
        AudinateInfo audinate;
        uint16_t activeStatus = 0x011;  // "unicast"
        int answersLost = 0;            // the next answers lost on the way (loseAnswers)
    };

    struct Fault {
        enum class Kind { ErrorStatus, Silent, Late, Duplicate, Malformed };
        Kind kind = Kind::Silent;
        uint16_t status = CONMON_IPC_STATUS_INTERNAL_ERROR;  // for ErrorStatus
    };

    // One datagram as received.
    struct Received {
        uint16_t clientPort = 0;
        uint16_t version = 0;
        uint16_t sequence = 0;
        uint16_t opcode = 0;
        uint16_t status = 0;  // the whole status word
        std::vector<uint8_t> bytes;
    };

    // The stand-in speaks the protocol version given; below 0x1400 it refuses the 44-byte
    // CONNECT with "Invalid size", so that the client falls back to its version.
    // It listens on `port` of 127.0.0.1 (0: one the system picks; isOpen() is false when the
    // port is taken).
    explicit ConMonStandIn(uint16_t version = CONMON_IPC_VERSION, uint16_t port = 0);
    ~ConMonStandIn();
    ConMonStandIn(const ConMonStandIn&) = delete;
    ConMonStandIn& operator=(const ConMonStandIn&) = delete;

    bool isOpen() const { return socket_ >= 0; }
    uint16_t port() const { return port_; }
    int socketHandle() const { return socket_; }
    uint16_t version() const { return version_; }

    void setHost(const Host& host);
    Host host() const;
    void addDevice(const Device& device);
    // Pads a known device's answers to the "Audinate" queries to `size` bytes (0: no padding).
    void setAudinateReplySize(const std::string& name, size_t size);
    // The answers to the device's next `count` control messages are lost on the way (the
    // stand-in's own answers to the "Audinate" queries included); the device still gets them.
    void loseAnswers(const std::string& name, int count);
    // Removes the device; each client subscribed to it gets "no connection" for it.
    void removeDevice(const std::string& name);
    // A hung service: it reads and records everything and answers nothing.
    void setSilent(bool silent);
    // When the service last sent a datagram: no client can have heard from it since.
    std::chrono::steady_clock::time_point lastSentAt() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(lastSent_.load()));
    }
    // RX_MESSAGE_NAMED (with the sender's name) instead of RX_MESSAGE.
    void setNamedDelivery(bool named);
    // The domain context byte of RX_MESSAGE events (2 outside a managed domain, default).
    void setDomainContext(uint8_t context);

    // The next datagram of the opcode suffers the fault (faults of one opcode queue up).
    void scriptFault(uint16_t opcode, Fault fault);
    // Sends the datagrams held back by Late faults, in order.
    void releaseHeld();
    size_t heldCount() const;

    // Handles every waiting datagram, waiting at most waitMs for the first one; returns how
    // many it handled.
    int step(int waitMs = 0);
    // Runs step() on a thread of the stand-in until stop().
    void start();
    void stop();
    // The CPU seconds the service's thread has used (0 when it does not run), so that a
    // benchmark can leave the service out of the program's CPU time.
    double threadCpuSeconds();
    // The service stops: its thread ends, its socket closes (datagrams to it are refused) and
    // it forgets its clients. restart() binds the same port again and serves on its thread;
    // false when the port cannot be had.
    void shutDown();
    bool restart();

    // A device's own message (not an answer) to the clients that take it.
    void sendFromDevice(const std::string& name, const DeviceMessage& message);
    // Events to every connected client.
    void sendNetworks(const std::vector<conmon_network_interface>& interfaces);
    void sendDeviceNameChanged(const std::string& name);
    void sendDnsDomainName(const std::string& name);
    // An arbitrary datagram to the client that sent last.
    void sendRaw(const std::vector<uint8_t>& bytes);

    // What it received (the last RecentRecords::kKept datagrams and control messages; count
    // covers every datagram) and what it knows of its clients.
    std::vector<Received> received() const;
    size_t count(uint16_t opcode) const;
    // Waits until count(opcode) is at least `atLeast` (datagrams the stand-in's thread reads),
    // at most `timeout`; whether it got there.
    bool waitForCount(uint16_t opcode, size_t atLeast, std::chrono::milliseconds timeout) const;
    std::optional<Received> last(uint16_t opcode) const;
    size_t clientCount() const;
    bool isRegistered(uint16_t channelType, uint16_t direction) const;
    bool isSubscribed(uint16_t channelType, const std::string& deviceName) const;
    // The subscriptions the stand-in holds, over all clients and channels.
    size_t subscriptionCount() const;
    std::vector<ControlMessage> controlMessages() const;

    // An 8-byte id from up to 8 characters (zero padded).
    static aud_id64 idFromText(const std::string& text);

private:
    struct Client {
        sockaddr_in address{};
        uint16_t version = 0;
        std::string name;
        std::set<std::pair<uint16_t, uint16_t>> registrations;  // (channel type, direction)
        std::set<std::pair<uint16_t, std::string>>
            subscriptions;  // (channel type, lower-case name)
    };

    void handle(const uint8_t* data, size_t size, const sockaddr_in& from);
    void handleConnect(Client* client, const uint8_t* data, size_t size);
    void handleRegister(Client* client, const uint8_t* data, size_t size);
    void handleSubscribe(Client* client, const uint8_t* data, size_t size);
    void handleControl(Client* client, const uint8_t* data, size_t size);
    // The answers of the stand-in itself to an "Audinate" query; none for another type.
    std::optional<DeviceMessage> audinateAnswer(const Device& device,
                                                const ControlMessage& control) const;

    // A head-only response to the request with the status kind.
    void respond(const Client& client, const uint8_t* request, uint16_t status);
    void sendStatusList(const Client& client, uint16_t opcode, uint16_t sequence,
                        const std::vector<conmon_ipc_rx_status_entry>& entries);
    conmon_ipc_rx_status_entry statusEntry(uint16_t channelType, const std::string& name,
                                           const Device* device, uint16_t status) const;
    void deliver(const Device& device, const DeviceMessage& message);
    void broadcast(const std::vector<uint8_t>& datagram);
    // Sends to a client, applying the scripted fault of the datagram's opcode.
    void emit(const sockaddr_in& to, std::vector<uint8_t> datagram);
    void sendNow(const sockaddr_in& to, const std::vector<uint8_t>& datagram);
    // Sends the datagrams step() collected, in order, with as few system calls as it can.
    void flushOutbox();
    uint16_t nextSequence();

    Device* findDevice(const std::string& name);
    Client* findClient(const sockaddr_in& from);
    void noteSending();

    mutable std::recursive_mutex mutex_;
    int socket_ = -1;
    uint16_t port_ = 0;
    uint16_t version_;
    uint16_t sequence_ = 1;
    Host host_;
    std::vector<Device> devices_;
    std::vector<Client> clients_;
    std::map<uint16_t, std::deque<Fault>> faults_;
    std::vector<std::pair<sockaddr_in, std::vector<uint8_t>>> held_;
    RecentRecords<Received> received_;
    std::map<uint16_t, size_t> opcodeCounts_;      // of every datagram received
    mutable std::condition_variable_any counted_;  // a datagram was counted
    RecentRecords<ControlMessage> controls_;
    std::optional<sockaddr_in> lastSender_;
    bool named_ = false;
    bool silent_ = false;
    std::atomic<std::chrono::steady_clock::rep> lastSent_{0};
    uint8_t domainContext_ = 2;
    std::map<std::string, uint16_t> deviceSequences_;

    // While step() handles what it read, what it sends is collected and sent at its end in one
    // system call, as a service answers a request (its response, then the device's reply).
    struct Outgoing {
        sockaddr_in to;
        std::vector<uint8_t> datagram;
    };
    std::vector<Outgoing> outbox_;  // the first outboxCount_ are waiting; the rest keep capacity
    size_t outboxCount_ = 0;
    int collecting_ = 0;

    std::thread thread_;
    std::atomic<bool> running_{false};
};

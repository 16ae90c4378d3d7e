/*
 * Plays the service end of the ConMon IPC protocol on a loopback UDP socket, with scripted devices
 * behind it. step() reads waiting datagrams and hands them to handle(), which records, checks and
 * dispatches them by opcode. Protocol answers and events pass through emit(), where a scripted
 * fault may change, hold or drop them, and then sendNow(), which queues them during a step() so
 * that flushOutbox() can send them in batches. start() repeats step() on a thread, so shared state
 * is guarded by mutex_, and the private helpers rely on their caller holding it.
 */
#include "peers/conmon/conmon_stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/runtime/ddp_byte_order.h"
#include "peers/loopback_udp.h"

namespace {

constexpr size_t kBufferSize = CONMON_IPC_BUFFER_SIZE;

// Gives the key under which device names are compared, so "Mixer-A" and "mixer-a" are one device.
// The lambda takes unsigned char because std::tolower is undefined for negative values.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Both sides are in network byte order, so they compare without conversion.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

conmon_network_interface loopbackInterface() {
    conmon_network_interface interface {};
    // if_nametoindex() gives 0 when the system has no interface called "lo".
    interface.interface_index = if_nametoindex("lo");
    interface.link_state = 1;
    interface.address = htonl(INADDR_LOOPBACK);
    interface.netmask = htonl(0xFF000000);
    return interface;
}

std::vector<uint8_t> bytesOf(const uint8_t* buffer, size_t length) {
    return std::vector<uint8_t>(buffer, buffer + length);
}

}  // namespace

// The loopback interface is entered before the socket is opened, so host() has it even when
// opening fails.
ConMonStandIn::ConMonStandIn(uint16_t version, uint16_t port) : version_(version) {
    host_.interfaces.push_back(loopbackInterface());
    const LoopbackUdp endpoint = openLoopbackUdp(true, port);
    if (endpoint.socket < 0) return;
    socket_ = endpoint.socket;
    port_ = endpoint.port;
}

ConMonStandIn::~ConMonStandIn() {
    // The thread has to be joined before the socket it reads is closed, and a std::thread
    // destroyed while joinable would end the program.
    stop();
    if (socket_ >= 0) ::close(socket_);
}

aud_id64 ConMonStandIn::idFromText(const std::string& text) {
    aud_id64 id{};
    // Longer text is cut to the size of the id, and shorter text is padded with zeros: "ab" gives
    // its two characters and then zero bytes.
    std::memcpy(id.data, text.data(), std::min(text.size(), sizeof id.data));
    return id;
}

// ---- Set-up

void ConMonStandIn::setHost(const Host& host) {
    // Connected clients are not told of the new host data; they see it in the response to their
    // next CONNECT.
    std::lock_guard lock(mutex_);
    host_ = host;
}

ConMonStandIn::Host ConMonStandIn::host() const {
    std::lock_guard lock(mutex_);
    return host_;
}

// Names are not checked for duplicates. findDevice() returns the first match, so a second device
// of the same name stays hidden behind it.
void ConMonStandIn::addDevice(const Device& device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
}

// Silence stops the answers in handle(), which still records what arrives. Events and device
// messages that a test sends itself still go out.
void ConMonStandIn::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void ConMonStandIn::setAudinateReplySize(const std::string& name, size_t size) {
    std::lock_guard lock(mutex_);
    if (Device* device = findDevice(name)) device->audinate.replySize = size;
}

// The next count control messages to this device are still acknowledged, but the device's own
// answers to them are dropped. A name that matches no device is ignored.
void ConMonStandIn::loseAnswers(const std::string& name, int count) {
    std::lock_guard lock(mutex_);
    if (Device* device = findDevice(name)) device->answersLost = count;
}

// Removes all devices of that name and sends the subscribed clients a status list. Their
// subscriptions stay, so a device added later under the same name delivers to them again.
void ConMonStandIn::removeDevice(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::string key = lowerCase(name);
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                  [&](const Device& d) { return lowerCase(d.name) == key; }),
                   devices_.end());
    for (const Client& client : clients_) {
        std::vector<conmon_ipc_rx_status_entry> entries;
        for (const auto& [type, subscribed] : client.subscriptions) {
            if (subscribed == key) {
                // No device is passed, so the entry carries neither ids nor connections.
                entries.push_back(statusEntry(type, name, nullptr, 0x102));  // "no connection"
            }
        }
        if (!entries.empty())
            sendStatusList(client, CONMON_IPC_OPCODE_RX_STATUS, nextSequence(), entries);
    }
}

void ConMonStandIn::setNamedDelivery(bool named) {
    std::lock_guard lock(mutex_);
    named_ = named;
}

void ConMonStandIn::setDomainContext(uint8_t context) {
    std::lock_guard lock(mutex_);
    domainContext_ = context;
}

// Faults queue up per opcode, and an outgoing datagram with that opcode uses up one. With Silent
// and then Duplicate scripted for KEEPALIVE, the first response is lost, the second is sent twice
// and the third goes out normally.
void ConMonStandIn::scriptFault(uint16_t opcode, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[opcode].push_back(fault);
}

void ConMonStandIn::releaseHeld() {
    std::lock_guard lock(mutex_);
    // The held datagrams go straight to sendNow(): through emit() they could meet another scripted
    // fault and be held again. The clear() is there because a moved-from container has no
    // guaranteed content.
    auto held = std::move(held_);
    held_.clear();
    for (const auto& [to, datagram] : held)
        sendNow(to, datagram);
}

size_t ConMonStandIn::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

// ---- Stepping

int ConMonStandIn::step(int waitMs) {
    if (socket_ < 0) return 0;
    // The wait happens before the mutex is taken, so other threads can use the object while no
    // datagram is there.
    if (waitMs > 0) {
        pollfd entry{socket_, POLLIN, 0};
        ::poll(&entry, 1, waitMs);
    }
    std::lock_guard lock(mutex_);
    constexpr unsigned kBatch = 4;
    uint8_t buffers[kBatch][kBufferSize];
    int handled = 0;
    // While this is above zero, sendNow() queues instead of sending. It is a count and not a flag
    // so that a step() running inside another leaves the sending to the outer one.
    ++collecting_;
    for (;;) {
        // Every datagram waiting, in one system call.
        iovec data[kBatch];
        sockaddr_in from[kBatch]{};
        mmsghdr messages[kBatch]{};
        for (unsigned i = 0; i < kBatch; ++i) {
            data[i] = {buffers[i], kBufferSize};
            messages[i].msg_hdr.msg_iov = &data[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &from[i];
            // The kernel overwrites the name length with the real one, so the headers are filled
            // in again for each batch.
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
        }
        // With nothing waiting, MSG_DONTWAIT makes this return -1; the loop below then does
        // nothing and the next check ends the reading.
        const int got = ::recvmmsg(socket_, messages, kBatch, MSG_DONTWAIT, nullptr);
        for (int i = 0; i < got; ++i) {
            handle(buffers[i], messages[i].msg_len, from[i]);
            ++handled;
        }
        // A full batch may mean that more is waiting. Nine datagrams are read as 4, 4 and 1, and
        // the short batch ends the loop.
        if (got < static_cast<int>(kBatch)) break;
    }
    // The answers leave after all waiting requests were handled, still under the mutex.
    if (--collecting_ == 0) flushOutbox();
    return handled;
}

void ConMonStandIn::start() {
    // The exchange makes a second start() do nothing; assigning to thread_ while it is joinable
    // would end the program.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] {
        // The 20 ms wait limits how long an idle thread takes to notice that stop() has cleared
        // running_.
        while (running_)
            step(20);
    });
}

// Gives 0 when there is no thread or its clock cannot be read. Otherwise seconds and nanoseconds
// are joined: 1 s and 500000000 ns give 1.5.
double ConMonStandIn::threadCpuSeconds() {
    clockid_t clock{};
    timespec t{};
    if (!thread_.joinable() || pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &t) != 0) {
        return 0;
    }
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Call this without holding the mutex: the thread may need it to finish its last step(), and
// join() would wait for that forever.
void ConMonStandIn::stop() {
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}

void ConMonStandIn::shutDown() {
    // The thread is stopped first, so it is not reading from the socket when that is closed.
    stop();
    std::lock_guard lock(mutex_);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // Registrations and subscriptions go with the clients, who must connect again after restart().
    // port_, the devices and the recorded messages are kept.
    clients_.clear();
}

bool ConMonStandIn::restart() {
    {
        // The lock ends with this block, before start() launches the thread.
        std::lock_guard lock(mutex_);
        if (socket_ < 0) {
            // Asks for the earlier port again, so clients find the service at the address they
            // already know. If that fails, nothing is started.
            const LoopbackUdp endpoint = openLoopbackUdp(true, port_);
            if (endpoint.socket < 0) return false;
            socket_ = endpoint.socket;
        }
    }
    start();
    return true;
}

// ---- Requests

ConMonStandIn::Client* ConMonStandIn::findClient(const sockaddr_in& from) {
    // The result points into clients_ and is invalid once a client is added or removed.
    for (Client& client : clients_) {
        if (sameAddress(client.address, from)) return &client;
    }
    return nullptr;
}

ConMonStandIn::Device* ConMonStandIn::findDevice(const std::string& name) {
    // The result points into devices_, so it must not be kept across a change of the device list.
    std::string key = lowerCase(name);
    for (Device& device : devices_) {
        if (lowerCase(device.name) == key) return &device;
    }
    return nullptr;
}

void ConMonStandIn::handle(const uint8_t* data, size_t size, const sockaddr_in& from) {
    // Stored even for datagrams that are too short or refused; handleConnect() and sendRaw() take
    // their address from here.
    lastSender_ = from;
    // The fields below lie in the head, so a shorter datagram is neither counted nor recorded.
    // Recording comes before the silence check and the validity check, which lets tests see
    // requests that got no answer.
    if (size >= CONMON_IPC_HEAD_SIZE) {
        ++opcodeCounts_[conmon_ipc_get_opcode(data)];
        counted_.notify_all();
        received_.push(Received{ntohs(from.sin_port), conmon_ipc_get_version(data),
                                conmon_ipc_get_sequence(data), conmon_ipc_get_opcode(data),
                                conmon_ipc_get_status(data), bytesOf(data, size)});
    }
    if (silent_) return;
    uint16_t refusal = 0;
    // The sender may not be a client, so a temporary one carries its address. A refusal needs a
    // complete head, because respond() copies opcode and sequence from it.
    if (conmon_ipc_check(data, size, &refusal) != AUD_SUCCESS) {
        Client sender;
        sender.address = from;
        if (size >= CONMON_IPC_HEAD_SIZE) respond(sender, data, refusal);
        return;
    }
    if (conmon_ipc_get_status_kind(data) != CONMON_IPC_STATUS_REQUEST) return;
    uint16_t opcode = conmon_ipc_get_opcode(data);
    Client* client = findClient(from);
    // Handled before the check for an unknown sender, since CONNECT is the one request a stranger
    // may make.
    if (opcode == CONMON_IPC_OPCODE_CONNECT) {
        handleConnect(client, data, size);
        return;
    }
    if (client == nullptr) {
        Client stranger;
        stranger.address = from;
        respond(stranger, data, CONMON_IPC_STATUS_INVALID_STATE);
        return;
    }
    // Leaving out the response takes both the mark in the request and the host's flag for the
    // feature. The keepalive and registration cases honour it.
    bool wantsNoResponse = (conmon_ipc_get_status(data) & CONMON_IPC_NO_RESPONSE_MARK) != 0 &&
                           (host_.serverFlags & CONMON_IPC_SERVER_FLAG_NO_RESPONSE) != 0;
    switch (opcode) {
        case CONMON_IPC_OPCODE_DISCONNECT:
            // The pointer is turned into an index for erase(). After this client points at a
            // removed element and must not be used. A DISCONNECT gets no response.
            clients_.erase(clients_.begin() + (client - clients_.data()));
            break;
        case CONMON_IPC_OPCODE_CLEAR_REMOTE:
            // Drops the client's subscriptions and its registrations in direction 1, for channel
            // types from 1 up. Registrations in other directions stay, and no response is sent.
            client->subscriptions.clear();
            for (uint16_t type = 1; type < CONMON_CHANNEL_TYPE_COUNT; ++type) {
                client->registrations.erase({type, 1});
            }
            break;
        case CONMON_IPC_OPCODE_KEEPALIVE:
            if (!wantsNoResponse) respond(*client, data, CONMON_IPC_STATUS_RESPONSE);
            break;
        case CONMON_IPC_OPCODE_REGISTER:
        case CONMON_IPC_OPCODE_UNREGISTER:
            handleRegister(client, data, size);
            if (!wantsNoResponse) respond(*client, data, CONMON_IPC_STATUS_RESPONSE);
            break;
        case CONMON_IPC_OPCODE_SUBSCRIBE:
        case CONMON_IPC_OPCODE_UNSUBSCRIBE:
            handleSubscribe(client, data, size);
            break;
        case CONMON_IPC_OPCODE_CONTROL:
            handleControl(client, data, size);
            break;
        default:
            respond(*client, data, CONMON_IPC_STATUS_NOT_SUPPORTED);
            break;
    }
}

void ConMonStandIn::handleConnect(Client* client, const uint8_t* data, size_t size) {
    Client newcomer;
    // handle() has just stored the sender of this request there. The client pointer cannot supply
    // the address, because it is null for a first CONNECT.
    newcomer.address = *lastSender_;
    uint16_t requested = conmon_ipc_get_version(data);
    if (requested >= CONMON_IPC_VERSION_FIXED_CONNECT &&
        version_ < CONMON_IPC_VERSION_FIXED_CONNECT) {
        // An older service does not know the 44-byte form.
        respond(newcomer, data, CONMON_IPC_STATUS_INVALID_SIZE);
        return;
    }
    char name[CONMON_IPC_NAME_SIZE] = {};
    if (conmon_ipc_connect_read(data, size, name) != AUD_SUCCESS) {
        respond(newcomer, data, CONMON_IPC_STATUS_INVALID_DATA);
        return;
    }
    // A repeated CONNECT from a known address keeps its registrations and subscriptions and
    // updates only version and name.
    if (client == nullptr) {
        clients_.push_back(newcomer);
        // push_back() may move the list, so the pointer is taken afterwards.
        client = &clients_.back();
    }
    client->version = requested;
    client->name = name;

    conmon_ipc_connect_response response{};
    response.server_flags = host_.serverFlags;
    // The response starts zeroed and the copy stops one short of the field, so a name that is too
    // long is cut but still terminated.
    std::strncpy(response.device_name, host_.deviceName.c_str(), sizeof response.device_name - 1);
    std::strncpy(response.dns_domain_name, host_.dnsDomainName.c_str(),
                 sizeof response.dns_domain_name - 1);
    response.device_id = host_.deviceId;
    response.process_id = host_.processId;
    response.values[0] = host_.values[0];
    response.values[1] = host_.values[1];
    // The response has room for CONMON_MAX_NETWORKS interfaces; further ones are left out.
    size_t count = std::min<size_t>(host_.interfaces.size(), CONMON_MAX_NETWORKS);
    response.networks.interface_count = static_cast<uint16_t>(count);
    for (size_t i = 0; i < count; ++i)
        response.networks.interfaces[i] = host_.interfaces[i];
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    if (conmon_ipc_connect_response_build(buffer, sizeof buffer, version_, &response, &length) !=
        AUD_SUCCESS) {
        respond(*client, data, CONMON_IPC_STATUS_INTERNAL_ERROR);
        return;
    }
    // The sequence of the request is returned so that the client can match the response to it.
    conmon_ipc_set_sequence(buffer, conmon_ipc_get_sequence(data));
    emit(client->address, bytesOf(buffer, length));
}

void ConMonStandIn::handleRegister(Client* client, const uint8_t* data, size_t size) {
    conmon_ipc_registration registration{};
    if (conmon_ipc_register_read(data, size, &registration) != AUD_SUCCESS) return;
    // Channel type and direction together form the key, so the same type can be registered
    // separately for another direction. A request that cannot be read changes nothing.
    std::pair<uint16_t, uint16_t> key{registration.channel_type, registration.direction};
    if (registration.register_flag) {
        client->registrations.insert(key);
    } else {
        client->registrations.erase(key);
    }
}

void ConMonStandIn::handleSubscribe(Client* client, const uint8_t* data, size_t size) {
    conmon_ipc_subscription subscription{};
    if (conmon_ipc_subscribe_read(data, size, &subscription) != AUD_SUCCESS) {
        respond(*client, data, CONMON_IPC_STATUS_INVALID_DATA);
        return;
    }
    // The name is stored in lower case, as deliver() and removeDevice() look it up.
    std::pair<uint16_t, std::string> key{subscription.channel_type,
                                         lowerCase(subscription.device_name)};
    if (!subscription.subscribe) {
        client->subscriptions.erase(key);
        respond(*client, data, CONMON_IPC_STATUS_RESPONSE);
        return;
    }
    // Stored even when no such device exists, so a device added later can deliver to this client
    // without a new request.
    client->subscriptions.insert(key);
    const Device* device = findDevice(subscription.device_name);
    // Both values lie outside the range that statusEntry() counts as active, so the first status
    // reports no connection.
    uint16_t first = device != nullptr ? 0x001 : 0x010;  // "preparing" or "unresolved"
    sendStatusList(
        *client, CONMON_IPC_OPCODE_SUBSCRIBE, conmon_ipc_get_sequence(data),
        {statusEntry(subscription.channel_type, subscription.device_name, device, first)});
    // A known device follows up at once with a separate status event under its own sequence
    // number. It uses the device's own spelling of the name, whereas the response above repeats
    // the one in the request.
    if (device != nullptr) {
        sendStatusList(
            *client, CONMON_IPC_OPCODE_RX_STATUS, nextSequence(),
            {statusEntry(subscription.channel_type, device->name, device, device->activeStatus)});
    }
}

void ConMonStandIn::handleControl(Client* client, const uint8_t* data, size_t size) {
    conmon_ipc_control control{};
    if (conmon_ipc_control_read(data, size, &control) != AUD_SUCCESS) {
        respond(*client, data, CONMON_IPC_STATUS_INVALID_DATA);
        return;
    }
    ControlMessage message;
    message.targetName = control.target_name;
    message.messageType = ddp_get_u16(control.message + CONMON_MESSAGE_TYPE_OFFSET);
    std::memcpy(message.vendorId.data, conmon_message_get_vendor_id(control.message), 8);
    const uint8_t* body = conmon_message_get_body(control.message);
    // The body is copied because data lies in a receive buffer that step() uses again.
    message.body.assign(body, body + conmon_message_get_body_size(control.message));
    message.timeout = control.timeout;
    message.sequence = conmon_ipc_get_sequence(data);
    // Recorded before the target is looked up, so messages to unknown devices are listed as well.
    controls_.push(message);

    // An empty target name means the host itself.
    std::string target = message.targetName.empty() ? host_.deviceName : message.targetName;
    Device* found = findDevice(target);
    if (found == nullptr) {
        // The host's own name is accepted even without a device entry, but then nothing answers
        // beyond this response. Other unknown names get NOT_FOUND.
        bool own = lowerCase(target) == lowerCase(host_.deviceName);
        respond(*client, data, own ? CONMON_IPC_STATUS_RESPONSE : CONMON_IPC_STATUS_NOT_FOUND);
        return;
    }
    // Sent before the device's answers, so the client sees its request accepted first.
    respond(*client, data, CONMON_IPC_STATUS_RESPONSE);
    const bool lost = found->answersLost > 0;
    // Counted down on the stored device, before the copy is made; a change to the copy would be
    // lost. With a count of 2, two messages go unanswered and the third is answered.
    if (lost) --found->answersLost;
    // The handler may change the device list: work on a copy.
    Device device = *found;
    std::vector<DeviceMessage> answers;
    // The built-in answer takes precedence, and the handler is asked only when there is none.
    if (std::optional<DeviceMessage> answer = audinateAnswer(device, message)) {
        answers.push_back(*answer);
    } else if (device.handler) {
        answers = device.handler(message);
    }
    // Checked after the handler ran, so a lost answer still has the handler's effects, as when a
    // device acts but its reply goes missing.
    if (lost) return;
    for (const DeviceMessage& answer : answers)
        deliver(device, answer);
}

// ---- Sending

uint16_t ConMonStandIn::nextSequence() {
    // Returns the current number and moves on. After 65535 comes 1, because a counter that wraps
    // to 0 is raised at once.
    uint16_t sequence = sequence_++;
    if (sequence_ == 0) sequence_ = 1;
    return sequence;
}

// Sends a bare head with a status. Opcode and sequence come from the request, which must therefore
// hold a complete head.
void ConMonStandIn::respond(const Client& client, const uint8_t* request, uint16_t status) {
    uint8_t buffer[CONMON_IPC_HEAD_SIZE];
    conmon_ipc_message_start(buffer, sizeof buffer, version_, conmon_ipc_get_opcode(request),
                             status, CONMON_IPC_HEAD_SIZE);
    conmon_ipc_set_sequence(buffer, conmon_ipc_get_sequence(request));
    emit(client.address, bytesOf(buffer, sizeof buffer));
}

conmon_ipc_rx_status_entry ConMonStandIn::statusEntry(uint16_t channelType, const std::string& name,
                                                      const Device* device, uint16_t status) const {
    conmon_ipc_rx_status_entry entry{};
    entry.channel_type = channelType;
    std::strncpy(entry.device_name, name.c_str(), sizeof entry.device_name - 1);
    entry.rx_status = status;
    // Without a device the ids, flags and connection counts stay zero.
    if (device != nullptr) {
        entry.flags = CONMON_IPC_RX_ENTRY_HAS_IDS;
        entry.device_id = device->deviceId;
        entry.process_id = device->processId;
        // Status values 0x011 to 0x013 count as active: 0x012 reports one connection, 0x102 none.
        bool active = status >= 0x011 && status <= 0x013;
        entry.connections_available = active ? 1 : 0;
        entry.connections_active = active ? 1 : 0;
    }
    return entry;
}

void ConMonStandIn::sendStatusList(const Client& client, uint16_t opcode, uint16_t sequence,
                                   const std::vector<conmon_ipc_rx_status_entry>& entries) {
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    // A list that cannot be built is dropped as a whole; no shortened list is sent.
    if (conmon_ipc_rx_status_list_build(buffer, sizeof buffer, version_, opcode, 1, entries.data(),
                                        static_cast<uint16_t>(entries.size()),
                                        &length) != AUD_SUCCESS) {
        return;
    }
    conmon_ipc_set_sequence(buffer, sequence);
    emit(client.address, bytesOf(buffer, length));
}

void ConMonStandIn::deliver(const Device& device, const DeviceMessage& message) {
    uint8_t conmon[CONMON_MESSAGE_SIZE_MAX] = {};
    // A message without a vendor id of its own goes out under the device's manufacturer id.
    aud_id64 vendor = message.vendorId.value_or(device.manufacturerId);
    if (conmon_message_init(conmon, message.messageType, vendor.data, message.body.data(),
                            message.body.size()) != AUD_SUCCESS) {
        return;
    }
    // Devices number their messages separately from the IPC sequence. A new entry starts at 0, so
    // the first message carries 1. The entry outlives removeDevice(), so a device added again
    // under the same name continues the count.
    uint16_t& counter = deviceSequences_[lowerCase(device.name)];
    uint16_t sequence = ++counter;
    ddp_put_u16(conmon + CONMON_MESSAGE_SEQUENCE_OFFSET, sequence);
    ddp_put_u16(conmon + CONMON_MESSAGE_PROCESS_ID_OFFSET, device.processId);
    std::memcpy(conmon + CONMON_MESSAGE_DEVICE_ID_OFFSET, device.deviceId.data, 8);

    conmon_ipc_rx_message rx{};
    rx.channel_type = message.channelType;
    rx.direction = 1;
    rx.domain_context = domainContext_;
    std::strncpy(rx.sender_name, device.name.c_str(), sizeof rx.sender_name - 1);
    // rx refers to the local buffer, which must stay unchanged until the IPC message is built
    // below.
    rx.message = conmon;
    rx.message_length = static_cast<uint16_t>(CONMON_MESSAGE_HEAD_SIZE + message.body.size());
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    // Built once for all clients; in the loop only the sequence number changes.
    if (conmon_ipc_rx_message_build(buffer, sizeof buffer, version_, named_, &rx, &length) !=
        AUD_SUCCESS) {
        return;
    }
    std::string key = lowerCase(device.name);
    uint16_t type = message.channelType;
    for (const Client& client : clients_) {
        // Vendor broadcasts go to all connected clients. Control messages need a registration for
        // direction 1, and other types also need a subscription to this sender, so a client that
        // subscribed without registering gets nothing.
        bool takes =
            type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST ||
            (client.registrations.count({type, 1}) != 0 &&
             (type == CONMON_CHANNEL_TYPE_CONTROL || client.subscriptions.count({type, key}) != 0));
        if (!takes) continue;
        conmon_ipc_set_sequence(buffer, nextSequence());
        emit(client.address, bytesOf(buffer, length));
    }
}

// The clients receive identical bytes, sequence number included. The copies pass emit() one by
// one, so a single scripted fault affects just the first client.
void ConMonStandIn::broadcast(const std::vector<uint8_t>& datagram) {
    for (const Client& client : clients_)
        emit(client.address, datagram);
}

// Takes the datagram by value because a fault may cut, extend or keep it. It must hold a complete
// head, from which the opcode is read.
void ConMonStandIn::emit(const sockaddr_in& to, std::vector<uint8_t> datagram) {
    uint16_t opcode = conmon_ipc_get_opcode(datagram.data());
    auto it = faults_.find(opcode);
    if (it == faults_.end() || it->second.empty()) {
        sendNow(to, datagram);
        return;
    }
    // Copied before pop_front() destroys the queued fault.
    Fault fault = it->second.front();
    it->second.pop_front();
    switch (fault.kind) {
        case Fault::Kind::ErrorStatus: {
            // An error status travels as a bare head, so the body is cut off and the length field
            // set to match, low byte first.
            datagram.resize(CONMON_IPC_HEAD_SIZE);
            conmon_ipc_set_status(datagram.data(), fault.status);
            datagram[CONMON_IPC_LENGTH_OFFSET] = CONMON_IPC_HEAD_SIZE;
            datagram[CONMON_IPC_LENGTH_OFFSET + 1] = 0;
            sendNow(to, datagram);
            break;
        }
        case Fault::Kind::Silent:
            break;
        case Fault::Kind::Late:
            // Kept until releaseHeld(); datagrams sent in the meantime overtake it.
            held_.emplace_back(to, std::move(datagram));
            break;
        case Fault::Kind::Duplicate:
            sendNow(to, datagram);
            sendNow(to, datagram);
            break;
        case Fault::Kind::Malformed:
            // The length field no longer matches the size.
            datagram.push_back(0);
            sendNow(to, datagram);
            break;
    }
}

void ConMonStandIn::sendNow(const sockaddr_in& to, const std::vector<uint8_t>& datagram) {
    if (collecting_ > 0) {
        // outboxCount_ and not the size of outbox_ tells how many entries are in use. Old entries
        // stay, and assign() can reuse their memory in the next step().
        if (outboxCount_ == outbox_.size()) outbox_.emplace_back();
        Outgoing& outgoing = outbox_[outboxCount_++];
        outgoing.to = to;
        outgoing.datagram.assign(datagram.begin(), datagram.end());
        return;
    }
    // Outside a step() the datagram leaves immediately.
    noteSending();
    ::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

// Noted before the datagram leaves, so no client can have heard it before lastSentAt().
void ConMonStandIn::noteSending() {
    // The steady clock does not jump when the system time is set, so intervals measured against it
    // hold.
    lastSent_.store(std::chrono::steady_clock::now().time_since_epoch().count());
}

void ConMonStandIn::flushOutbox() {
    constexpr size_t kBatch = 8;
    // One time is noted for the whole flush, before its first datagram leaves.
    if (outboxCount_ > 0) noteSending();
    for (size_t first = 0; first < outboxCount_;) {
        // Ten queued datagrams go out as a batch of 8 and one of 2.
        const size_t count = std::min(kBatch, outboxCount_ - first);
        iovec data[kBatch];
        mmsghdr messages[kBatch]{};
        for (size_t i = 0; i < count; ++i) {
            Outgoing& outgoing = outbox_[first + i];
            data[i] = {outgoing.datagram.data(), outgoing.datagram.size()};
            messages[i].msg_hdr.msg_iov = &data[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &outgoing.to;
            messages[i].msg_hdr.msg_namelen = sizeof outgoing.to;
        }
        // sendmmsg() may stop early. If it sends 5 of 8, the next round starts at the sixth; if
        // that one is refused as the first of its batch, the result is -1 and it is skipped, so
        // the loop keeps moving forward.
        const int sent = ::sendmmsg(socket_, messages, static_cast<unsigned>(count), 0);
        // A datagram the system refuses is lost, as it would be on the network.
        first += sent > 0 ? static_cast<size_t>(sent) : 1;
    }
    // Only the count is reset; the entries are kept for reuse.
    outboxCount_ = 0;
}

// ---- Events and device messages

void ConMonStandIn::sendFromDevice(const std::string& name, const DeviceMessage& message) {
    // The message still reaches just those clients that deliver() selects by registration and
    // subscription. An unknown device name is ignored.
    std::lock_guard lock(mutex_);
    if (const Device* device = findDevice(name)) deliver(*device, message);
}

void ConMonStandIn::sendNetworks(const std::vector<conmon_network_interface>& interfaces) {
    // Sends the event without changing the host data, so a later CONNECT still reports the
    // interfaces given to setHost().
    std::lock_guard lock(mutex_);
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    if (conmon_ipc_networks_build(buffer, sizeof buffer, version_, interfaces.data(),
                                  static_cast<uint16_t>(interfaces.size()),
                                  &length) != AUD_SUCCESS) {
        return;
    }
    conmon_ipc_set_sequence(buffer, nextSequence());
    broadcast(bytesOf(buffer, length));
}

void ConMonStandIn::sendDeviceNameChanged(const std::string& name) {
    std::lock_guard lock(mutex_);
    // The host record changes too, so later CONNECT responses carry the new name and
    // handleControl() treats it as the host's own.
    host_.deviceName = name;
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    if (conmon_ipc_name_build(buffer, sizeof buffer, version_,
                              CONMON_IPC_OPCODE_DEVICE_NAME_CHANGED, name.c_str(),
                              &length) != AUD_SUCCESS) {
        return;
    }
    conmon_ipc_set_sequence(buffer, nextSequence());
    broadcast(bytesOf(buffer, length));
}

void ConMonStandIn::sendDnsDomainName(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Kept in the host record, so clients that connect later receive the same name.
    host_.dnsDomainName = name;
    uint8_t buffer[kBufferSize];
    size_t length = 0;
    if (conmon_ipc_name_build(buffer, sizeof buffer, version_, CONMON_IPC_OPCODE_DNS_DOMAIN_NAME,
                              name.c_str(), &length) != AUD_SUCCESS) {
        return;
    }
    conmon_ipc_set_sequence(buffer, nextSequence());
    broadcast(bytesOf(buffer, length));
}

void ConMonStandIn::sendRaw(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    // Goes to the sender of the latest datagram, connected or not, and passes by the scripted
    // faults, since the bytes need not hold a valid head. Before any datagram has arrived, nothing
    // is sent.
    if (lastSender_) sendNow(*lastSender_, bytes);
}

// ---- What it received

std::vector<ConMonStandIn::Received> ConMonStandIn::received() const {
    std::lock_guard lock(mutex_);
    return received_.list();
}

size_t ConMonStandIn::count(uint16_t opcode) const {
    std::lock_guard lock(mutex_);
    // Read from a separate tally, so the result does not depend on the recorded list.
    const auto found = opcodeCounts_.find(opcode);
    return found != opcodeCounts_.end() ? found->second : 0;
}

bool ConMonStandIn::waitForCount(uint16_t opcode, size_t atLeast,
                                 std::chrono::milliseconds timeout) const {
    // The mutex is released during the wait, which lets the receiving thread get on with its work.
    // The tally covers the object's whole life, so a number reached earlier returns true at once;
    // a timeout returns false.
    std::unique_lock lock(mutex_);
    return counted_.wait_for(lock, timeout, [&] {
        const auto found = opcodeCounts_.find(opcode);
        return found != opcodeCounts_.end() && found->second >= atLeast;
    });
}

std::optional<ConMonStandIn::Received> ConMonStandIn::last(uint16_t opcode) const {
    std::lock_guard lock(mutex_);
    // Searches from the newest record backwards, so the first match is the latest.
    for (auto it = received_.records().rbegin(); it != received_.records().rend(); ++it) {
        if (it->opcode == opcode) return *it;
    }
    return std::nullopt;
}

size_t ConMonStandIn::clientCount() const {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

bool ConMonStandIn::isRegistered(uint16_t channelType, uint16_t direction) const {
    std::lock_guard lock(mutex_);
    // One matching client is enough; which one it was is not told.
    return std::any_of(clients_.begin(), clients_.end(), [&](const Client& client) {
        return client.registrations.count({channelType, direction}) != 0;
    });
}

bool ConMonStandIn::isSubscribed(uint16_t channelType, const std::string& deviceName) const {
    std::lock_guard lock(mutex_);
    // Lowered like the stored keys, so the caller may spell the name in any case.
    std::pair<uint16_t, std::string> key{channelType, lowerCase(deviceName)};
    return std::any_of(clients_.begin(), clients_.end(),
                       [&](const Client& client) { return client.subscriptions.count(key) != 0; });
}

size_t ConMonStandIn::subscriptionCount() const {
    std::lock_guard lock(mutex_);
    size_t subscriptions = 0;
    // Counts per client: two clients subscribed to the same channel of one device make 2.
    for (const Client& client : clients_)
        subscriptions += client.subscriptions.size();
    return subscriptions;
}

std::vector<ConMonStandIn::ControlMessage> ConMonStandIn::controlMessages() const {
    // Returns a copy, which stays valid while the thread goes on recording.
    std::lock_guard lock(mutex_);
    return controls_.list();
}

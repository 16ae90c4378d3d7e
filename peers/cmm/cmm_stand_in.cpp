/*
 * Plays the manager's end of a dgcp2 conversation on a loopback UDP socket, driven by calls from a
 * test. serve() drains the socket into handle(), which checks a datagram, counts it by opcode and
 * either answers it or passes it to the connect or set-config handler. Responses and events start
 * in newMessage(), which puts in the stored client id, and leave through sendDatagram() for the
 * address in client_. That is why a reply to a stranger swaps client_ for a moment. There is no
 * locking, so calls must not overlap.
 */
#include "peers/cmm/cmm_stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "dante/cmm/cmm_records.h"
#include "dante/cmm/dgcp2_body.h"
#include "dante/runtime/ddp_byte_order.h"
#include "peers/loopback_udp.h"

namespace {

constexpr uint16_t kVersion = CMM_PROTOCOL_VERSION;

}  // namespace

CmmStandIn::CmmStandIn() {
    // When no socket can be opened, socket_ stays -1, which isOpen() reports, and the default info
    // and state below are not filled in.
    const LoopbackUdp endpoint = openLoopbackUdp();
    if (endpoint.socket < 0) return;
    socket_ = endpoint.socket;
    port_ = endpoint.port;
    info_.version = cmm_version{4, 2, 7};
    info_.max_networks = 2;
    state_.system_status = CMM_SYSTEM_STATUS_READY;
    std::strcpy(state_.device_name, "velmora-pc");
}

CmmStandIn::~CmmStandIn() {
    if (socket_ >= 0) ::close(socket_);
}

void CmmStandIn::setConnectReply(Reply reply, uint16_t status) {
    connectReply_ = reply;
    connectStatus_ = status;
}

void CmmStandIn::setConfigReply(Reply reply, uint16_t status) {
    configReply_ = reply;
    configStatus_ = status;
}

void CmmStandIn::setKeepaliveReply(Reply reply) {
    keepaliveReply_ = reply;
}

// The loop ends when recvfrom fails, which on a non-blocking socket means that the queue is empty.
// Datagrams that handle() drops are part of the returned number too.
int CmmStandIn::serve() {
    int handled = 0;
    // The spare byte makes an oversized datagram arrive as longer than the maximum, instead of
    // being cut to a length that could pass as valid.
    uint8_t data[DGCP2_DATAGRAM_MAX + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size =
            ::recvfrom(socket_, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) return handled;
        ++handled;
        handle(data, static_cast<size_t>(size), from);
    }
}

void CmmStandIn::handle(const uint8_t* data, size_t size, const sockaddr_in& from) {
    dgcp2_message request{};
    dgcp2_message_init(&request, 2, nullptr);
    // Checked before the copy, because request.data has a fixed size.
    if (size > sizeof request.data) return;
    std::memcpy(request.data, data, size);
    if (dgcp2_message_check_received(&request, size) != AUD_SUCCESS) return;
    // Responses and events sent to the manager are dropped here, before any counter moves.
    if (dgcp2_message_get_status(&request) != DGCP2_STATUS_REQUEST) return;
    const uint16_t opcode = dgcp2_message_get_opcode(&request);
    // Worked out before client_ is touched below. A client is known by address and port together,
    // so a second socket on the same host is a stranger.
    const bool fromClient = connected_ && from.sin_port == client_.sin_port &&
                            from.sin_addr.s_addr == client_.sin_addr.s_addr;
    if (opcode == DGCP2_OPCODE_CONNECT) {
        ++connects_;
        if (silent_) return;
        // respond() sends to client_, so the sender has to be adopted before the handler runs,
        // even when the answer will be a refusal.
        client_ = from;
        handleConnect(request);
        return;
    }
    if (opcode == DGCP2_OPCODE_KEEPALIVE) {
        ++keepalives_;
        if (silent_ || keepaliveReply_ == Reply::Silent) return;
        // A client the manager does not know hears that it is not connected.
        const sockaddr_in saved = client_;
        // respond() has no address parameter, so client_ is pointed at the sender for one reply
        // and then put back. A stranger's keepalive therefore does not displace the connected
        // client.
        client_ = from;
        // With Reply::Refuse even the connected client is told that it is not connected, although
        // connected_ stays true.
        respond(request, fromClient && keepaliveReply_ == Reply::Answer
                             ? uint16_t{DGCP2_STATUS_RESPONSE}
                             : uint16_t{DGCP2_STATUS_NOT_CONNECTED});
        client_ = saved;
        return;
    }
    if (opcode == DGCP2_OPCODE_DISCONNECT) {
        ++disconnects_;
        if (!fromClient) return;
        // The connection ends even when the manager is silent. client_ keeps its address, so the
        // response below still reaches the client that left.
        connected_ = false;
        if (!silent_) respond(request, DGCP2_STATUS_RESPONSE);
        return;
    }
    if (opcode == CMM_OPCODE_SET_CONFIG) {
        ++setConfigs_;
        if (silent_) return;
        if (!fromClient) {
            const sockaddr_in saved = client_;
            client_ = from;
            respond(request, DGCP2_STATUS_NOT_CONNECTED);
            client_ = saved;
            return;
        }
        handleSetConfig(request);
        return;
    }
    // Unknown opcodes are refused for the connected client; from a stranger they are ignored.
    if (!silent_ && fromClient) respond(request, DGCP2_STATUS_UNRECOGNISED_OPCODE);
}

void CmmStandIn::handleConnect(const dgcp2_message& request) {
    if (connectReply_ == Reply::Silent) return;
    // A scripted refusal also ends a connection that already existed.
    if (connectReply_ == Reply::Refuse) {
        connected_ = false;
        respond(request, connectStatus_);
        return;
    }
    uint16_t length = 0;
    const uint8_t* body = dgcp2_message_get_body(&request, &length);
    const dgcp2_body_view view{body, length};
    if (cmm_process_read(&view, 0, &clientProcess_) != AUD_SUCCESS) {
        respond(request, DGCP2_STATUS_INVALID_DATA);
        return;
    }
    // The id must be stored before respond(), because newMessage() copies clientId_ into the
    // response.
    clientId_.port = ddp_get_u16(request.data + DGCP2_CLIENT_PORT_OFFSET);
    std::memcpy(clientId_.id.data, request.data + DGCP2_CLIENT_ID_OFFSET, sizeof clientId_.id.data);
    connected_ = true;
    respond(request, DGCP2_STATUS_RESPONSE, &CmmStandIn::writeInfo);
}

void CmmStandIn::handleSetConfig(const dgcp2_message& request) {
    uint16_t length = 0;
    const uint8_t* body = dgcp2_message_get_body(&request, &length);
    // The body is read before the scripted reply is looked at, so lastSetConfig() shows the
    // request even when the reply is silence or a refusal. A malformed body gets INVALID_DATA
    // whatever the script says.
    if (cmmStandInReadSetConfig(body, length, &lastSetConfig_) != AUD_SUCCESS) {
        respond(request, DGCP2_STATUS_INVALID_DATA);
        return;
    }
    if (configReply_ == Reply::Silent) return;
    if (configReply_ == Reply::Refuse) {
        // The refusal describes the manager as it stands; a client must not take an error
        // response for a state.
        respond(request, configStatus_, &CmmStandIn::writeState);
        return;
    }
    // A new config only becomes pending; current_config stays as it is until applyPending(). The
    // lock below takes effect at once. Both are stored before respond(), so the response already
    // describes the new state.
    if (lastSetConfig_.flags & CMM_SET_CONFIG_FLAG_CONFIG) {
        state_.pending_config = lastSetConfig_.config;
        state_.system_status = CMM_SYSTEM_STATUS_CHANGING;
    }
    if (lastSetConfig_.flags & CMM_SET_CONFIG_FLAG_LOCK) {
        clientProcess_.locked = lastSetConfig_.lock != 0;
    }
    respond(request, DGCP2_STATUS_RESPONSE, &CmmStandIn::writeState);
}

dgcp2_message CmmStandIn::newMessage(uint16_t opcode, uint16_t status, uint16_t seqnum) const {
    dgcp2_message message{};
    dgcp2_message_init(&message, 2, &clientId_);
    dgcp2_message_write_head(&message, kVersion, opcode);
    dgcp2_message_set_status(&message, status);
    dgcp2_message_set_seqnum(&message, seqnum);
    return message;
}

// Opcode and sequence number are copied from the request so that the client can pair the two. If
// the writer fails, nothing is sent.
bool CmmStandIn::respond(const dgcp2_message& request, uint16_t status,
                         bool (CmmStandIn::*writer)(dgcp2_message*)) {
    dgcp2_message response =
        newMessage(dgcp2_message_get_opcode(&request), status, dgcp2_message_get_seqnum(&request));
    if (writer != nullptr && !(this->*writer)(&response)) return false;
    return send(response);
}

bool CmmStandIn::send(const dgcp2_message& message) {
    return sendDatagram(message.data, dgcp2_message_get_length(&message));
}

bool CmmStandIn::sendDatagram(const void* data, size_t length) {
    // Port 0 means that no client address has been stored yet.
    if (client_.sin_port == 0) return false;
    const ssize_t sent = ::sendto(socket_, data, length, 0,
                                  reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
    return sent == static_cast<ssize_t>(length);
}

bool CmmStandIn::writeInfo(dgcp2_message* message) {
    return cmmStandInWriteInfo(message, info_) == AUD_SUCCESS;
}

bool CmmStandIn::writeOptions(dgcp2_message* message) {
    return cmmStandInWriteOptions(message, options_) == AUD_SUCCESS;
}

bool CmmStandIn::writeState(dgcp2_message* message) {
    return cmmStandInWriteState(message, stateToSend()) == AUD_SUCCESS;
}

// Works on a copy: adding the client's process to state_ itself would add it once more with each
// message. When the process table is full, the client's process is left out.
cmm_state CmmStandIn::stateToSend() const {
    cmm_state state = state_;
    if (connected_ && state.process_count < CMM_PROCESSES_MAX) {
        state.processes[state.process_count++] = clientProcess_;
    }
    return state;
}

bool CmmStandIn::sendOptions() {
    if (!connected_) return false;
    // The event number is used up here, so a failed write or send leaves a gap in the sequence.
    dgcp2_message event = newMessage(CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, eventSeqnum_++);
    return writeOptions(&event) && send(event);
}

bool CmmStandIn::sendState() {
    if (!connected_) return false;
    dgcp2_message event = newMessage(CMM_OPCODE_STATE, DGCP2_STATUS_EVENT, eventSeqnum_++);
    return writeState(&event) && send(event);
}

// The state changes even without a client; the result then is false because sendState() has nobody
// to tell.
bool CmmStandIn::applyPending() {
    state_.current_config = state_.pending_config;
    state_.pending_config = cmm_interface_list{};
    state_.system_status = CMM_SYSTEM_STATUS_READY;
    return sendState();
}

bool CmmStandIn::sendEvent(uint16_t opcode, const void* body, size_t length) {
    if (!connected_) return false;
    dgcp2_message event = newMessage(opcode, DGCP2_STATUS_EVENT, eventSeqnum_++);
    // Keeps the copy below inside the message buffer.
    if (length > event.body_max) return false;
    std::memcpy(event.data + event.head_size, body, length);
    // The body is copied in past the body writers, so the length field has to be set by hand: a
    // 10-byte body gives head_size + 10.
    const auto total = static_cast<uint16_t>(event.head_size + length);
    ddp_put_u16(event.data + DGCP2_LENGTH_OFFSET, total);
    return send(event);
}

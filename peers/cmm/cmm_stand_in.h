// A stand-in for the local Dante configuration manager: it speaks dgcp2 (form 2, protocol
// version 0x1001) on a UDP socket bound to 127.0.0.1 with a port the system chooses, and
// serves one client at a time. Tests script how it answers each request (answer, refuse
// with a status, or stay silent), tell it to send options and state events, and read back
// what it received. It has no thread: serve() handles what is waiting, so a test calls it
// between the steps of its own event loop.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "dante/cmm/cmm_types.h"
#include "dante/cmm/dgcp2_message.h"

class CmmStandIn {
public:
    enum class Reply { Answer, Refuse, Silent };

    CmmStandIn();
    ~CmmStandIn();
    CmmStandIn(const CmmStandIn&) = delete;
    CmmStandIn& operator=(const CmmStandIn&) = delete;

    bool isOpen() const { return socket_ >= 0; }
    uint16_t port() const { return port_; }

    // How requests are answered. A refusal carries the status given (and, for SET_CONFIG,
    // the manager's state record all the same).
    void setConnectReply(Reply reply, uint16_t status = DGCP2_STATUS_TOO_MANY_CLIENTS);
    void setConfigReply(Reply reply, uint16_t status = DGCP2_STATUS_INVALID_DATA);
    void setKeepaliveReply(Reply reply);
    // A silent manager reads and counts everything and answers nothing.
    void setSilent(bool silent) { silent_ = silent; }

    // What the manager tells: the CONNECT response's info, the options, the state. The
    // connected client's process is added to the state's processes it sends.
    cmm_info& info() { return info_; }
    cmm_interface_list& options() { return options_; }
    cmm_state& state() { return state_; }

    // Handles every waiting datagram; returns how many it read.
    int serve();

    // Events to the connected client; false without one or when sending fails.
    bool sendOptions();
    bool sendState();
    // The pending config becomes the current one, the status "Ready"; a state event tells
    // the client.
    bool applyPending();
    // An event with an arbitrary body, and an arbitrary datagram.
    bool sendEvent(uint16_t opcode, const void* body, size_t length);
    bool sendDatagram(const void* data, size_t length);

    // What it received.
    bool clientConnected() const { return connected_; }
    const cmm_process& clientProcess() const { return clientProcess_; }
    int connects() const { return connects_; }
    int disconnects() const { return disconnects_; }
    int keepalives() const { return keepalives_; }
    int setConfigs() const { return setConfigs_; }
    const cmm_set_config_request& lastSetConfig() const { return lastSetConfig_; }

private:
    void handle(const uint8_t* data, size_t size, const sockaddr_in& from);
    void handleConnect(const dgcp2_message& request);
    void handleSetConfig(const dgcp2_message& request);
    // A response to the request with the status and, when writer is given, a body.
    bool respond(const dgcp2_message& request, uint16_t status,
                 bool (CmmStandIn::*writer)(dgcp2_message*) = nullptr);
    bool send(const dgcp2_message& message);
    dgcp2_message newMessage(uint16_t opcode, uint16_t status, uint16_t seqnum) const;
    bool writeInfo(dgcp2_message* message);
    bool writeOptions(dgcp2_message* message);
    bool writeState(dgcp2_message* message);
    cmm_state stateToSend() const;

    int socket_ = -1;
    uint16_t port_ = 0;
    Reply connectReply_ = Reply::Answer;
    uint16_t connectStatus_ = DGCP2_STATUS_TOO_MANY_CLIENTS;
    Reply configReply_ = Reply::Answer;
    uint16_t configStatus_ = DGCP2_STATUS_INVALID_DATA;
    Reply keepaliveReply_ = Reply::Answer;
    bool silent_ = false;

    cmm_info info_{};
    cmm_interface_list options_{};
    cmm_state state_{};

    bool connected_ = false;
    sockaddr_in client_{};
    dgcp2_client_id clientId_{};
    cmm_process clientProcess_{};
    uint16_t eventSeqnum_ = 0;

    int connects_ = 0;
    int disconnects_ = 0;
    int keepalives_ = 0;
    int setConfigs_ = 0;
    cmm_set_config_request lastSetConfig_{};
};

// The set-config record the manager receives, read from a request body (the manager's
// side of the record the client writes).
aud_error cmmStandInReadSetConfig(const uint8_t* body, uint16_t length,
                                  cmm_set_config_request* request);
// The options and state records the manager sends, written into a message body.
aud_error cmmStandInWriteInfo(dgcp2_message* message, const cmm_info& info);
aud_error cmmStandInWriteOptions(dgcp2_message* message, const cmm_interface_list& options);
aud_error cmmStandInWriteState(dgcp2_message* message, const cmm_state& state);

// The client's requests over the local IPC connection: builders (the client's side) and
// readers (the service's side). Builders write a request of the given protocol version
// into the caller's buffer with sequence number 0 and report its total length; they return
// INVALIDPARAMETER for missing arguments and NOMEMORY when the buffer is too small.
// Readers return INVALIDDATA for a datagram that fails the checks or is not that request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_time.h"

// KEEPALIVE, DISCONNECT or CLEAR_REMOTE: the head alone (10 bytes).
aud_error conmon_ipc_head_only_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                     uint16_t opcode, size_t* length);

// CONNECT. Below version 0x1400 the terminated client name; from 0x1400 a 32-byte name
// field and a keepalive value of 0 (44 bytes). The name is cut to 31 characters.
aud_error conmon_ipc_connect_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                   const char* client_name, size_t* length);
// The client name of a CONNECT request.
aud_error conmon_ipc_connect_read(const uint8_t* datagram, size_t size,
                                  char client_name[CONMON_IPC_NAME_SIZE]);

// REGISTER or UNREGISTER: channel type, direction (0 this computer's own device, 1 other
// devices) and, from version 0x1100, a local UDP port.
struct conmon_ipc_registration {
    bool register_flag;
    uint16_t channel_type;
    uint16_t direction;
    uint16_t port;  // 0 below version 0x1100
};
aud_error conmon_ipc_register_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                    const conmon_ipc_registration* registration, size_t* length);
aud_error conmon_ipc_register_read(const uint8_t* datagram, size_t size,
                                   conmon_ipc_registration* registration);

// SUBSCRIBE or UNSUBSCRIBE: channel type, from version 0x1100 a local UDP port, and the
// device name (cut to 31 characters).
struct conmon_ipc_subscription {
    bool subscribe;
    uint16_t channel_type;
    uint16_t port;  // 0 below version 0x1100
    char device_name[CONMON_IPC_NAME_SIZE];
};
aud_error conmon_ipc_subscribe_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                     bool subscribe, uint16_t channel_type, uint16_t port,
                                     const char* device_name, size_t* length);
aud_error conmon_ipc_subscribe_read(const uint8_t* datagram, size_t size,
                                    conmon_ipc_subscription* subscription);

// CONTROL in the long form: the delivery timeout (zero when null), the target device name
// (empty when null; cut to 31 characters) and a ConMon message of the given type, vendor
// id and body (sequence number and source zero). INVALIDPARAMETER also for a body above
// 1448 bytes.
aud_error conmon_ipc_control_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                   const aud_timeval* timeout, const char* target_name,
                                   uint16_t message_type, const void* vendor_id, const void* body,
                                   size_t body_length, size_t* length);

// A CONTROL request as read: the form (0 long, else the channel type of the short form),
// the timeout and target name of the long form, and the embedded ConMon message.
struct conmon_ipc_control {
    uint16_t form;
    aud_timeval timeout;
    char target_name[CONMON_IPC_NAME_SIZE];
    const uint8_t* message;
    uint16_t message_length;  // the embedded message's own length field
};
aud_error conmon_ipc_control_read(const uint8_t* datagram, size_t size,
                                  conmon_ipc_control* control);

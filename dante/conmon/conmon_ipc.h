// The local IPC protocol between the ConMon client and the ConMon service on the same
// computer: the 10-byte message head, protocol versions, opcodes and statuses. Every field
// of the head and of the IPC bodies is in host byte order (both ends run on one computer);
// ConMon messages embedded in IPC bodies keep their own big-endian layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

inline constexpr uint16_t CONMON_IPC_HEAD_SIZE = 10;
// Size of the client's transmit and receive buffers; no datagram is larger.
inline constexpr uint16_t CONMON_IPC_BUFFER_SIZE = 6940;

// Offsets inside the head.
inline constexpr size_t CONMON_IPC_VERSION_OFFSET = 0;
inline constexpr size_t CONMON_IPC_LENGTH_OFFSET = 2;
inline constexpr size_t CONMON_IPC_SEQUENCE_OFFSET = 4;
inline constexpr size_t CONMON_IPC_OPCODE_OFFSET = 6;
inline constexpr size_t CONMON_IPC_STATUS_OFFSET = 8;

// Protocol versions: the client's own, the valid range and the thresholds at which
// layouts change.
inline constexpr uint16_t CONMON_IPC_VERSION = 0x1503;
inline constexpr uint16_t CONMON_IPC_VERSION_MIN = 0x1000;
inline constexpr uint16_t CONMON_IPC_VERSION_MAX = 0x1FFF;
inline constexpr uint16_t CONMON_IPC_VERSION_PORTS = 0x1100;  // local ports, 72-byte rx entries
inline constexpr uint16_t CONMON_IPC_VERSION_SERVER_INFO = 0x1200;  // connect response and networks
inline constexpr uint16_t CONMON_IPC_VERSION_CONNECTIONS = 0x1300;  // rx connection counts
inline constexpr uint16_t CONMON_IPC_VERSION_FIXED_CONNECT = 0x1400;  // 44-byte CONNECT

enum conmon_ipc_opcode : uint16_t {
    CONMON_IPC_OPCODE_KEEPALIVE = 0x000,
    CONMON_IPC_OPCODE_CONNECT = 0x100,
    CONMON_IPC_OPCODE_DISCONNECT = 0x101,
    CONMON_IPC_OPCODE_DEVICE_NAME = 0x200,
    CONMON_IPC_OPCODE_210 = 0x210,
    CONMON_IPC_OPCODE_REGISTER = 0x300,
    CONMON_IPC_OPCODE_UNREGISTER = 0x301,
    CONMON_IPC_OPCODE_SUBSCRIBE = 0x310,
    CONMON_IPC_OPCODE_UNSUBSCRIBE = 0x311,
    CONMON_IPC_OPCODE_320 = 0x320,
    CONMON_IPC_OPCODE_321 = 0x321,
    CONMON_IPC_OPCODE_CLEAR_REMOTE = 0x330,
    CONMON_IPC_OPCODE_CONTROL = 0x400,
    CONMON_IPC_OPCODE_401 = 0x401,
    CONMON_IPC_OPCODE_NETWORKS = 0x500,
    CONMON_IPC_OPCODE_DEVICE_NAME_CHANGED = 0x501,
    CONMON_IPC_OPCODE_DNS_DOMAIN_NAME = 0x502,
    CONMON_IPC_OPCODE_RX_MESSAGE = 0x510,
    CONMON_IPC_OPCODE_RX_MESSAGE_NAMED = 0x511,
    CONMON_IPC_OPCODE_520 = 0x520,
    CONMON_IPC_OPCODE_RX_STATUS = 0x521,
};

// The kind in the low 12 bits of the status word.
enum conmon_ipc_status : uint16_t {
    CONMON_IPC_STATUS_REQUEST = 0,
    CONMON_IPC_STATUS_RESPONSE = 1,
    CONMON_IPC_STATUS_EVENT = 2,
    CONMON_IPC_STATUS_INVALID_VERSION = 3,
    CONMON_IPC_STATUS_INVALID_SIZE = 4,
    CONMON_IPC_STATUS_INVALID_OPCODE = 5,
    CONMON_IPC_STATUS_INVALID_STATUS = 6,
    CONMON_IPC_STATUS_INVALID_DATA = 7,
    CONMON_IPC_STATUS_INTERNAL_ERROR = 8,
    CONMON_IPC_STATUS_NOT_SUPPORTED = 9,
    CONMON_IPC_STATUS_TIMEOUT = 10,
    CONMON_IPC_STATUS_INVALID_STATE = 11,
    CONMON_IPC_STATUS_NO_BUFFERS = 12,
    CONMON_IPC_STATUS_NOT_FOUND = 13,
};
inline constexpr uint16_t CONMON_IPC_STATUS_KIND_MASK = 0x0FFF;
// Mark on a request whose sender wants no response.
inline constexpr uint16_t CONMON_IPC_NO_RESPONSE_MARK = 0xF000;

// Text of a status kind ("Request", "Invalid size", ...); null for any other value.
const char* conmon_ipc_status_to_string(uint16_t kind);
// The error a request ends with for a status kind; SYSTEM for values without a row.
aud_error conmon_ipc_status_to_error(uint16_t kind);

// Starts a message of the given total length in a buffer: zeroes it and writes the head
// {version, length, sequence 0, opcode, status}. INVALIDPARAMETER for a null buffer or a
// length below the head; NOMEMORY when the length exceeds the capacity or 65535.
aud_error conmon_ipc_message_start(uint8_t* buffer, size_t capacity, uint16_t version,
                                   uint16_t opcode, uint16_t status, size_t length);

// Head fields of a message of at least 10 bytes.
uint16_t conmon_ipc_get_version(const uint8_t* message);
uint16_t conmon_ipc_get_length(const uint8_t* message);
uint16_t conmon_ipc_get_sequence(const uint8_t* message);
uint16_t conmon_ipc_get_opcode(const uint8_t* message);
uint16_t conmon_ipc_get_status(const uint8_t* message);
// The kind: the low 12 bits of the status word.
uint16_t conmon_ipc_get_status_kind(const uint8_t* message);

void conmon_ipc_set_sequence(uint8_t* message, uint16_t sequence);
void conmon_ipc_set_status(uint8_t* message, uint16_t status);
// Marks a request as wanting no response.
void conmon_ipc_set_no_response(uint8_t* message);

// Name fields: 32 bytes holding at most 31 characters and a terminating zero; the DNS
// domain name field holds 256.
inline constexpr size_t CONMON_IPC_NAME_SIZE = 32;
inline constexpr size_t CONMON_IPC_DNS_DOMAIN_NAME_SIZE = 256;

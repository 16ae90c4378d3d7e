// The configuration manager's records in the dgcp2 body encoding. Each record is an array;
// its elements hold values or the offsets of the items named:
//  - process record: [0] name (text), [1] process id (32-bit value), [2] 1 when locked;
//  - info record: [0] major, [1] minor, [2] build, [3] maximum number of Dante networks;
//  - interface list: the offsets of its entries; an entry is [0] name (wide text),
//    [1] MAC (6-byte block);
//  - config: [0] an interface list of at most 2 entries;
//  - options record: [0] an interface list of at most 16 entries;
//  - state record: [0] system status, [1] device name (text), [2] current config,
//    [3] pending config, [4] the offsets of process records (at most 16);
//  - set-config record: [0] flags, [1] the config (flag 0x1), [2] the lock value (flag 0x2).
// An offset of 0 (the root array itself) stands for an absent item. Reading, a record
// whose root array is too short gives NODATA, any item that lies outside the received body
// INVALIDDATA; lists longer than their maximum keep their first entries, and missing
// elements of an entry leave them empty.
#pragma once

#include <cstdint>

#include "dante/cmm/cmm_types.h"
#include "dante/cmm/dgcp2_body.h"
#include "dante/cmm/dgcp2_message.h"

// Opcodes of the configuration manager (protocol version 0x1001).
inline constexpr uint16_t CMM_PROTOCOL_VERSION = 0x1001;
enum : uint16_t {
    CMM_OPCODE_OPTIONS = 0x100,     // server event: options record
    CMM_OPCODE_STATE = 0x101,       // server event: state record
    CMM_OPCODE_SET_CONFIG = 0x110,  // request: set-config record; response: state record
};

// Root array sizes.
inline constexpr uint16_t CMM_PROCESS_RECORD_SIZE = 3;
inline constexpr uint16_t CMM_INFO_RECORD_SIZE = 4;
inline constexpr uint16_t CMM_OPTIONS_RECORD_SIZE = 1;
inline constexpr uint16_t CMM_STATE_RECORD_SIZE = 5;
inline constexpr uint16_t CMM_SET_CONFIG_RECORD_SIZE = 3;

// ---- Writing: each appends its items to the message body and gives the offset of its
// array (optional); the first item written is the root at offset 0. MSGSIZE when the
// items do not fit.
aud_error cmm_process_write(dgcp2_message* message, const cmm_process* process, uint16_t* offset);
// At most max entries of the list.
aud_error cmm_interface_list_write(dgcp2_message* message, const cmm_interface_list* list,
                                   uint16_t max, uint16_t* offset);
aud_error cmm_config_write(dgcp2_message* message, const cmm_interface_list* config,
                           uint16_t* offset);
// Also prints "writing lock value <0 or 1>" to standard error when the lock flag is set.
aud_error cmm_set_config_request_write(dgcp2_message* message,
                                       const cmm_set_config_request* request);

// ---- Reading from a received body. The record is cleared first.
aud_error cmm_process_read(const dgcp2_body_view* body, uint16_t offset, cmm_process* process);
aud_error cmm_interface_list_read(const dgcp2_body_view* body, uint16_t offset, uint16_t max,
                                  cmm_interface_list* list);
aud_error cmm_config_read(const dgcp2_body_view* body, uint16_t offset, cmm_interface_list* config);
aud_error cmm_info_read(const dgcp2_body_view* body, cmm_info* info);
aud_error cmm_options_read(const dgcp2_body_view* body, cmm_interface_list* options);
aud_error cmm_state_read(const dgcp2_body_view* body, cmm_state* state);

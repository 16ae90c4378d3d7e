// The checks applied to every datagram received over the local IPC connection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

// Checks a received datagram of `size` bytes: its head, its version, its length and the
// layout its opcode and status kind ask for. SUCCESS when it passes; otherwise INVALIDDATA
// with the status kind of the first failed check in *refusal (when given): 3 invalid
// version, 4 invalid size, 6 invalid status, 7 invalid data, 9 not supported.
// A ConMon message embedded in a datagram must be at least a ConMon head long and lie
// wholly inside the datagram; interface entries must lie inside it too.
aud_error conmon_ipc_check(const uint8_t* datagram, size_t size, uint16_t* refusal);

// conmon_ipc_check, then SUCCESS only when the datagram has the given opcode and status
// kind; INVALIDDATA otherwise.
aud_error conmon_ipc_check_kind(const uint8_t* datagram, size_t size, uint16_t opcode,
                                uint16_t kind);

// The same for a message that comes in two opcodes (REGISTER and UNREGISTER, ...): SUCCESS
// when the datagram has either opcode and the status kind; *is_first (when given) tells
// whether it has the first.
aud_error conmon_ipc_check_either_kind(const uint8_t* datagram, size_t size, uint16_t first_opcode,
                                       uint16_t second_opcode, uint16_t kind, bool* is_first);

// Folding of operating-system error numbers into aud_error codes.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_error.h"

// One pair of a system-error map. A map is an ordered list of pairs ended by a pair whose
// error is AUD_ERROR_COUNT or more; the first pair that matches a number wins.
struct aud_system_error_pair {
    uint16_t error;
    uint32_t system_code;
};

// The map keyed on the Windows error and Windows Sockets error numbers that the runtime's
// callers and data were written for.
extern const aud_system_error_pair aud_system_error_map[];

// The map keyed on the errno values that the POSIX calls of this platform report.
extern const aud_system_error_pair aud_errno_error_map[];

// Walks aud_system_error_map. A pair matches when its number is at most 0xFFFF and equals
// the low 16 bits of the given number, or is above 0xFFFF and equals the whole number.
// SYSTEM when no pair matches.
aud_error aud_error_from_system(uint32_t system_code);

// Walks aud_errno_error_map; SYSTEM when no pair matches.
aud_error aud_error_from_errno(int errno_value);

// The code for a failed system call that reported errno_value. When the number has no
// code of its own (SYSTEM), it is remembered for the calling thread, so that
// aud_error_to_string can name it later.
aud_error aud_error_from_system_call(int errno_value);

// The number remembered by the calling thread's last SYSTEM result; 0 when none.
int aud_last_system_error_code();

// The calling thread's current system error number (errno).
int aud_get_last_error();

// The operating system's message text for an error number, held in a buffer of the
// calling thread that the next call on the same thread overwrites. Empty for 0.
const char* aud_system_error_text(int system_code);

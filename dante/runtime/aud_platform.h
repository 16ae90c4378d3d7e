// Start-up and shutdown of the platform layer, done for the first and last library user.
#pragma once

#include "dante/runtime/aud_error.h"

// Starts the socket layer: checks, on every call, that an IPv4 UDP socket with
// received-packet information can be made (opens and closes one), and marks the
// receive-message call as available; the failure of the system call is returned. (The Windows event
// source and power-notification window class have no counterpart here.)
aud_error aud_platform_init();

// Nothing to release on this platform; SUCCESS.
aud_error aud_platform_deinit();

// True once aud_platform_init has succeeded (it stays true after deinit).
bool aud_platform_recvmsg_available();

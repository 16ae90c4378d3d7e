#pragma once

// Trace helpers of the ConMon link: the names of library codes and of subscription states.

#include <cstdint>

#include "dante/runtime/aud_error.h"

// The library's name of a code ("SUCCESS", "TIMEDOUT" ...); "?" for a code without a name.
const char* errorName(aud_error code);

// The trace name of a subscription status: "none", "preparing", "resolved", "unresolved",
// "unicast", "multicast", "comms error", "no connection", "invalid reply", "tx no channel";
// "unknown" for any other value.
const char* rxStatusName(std::uint16_t status);

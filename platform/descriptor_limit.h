// The descriptors the process may open: its soft RLIMIT_NOFILE, which a desktop session often
// sets to 1,024 under a hard limit far above it. Each connection kept open to a device is one
// descriptor, so the program raises the soft limit at its start. Nothing in the program waits with
// select(), whose sets end at descriptor 1,023: the Dante runtime's step, libcurl, the mDNS
// querier and Qt all wait with poll().
#pragma once

#include <cstddef>

// The soft limit now; SIZE_MAX when there is none.
std::size_t openDescriptorLimit();

// Raises the soft limit to `wanted`, or to the hard limit when that is lower; never lowers it.
// The soft limit afterwards.
std::size_t raiseOpenDescriptorLimit(std::size_t wanted);

#pragma once

// A loopback address of this process's own, in 127.228.0.0 to 127.255.255.255 (above the ranges
// the take-over tables derive), by its process id: a test whose units give up a port and take it
// again, or another unit takes it, never meets a copy of itself running beside it there.

#include <unistd.h>

#include <string>

inline std::string ownLoopbackAddress(unsigned which) {
    const auto pid = static_cast<unsigned>(::getpid());
    return "127." + std::to_string(228 + which % 4 + 4 * ((pid >> 16) % 7)) + "." +
           std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff);
}

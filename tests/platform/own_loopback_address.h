#pragma once

// A loopback address of this process's own, in 127.228.0.0 to 127.255.255.255 (above the ranges
// the take-over tables derive), 8 of them by its process id: a test whose units give up a port
// and take it again, or another unit takes it, never meets a copy of itself running beside it
// there.

#include <unistd.h>

#include <cstdint>
#include <string>

inline std::string ownLoopbackAddress(unsigned which) {
    constexpr std::uint32_t kBlocks = (28u << 16) / 8;
    const std::uint32_t at = (228u << 16) +
                             (static_cast<std::uint32_t>(::getpid()) % kBlocks) * 8 + which % 8;
    return "127." + std::to_string(at >> 16) + "." + std::to_string((at >> 8) & 0xff) + "." +
           std::to_string(at & 0xff);
}

/*
 * Probes at start-up whether IPv4 UDP sockets can report packet information, and remembers success
 * in a process-wide flag that no function here clears.
 */
#include "dante/runtime/aud_platform.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "dante/runtime/aud_system_error.h"

namespace {

std::atomic<bool> g_recvmsg_available{false};

}  // namespace

aud_error aud_platform_init() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (probe < 0) return aud_error_from_system_call(errno);
    const int on = 1;
    const bool ok = setsockopt(probe, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0;
    // Saved before close, which may overwrite errno; the value matters only if setsockopt failed.
    const int error = errno;
    close(probe);
    if (!ok) return aud_error_from_system_call(error);
    g_recvmsg_available.store(true);
    return AUD_SUCCESS;
}

aud_error aud_platform_deinit() {
    return AUD_SUCCESS;
}

bool aud_platform_recvmsg_available() {
    return g_recvmsg_available.load();
}

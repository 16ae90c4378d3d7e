/*
 * Wraps the system's UDP socket calls: opening, connecting, binding, options, multicast
 * membership, sending, receiving and waiting. Arguments are checked first, then the system call is
 * made and its errno is turned into a runtime code. A socket is opened into a variable holding the
 * invalid handle, set up through the option calls, used, and closed, which puts the invalid handle
 * back. Receiving comes in three forms: one datagram with an optional sender, a batch taken
 * without waiting, and one datagram with its destination and arrival interface. The last of these
 * gets its extra items only if packet information was switched on for the socket beforehand.
 */
#include "dante/runtime/aud_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/aud_system_error.h"

namespace {

constexpr size_t kControlAreaSize = 1024;

// The code of a failed call on a UDP socket. A connected UDP socket reports the peer's
// port-unreachable answer as ECONNREFUSED; the runtime's callers know that condition as
// the connection reset of their original platform, so it is reported as CONNRESET.
aud_error udp_failure(int error) {
    // Only the send and receive paths use this mapping; a refusal reported by connect or bind goes
    // through the general errno conversion.
    return error == ECONNREFUSED ? AUD_ERR_CONNRESET : aud_error_from_system_call(error);
}

aud_error set_option(aud_socket socket, int level, int name, int value) {
    if (socket == AUD_SOCKET_INVALID) return AUD_ERR_INVALIDPARAMETER;
    if (setsockopt(socket, level, name, &value, sizeof value) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

aud_error change_membership(aud_socket socket, uint32_t group, const aud_interface* interface,
                            int option) {
    // The group is checked in network order, so a host-order value would usually be refused here,
    // or worse, name a different group.
    if (socket == AUD_SOCKET_INVALID || !aud_ipv4_is_multicast(group)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    ip_mreqn request{};
    request.imr_multiaddr.s_addr = group;
    // Index 0 leaves the choice of interface to the kernel. The local address field of the request
    // stays zero, so only the index selects an interface.
    request.imr_ifindex = interface != nullptr ? static_cast<int>(interface->index) : 0;
    if (setsockopt(socket, IPPROTO_IP, option, &request, sizeof request) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

socklen_t address_length(const aud_sockaddr* address) {
    // Limits the length handed to the kernel to the storage that really exists: a len of 16 passes
    // as 16, while a larger one such as 28 is also cut to 16.
    return address->len < sizeof address->sin ? address->len : sizeof address->sin;
}

}  // namespace

aud_error aud_socket_open_udp(aud_socket* socket, int family) {
    // Refusing a variable that already holds a handle prevents an open descriptor from being
    // overwritten and lost. Callers must therefore set it to AUD_SOCKET_INVALID before the first
    // open.
    if (socket == nullptr || *socket != AUD_SOCKET_INVALID) return AUD_ERR_INVALIDPARAMETER;
    // The global scope is needed because the parameter hides the system function's name.
    // SOCK_CLOEXEC sets close-on-exec atomically, so a program started by another thread at this
    // moment cannot inherit the descriptor.
    const int handle = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle < 0) return aud_error_from_system_call(errno);
    *socket = handle;
    return AUD_SUCCESS;
}

aud_error aud_socket_open_connected(aud_socket* socket, const aud_sockaddr* address) {
    if (socket == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_error error = aud_socket_open_udp(socket, address->sa.sa_family);
    if (error != AUD_SUCCESS) return error;
    error = aud_socket_connect(*socket, address);
    // The open above succeeds only if *socket was invalid, so this closes the socket made here and
    // not one the caller already had. The connect error is what gets returned; the result of the
    // close is dropped.
    if (error != AUD_SUCCESS) aud_socket_close(socket);
    return error;
}

aud_error aud_socket_connect(aud_socket socket, const aud_sockaddr* address) {
    if (socket == AUD_SOCKET_INVALID || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (connect(socket, &address->sa, address_length(address)) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

aud_error aud_socket_bind(aud_socket socket, const aud_sockaddr* address) {
    if (socket == AUD_SOCKET_INVALID || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (bind(socket, &address->sa, address_length(address)) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

aud_error aud_socket_close(aud_socket* socket) {
    if (socket == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (*socket == AUD_SOCKET_INVALID) return AUD_SUCCESS;
    const int result = close(*socket);
    // Saved at once, before any later call can change it. It has meaning only when result is not
    // 0, which is why the return below tests result first.
    const int error = errno;
    *socket = AUD_SOCKET_INVALID;
    // The descriptor is released even when close reports an error (EINTR, EIO).
    return result == 0 || error == EINTR ? AUD_SUCCESS : aud_error_from_system_call(error);
}

bool aud_socket_is_valid(aud_socket socket) {
    return socket != AUD_SOCKET_INVALID;
}

aud_error aud_socket_set_blocking(aud_socket socket, int blocking) {
    if (socket == AUD_SOCKET_INVALID) return AUD_ERR_INVALIDPARAMETER;
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0) return aud_error_from_system_call(errno);
    // Changes only the O_NONBLOCK bit and keeps the other status flags. When the socket is already
    // in the wanted mode, the second fcntl is skipped.
    const int wanted = blocking != 0 ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (wanted != flags && fcntl(socket, F_SETFL, wanted) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

aud_error aud_socket_set_reuse_address(aud_socket socket, int enable) {
    // Only the value 1 switches the option on; any other value, even another non-zero one,
    // switches it off. The other on/off options below follow the same rule, whereas
    // aud_socket_set_blocking takes every non-zero value as blocking.
    return set_option(socket, SOL_SOCKET, SO_REUSEADDR, enable == 1 ? 1 : 0);
}

aud_error aud_socket_set_reuse_port(aud_socket socket, int enable) {
    return set_option(socket, SOL_SOCKET, SO_REUSEPORT, enable == 1 ? 1 : 0);
}

aud_error aud_socket_set_pktinfo(aud_socket socket, int enable) {
    return set_option(socket, IPPROTO_IP, IP_PKTINFO, enable == 1 ? 1 : 0);
}

aud_error aud_socket_set_multicast_loopback(aud_socket socket, int enable) {
    return set_option(socket, IPPROTO_IP, IP_MULTICAST_LOOP, enable == 1 ? 1 : 0);
}

aud_error aud_socket_set_multicast_interface(aud_socket socket, const aud_interface* interface) {
    if (socket == AUD_SOCKET_INVALID) return AUD_ERR_INVALIDPARAMETER;
    ip_mreqn request{};
    // Group and local address stay zero, since for IP_MULTICAST_IF the index alone picks the
    // interface. Index 0 goes back to the system's default choice.
    request.imr_ifindex = interface != nullptr ? static_cast<int>(interface->index) : 0;
    if (setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request) != 0) {
        return aud_error_from_system_call(errno);
    }
    return AUD_SUCCESS;
}

aud_error aud_socket_join_multicast(aud_socket socket, uint32_t group,
                                    const aud_interface* interface) {
    return change_membership(socket, group, interface, IP_ADD_MEMBERSHIP);
}

aud_error aud_socket_leave_multicast(aud_socket socket, uint32_t group,
                                     const aud_interface* interface) {
    return change_membership(socket, group, interface, IP_DROP_MEMBERSHIP);
}

aud_error aud_socket_get_local_address(aud_socket socket, aud_sockaddr* address) {
    if (socket == AUD_SOCKET_INVALID || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Filled in a local copy first, so *address stays unchanged when getsockname fails.
    aud_sockaddr local{};
    socklen_t length = sizeof local.sin;
    if (getsockname(socket, &local.sa, &length) != 0) return aud_error_from_system_call(errno);
    local.len = static_cast<uint8_t>(length);
    *address = local;
    return AUD_SUCCESS;
}

aud_error aud_socket_send(aud_socket socket, const void* data, size_t* length) {
    // A null data pointer is accepted with length 0, because an empty datagram is valid in UDP.
    // The same rule holds in aud_socket_sendto.
    if (socket == AUD_SOCKET_INVALID || length == nullptr || (data == nullptr && *length > 0)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // MSG_NOSIGNAL makes a broken connection come back as an error code instead of raising
    // SIGPIPE.
    const ssize_t sent = ::send(socket, data, *length, MSG_NOSIGNAL);
    if (sent < 0) return udp_failure(errno);
    *length = static_cast<size_t>(sent);
    return AUD_SUCCESS;
}

aud_error aud_socket_sendto(aud_socket socket, const void* data, size_t* length,
                            const aud_sockaddr* address) {
    if (socket == AUD_SOCKET_INVALID || length == nullptr || address == nullptr ||
        (data == nullptr && *length > 0)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const ssize_t sent =
        ::sendto(socket, data, *length, MSG_NOSIGNAL, &address->sa, address_length(address));
    if (sent < 0) return udp_failure(errno);
    *length = static_cast<size_t>(sent);
    return AUD_SUCCESS;
}

aud_error aud_socket_recv(aud_socket socket, void* buffer, size_t* size) {
    return aud_socket_recvfrom(socket, buffer, size, nullptr);
}

aud_error aud_socket_recvfrom(aud_socket socket, void* buffer, size_t* size, aud_sockaddr* source) {
    if (socket == AUD_SOCKET_INVALID || size == nullptr || (buffer == nullptr && *size > 0)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    aud_sockaddr from{};
    socklen_t from_length = sizeof from.sin;
    // MSG_TRUNC makes the call return the datagram's full length.
    const ssize_t received =
        ::recvfrom(socket, buffer, *size, MSG_TRUNC, source != nullptr ? &from.sa : nullptr,
                   source != nullptr ? &from_length : nullptr);
    if (received < 0) return udp_failure(errno);
    if (source != nullptr) {
        // The sender is stored before the size check below, so the caller learns it even when the
        // result is MSGSIZE.
        from.len = static_cast<uint8_t>(from_length);
        *source = from;
    }
    // A 150-byte datagram read into a 100-byte buffer makes received 150, which gives MSGSIZE and
    // leaves *size at 100. A datagram of exactly 100 bytes passes.
    if (static_cast<size_t>(received) > *size) return AUD_ERR_MSGSIZE;
    *size = static_cast<size_t>(received);
    return AUD_SUCCESS;
}

aud_error aud_socket_recv_many(aud_socket socket, aud_recv_slot* slots, unsigned count,
                               unsigned* received) {
    // Set before the checks, so a caller that looks at the count after an error finds 0 and not an
    // old value.
    if (received != nullptr) *received = 0;
    if (socket == AUD_SOCKET_INVALID || slots == nullptr || count == 0 || received == nullptr ||
        count > AUD_SOCKET_RECV_MANY_MAX) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    iovec data[AUD_SOCKET_RECV_MANY_MAX];
    // The zeroed headers ask for neither sender address nor control data; only the buffers are
    // attached below. Both arrays have a fixed size, which is why count is limited above.
    mmsghdr messages[AUD_SOCKET_RECV_MANY_MAX]{};
    for (unsigned i = 0; i < count; ++i) {
        data[i] = {slots[i].buffer, slots[i].size};
        messages[i].msg_hdr.msg_iov = &data[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // MSG_DONTWAIT applies to this call only, so even a blocking socket returns at once with
    // whatever is queued.
    const int got = ::recvmmsg(socket, messages, count, MSG_DONTWAIT, nullptr);
    if (got < 0) return udp_failure(errno);
    for (int i = 0; i < got; ++i) {
        const bool truncated = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        slots[i].result = truncated ? AUD_ERR_MSGSIZE : AUD_SUCCESS;
        // A truncated slot keeps its buffer size in size, so result must be read before size is
        // taken as a byte count. Slots from index got onward are not touched.
        if (!truncated) slots[i].size = messages[i].msg_len;
    }
    *received = static_cast<unsigned>(got);
    return AUD_SUCCESS;
}

aud_error aud_socket_recvmsg(aud_socket socket, void* buffer, size_t* size, aud_recv_info* info) {
    if (!aud_platform_recvmsg_available()) return AUD_ERR_NOTINITIALISED;
    if (socket == AUD_SOCKET_INVALID || size == nullptr || info == nullptr ||
        (buffer == nullptr && *size > 0)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // Saved because info->flags is both the request and the answer: it is cleared after a
    // successful receive and then rebuilt from the items found.
    const uint32_t wanted = info->flags;
    iovec data{buffer, *size};
    // The control data is read through cmsghdr pointers, so a plain byte array needs this
    // alignment.
    alignas(cmsghdr) unsigned char control[kControlAreaSize];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (wanted & AUD_RECV_INFO_SOURCE) {
        message.msg_name = &info->source.sin;
        message.msg_namelen = sizeof info->source.sin;
    }
    const ssize_t received = ::recvmsg(socket, &message, 0);
    if (received < 0) return udp_failure(errno);
    // Leaves before *size and info->flags are changed, so after MSGSIZE the flags still hold the
    // request and do not say which items were filled.
    if (message.msg_flags & MSG_TRUNC) return AUD_ERR_MSGSIZE;
    *size = static_cast<size_t>(received);

    info->flags = 0;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo packet{};
        std::memcpy(&packet, CMSG_DATA(item), sizeof packet);
        if (wanted & AUD_RECV_INFO_DESTINATION) {
            aud_sockaddr local{};
            // Packet information carries an address but no port, so the port comes from the
            // socket's own binding. If that lookup fails the destination is still reported, with
            // port 0.
            const uint16_t port = aud_socket_get_local_address(socket, &local) == AUD_SUCCESS
                                      ? aud_sockaddr_get_port(&local)
                                      : 0;
            aud_sockaddr_from_addr(&info->destination, packet.ipi_addr.s_addr, port);
            info->flags |= AUD_RECV_INFO_DESTINATION;
        }
        if (wanted & AUD_RECV_INFO_INTERFACE) {
            info->interface_index = static_cast<uint32_t>(packet.ipi_ifindex);
            info->flags |= AUD_RECV_INFO_INTERFACE;
        }
    }
    if (wanted & AUD_RECV_INFO_SOURCE) {
        info->source.len = sizeof info->source.sin;
        info->flags |= AUD_RECV_INFO_SOURCE;
    }
    return AUD_SUCCESS;
}

aud_error aud_socket_wait_readable(aud_socket socket, const aud_timeval* timeout) {
    if (socket == AUD_SOCKET_INVALID) return AUD_ERR_INVALIDPARAMETER;
    int milliseconds = -1;
    if (timeout != nullptr) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return AUD_ERR_INVALIDPARAMETER;
        const int64_t total =
            static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        // poll takes an int, so longer times are cut to INT32_MAX milliseconds, a little under 25
        // days. The value cannot become negative, which would mean waiting for ever.
        milliseconds = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
    }
    pollfd watched{socket, POLLIN, 0};
    const int ready = poll(&watched, 1, milliseconds);
    if (ready < 0) return aud_error_from_system_call(errno);
    if (ready == 0) return AUD_ERR_TIMEDOUT;
    if (watched.revents & POLLNVAL) return AUD_ERR_NOTSOCK;
    // An error condition on the socket also wakes poll and counts as readable here; the next
    // receive then returns the actual code.
    return AUD_SUCCESS;
}

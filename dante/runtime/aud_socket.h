// UDP sockets of the runtime. Every operation returns SUCCESS or the code of the failed
// system call; the invalid handle gives INVALIDPARAMETER before any system call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_time.h"

struct aud_interface;

// The platform's socket handle.
typedef int aud_socket;
inline constexpr aud_socket AUD_SOCKET_INVALID = -1;

// Items of aud_recv_info: asked for on input, filled on output.
inline constexpr uint32_t AUD_RECV_INFO_SOURCE = 1u << 0;
inline constexpr uint32_t AUD_RECV_INFO_DESTINATION = 1u << 1;
inline constexpr uint32_t AUD_RECV_INFO_INTERFACE = 1u << 3;

// What aud_socket_recvmsg tells about a datagram. Items not filled keep their contents.
struct aud_recv_info {
    uint32_t flags;
    aud_sockaddr source;
    aud_sockaddr destination;  // the packet's destination address and the socket's own port
    uint32_t interface_index;  // the interface the datagram arrived on
};

// A datagram socket of the family with protocol UDP. *socket must hold the invalid handle
// (else INVALIDPARAMETER and the socket there stays open).
aud_error aud_socket_open_udp(aud_socket* socket, int family);

// aud_socket_open_udp with the address's family, then aud_socket_connect; on failure the
// socket is closed and *socket is the invalid handle.
aud_error aud_socket_open_connected(aud_socket* socket, const aud_sockaddr* address);

// Connects the socket. A port-unreachable answer of the peer then shows as CONNRESET on
// the next receive or send.
aud_error aud_socket_connect(aud_socket socket, const aud_sockaddr* address);
aud_error aud_socket_bind(aud_socket socket, const aud_sockaddr* address);

// Closes *socket unless it is the invalid handle and sets it to the invalid handle.
aud_error aud_socket_close(aud_socket* socket);
bool aud_socket_is_valid(aud_socket socket);

// Flag 1 blocking, 0 non-blocking.
aud_error aud_socket_set_blocking(aud_socket socket, int blocking);
aud_error aud_socket_set_reuse_address(aud_socket socket, int enable);
// Several sockets may bind the same port (SO_REUSEPORT).
aud_error aud_socket_set_reuse_port(aud_socket socket, int enable);
// Delivery of the destination address and interface index of received datagrams.
aud_error aud_socket_set_pktinfo(aud_socket socket, int enable);
aud_error aud_socket_set_multicast_loopback(aud_socket socket, int enable);

// Outgoing multicast interface by the interface's index; the system default without one.
aud_error aud_socket_set_multicast_interface(aud_socket socket, const aud_interface* interface);

// Membership of group (network order) on the interface given by its index (any interface
// without one). INVALIDPARAMETER unless the group is in 224.0.0.0/4.
aud_error aud_socket_join_multicast(aud_socket socket, uint32_t group,
                                    const aud_interface* interface);
aud_error aud_socket_leave_multicast(aud_socket socket, uint32_t group,
                                     const aud_interface* interface);

aud_error aud_socket_get_local_address(aud_socket socket, aud_sockaddr* address);

// *length: bytes to send on input, bytes sent on output.
aud_error aud_socket_send(aud_socket socket, const void* data, size_t* length);
aud_error aud_socket_sendto(aud_socket socket, const void* data, size_t* length,
                            const aud_sockaddr* address);

// *size: buffer size on input, bytes received on output. A non-blocking socket with
// nothing waiting gives TIMEDOUT; a datagram longer than the buffer gives MSGSIZE (the
// buffer then holds its first part and *size is unchanged).
aud_error aud_socket_recv(aud_socket socket, void* buffer, size_t* size);
aud_error aud_socket_recvfrom(aud_socket socket, void* buffer, size_t* size, aud_sockaddr* source);

// The most datagrams aud_socket_recv_many takes in one call.
inline constexpr unsigned AUD_SOCKET_RECV_MANY_MAX = 8;

// One datagram of aud_socket_recv_many: size is the buffer's size on input and the bytes
// received on output; result is SUCCESS, or MSGSIZE for a datagram longer than the buffer
// (which then holds its first part).
struct aud_recv_slot {
    void* buffer;
    size_t size;
    aud_error result;
};

// Receives the datagrams waiting at the socket, at most count of them, in one system call and
// without waiting for more: *received is how many slots were filled, in arrival order. Nothing
// waiting gives TIMEDOUT; the errors are those of aud_socket_recv.
aud_error aud_socket_recv_many(aud_socket socket, aud_recv_slot* slots, unsigned count,
                               unsigned* received);

// Receives one datagram with the items of info->flags (source, destination, interface
// index); afterwards info->flags holds the items filled. NOTINITIALISED before the
// platform start-up (aud_platform_init).
aud_error aud_socket_recvmsg(aud_socket socket, void* buffer, size_t* size, aud_recv_info* info);

// Waits until the socket is readable: SUCCESS, or TIMEDOUT when the time passed (null
// waits for ever); INTERRUPTED when a signal ends the wait.
aud_error aud_socket_wait_readable(aud_socket socket, const aud_timeval* timeout);

// The runtime's socket address (IPv4 only), its text forms and name resolution.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

// The only family the runtime supports (the platform's AF_INET).
inline constexpr int AUD_AF_INET = AF_INET;

// The length of the system address that follows (16 for IPv4; 0 when empty) and the
// system address itself.
struct aud_sockaddr {
    uint8_t len;
    union {
        sockaddr sa;
        sockaddr_in sin;
    };
};

// Dotted IPv4 text to an address in network order; INVALIDPARAMETER for anything else.
aud_error aud_inet_addr(const char* text, uint32_t* address);

// Dotted text of an address (network order) in buffer, which is returned; null when the
// text does not fit.
const char* aud_inet_ntoa(uint32_t address, char* buffer, size_t size);

// An IPv4 address from dotted text and a host-order port. Family 0: INVALIDPARAMETER;
// another family than AUD_AF_INET: NOTSUPPORTED; a text that is no address:
// INVALIDPARAMETER.
aud_error aud_sockaddr_from_text(aud_sockaddr* out, int family, const char* text, uint16_t port);

// An IPv4 address (network order) and host-order port.
aud_error aud_sockaddr_from_addr(aud_sockaddr* out, uint32_t address, uint16_t port);
aud_error aud_sockaddr_from_addr_ptr(aud_sockaddr* out, const uint32_t* address, uint16_t port);

// 0.0.0.0 with the port. Family 0: INVALIDPARAMETER; other families: NOTSUPPORTED.
aud_error aud_sockaddr_any(aud_sockaddr* out, int family, uint16_t port);

// The port in host order; 0 for a non-IPv4 or null address.
uint16_t aud_sockaddr_get_port(const aud_sockaddr* address);
// AFNOSUPPORT for a non-IPv4 address.
aud_error aud_sockaddr_set_port(aud_sockaddr* address, uint16_t port);

// Both given, both IPv4 and the same IPv4 address (ports not compared).
bool aud_sockaddr_equal_ipv4(const aud_sockaddr* a, const aud_sockaddr* b);
// Both given with a non-zero family and the first a->len bytes of the system addresses
// equal.
bool aud_sockaddr_equal(const aud_sockaddr* a, const aud_sockaddr* b);

// True for an IPv4 address in 224.0.0.0/4.
bool aud_sockaddr_is_multicast(const aud_sockaddr* address);
bool aud_ipv4_is_multicast(uint32_t address);

// Dotted text, or the same followed by ":<port> (len=<length>)"; an empty text for a
// non-IPv4 address or when it does not fit. The buffer is returned.
const char* aud_sockaddr_to_ip_text(const aud_sockaddr* address, char* buffer, size_t size);
const char* aud_sockaddr_to_text(const aud_sockaddr* address, char* buffer, size_t size);

// Resolves host and service for a UDP socket. With a family the first result is taken;
// with family 0 the first IPv4 result (NODATA when there is none). Families other than 0
// and AUD_AF_INET give NOTSUPPORTED.
aud_error aud_sockaddr_resolve_udp(aud_sockaddr* out, int family, const char* host,
                                   const char* service);

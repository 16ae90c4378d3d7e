/*
 * Builds, inspects, compares and prints IPv4 socket addresses, and resolves host and service names
 * to them. Addresses made from text or numbers go through one helper that clears the structure
 * before filling it, while resolution copies the system's own address. The functions that read a
 * port or an IPv4 address from the structure first check its length and family, so an empty or
 * foreign address gives a neutral answer or an error. Ports are converted at this boundary;
 * addresses stay in network order throughout.
 */
#include "dante/runtime/aud_sockaddr.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_system_error.h"

namespace {

constexpr uint8_t kIpv4Length = sizeof(sockaddr_in);

bool is_ipv4(const aud_sockaddr* a) {
    // The length is tested as well as the family, so an address cleared to zero, or one shorter
    // than a full sockaddr_in, is refused before its port or address is read.
    return a != nullptr && a->len >= kIpv4Length && a->sin.sin_family == AF_INET;
}

void set_ipv4(aud_sockaddr* out, uint32_t address, uint16_t port) {
    // Clearing everything first also zeroes the padding at the end of sockaddr_in.
    // aud_sockaddr_equal compares raw bytes, padding included, so leftovers there would make equal
    // addresses differ.
    std::memset(out, 0, sizeof *out);
    out->len = kIpv4Length;
    out->sin.sin_family = AF_INET;
    out->sin.sin_port = htons(port);
    out->sin.sin_addr.s_addr = address;
}

// Resolver codes are a separate number range from errno, so they need their own table. An unknown
// name gives NODATA, the same code aud_sockaddr_resolve_udp returns when the lookup succeeds but
// offers no IPv4 address.
aud_error map_resolver_error(int error) {
    switch (error) {
        case EAI_AGAIN:
            return AUD_ERR_TRYAGAIN;
        case EAI_BADFLAGS:
            return AUD_ERR_INVALIDPARAMETER;
        case EAI_FAIL:
            return AUD_ERR_FAULT;
        case EAI_FAMILY:
            return AUD_ERR_NOTSUPPORTED;
        case EAI_SOCKTYPE:
            return AUD_ERR_NOTSUPPORTED;
        case EAI_MEMORY:
            return AUD_ERR_NOMEMORY;
        case EAI_NONAME:
            return AUD_ERR_NODATA;
        case EAI_NODATA:
            return AUD_ERR_NODATA;
        case EAI_SERVICE:
            return AUD_ERR_NOTFOUND;
        case EAI_SYSTEM:
            // Only for EAI_SYSTEM is the cause in errno, so nothing that may change errno can be
            // put between getaddrinfo and this read.
            return aud_error_from_system_call(errno);
        default:
            return AUD_ERR_SYSTEM;
    }
}

}  // namespace

aud_error aud_inet_addr(const char* text, uint32_t* address) {
    if (text == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    in_addr parsed{};
    if (inet_pton(AF_INET, text, &parsed) != 1) return AUD_ERR_INVALIDPARAMETER;
    *address = parsed.s_addr;
    return AUD_SUCCESS;
}

const char* aud_inet_ntoa(uint32_t address, char* buffer, size_t size) {
    if (buffer == nullptr) return nullptr;
    // The address is in network order, so its bytes in memory are already the four parts from left
    // to right on any host.
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    const int length = aud_format(buffer, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return static_cast<size_t>(length) < size ? buffer : nullptr;
}

aud_error aud_sockaddr_from_text(aud_sockaddr* out, int family, const char* text, uint16_t port) {
    if (out == nullptr || family == 0) return AUD_ERR_INVALIDPARAMETER;
    if (family != AF_INET) return AUD_ERR_NOTSUPPORTED;
    uint32_t address = 0;
    const aud_error error = aud_inet_addr(text, &address);
    if (error != AUD_SUCCESS) return error;
    // Reached only after the text has parsed, so a failed call leaves *out as it was.
    set_ipv4(out, address, port);
    return AUD_SUCCESS;
}

aud_error aud_sockaddr_from_addr(aud_sockaddr* out, uint32_t address, uint16_t port) {
    if (out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    set_ipv4(out, address, port);
    return AUD_SUCCESS;
}

aud_error aud_sockaddr_from_addr_ptr(aud_sockaddr* out, const uint32_t* address, uint16_t port) {
    if (address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return aud_sockaddr_from_addr(out, *address, port);
}

aud_error aud_sockaddr_any(aud_sockaddr* out, int family, uint16_t port) {
    if (out == nullptr || family == 0) return AUD_ERR_INVALIDPARAMETER;
    if (family != AF_INET) return AUD_ERR_NOTSUPPORTED;
    set_ipv4(out, htonl(INADDR_ANY), port);
    return AUD_SUCCESS;
}

uint16_t aud_sockaddr_get_port(const aud_sockaddr* address) {
    return is_ipv4(address) ? ntohs(address->sin.sin_port) : 0;
}

aud_error aud_sockaddr_set_port(aud_sockaddr* address, uint16_t port) {
    if (!is_ipv4(address)) return AUD_ERR_AFNOSUPPORT;
    address->sin.sin_port = htons(port);
    return AUD_SUCCESS;
}

bool aud_sockaddr_equal_ipv4(const aud_sockaddr* a, const aud_sockaddr* b) {
    return is_ipv4(a) && is_ipv4(b) && a->sin.sin_addr.s_addr == b->sin.sin_addr.s_addr;
}

bool aud_sockaddr_equal(const aud_sockaddr* a, const aud_sockaddr* b) {
    if (a == nullptr || b == nullptr || a->sa.sa_family == 0 || b->sa.sa_family == 0) {
        return false;
    }
    // The length comes from a alone and is capped at the 16 bytes of sockaddr_in. With a full
    // length the port takes part in the comparison, unlike in aud_sockaddr_equal_ipv4.
    const size_t length = a->len < sizeof a->sin ? a->len : sizeof a->sin;
    return std::memcmp(&a->sin, &b->sin, length) == 0;
}

bool aud_ipv4_is_multicast(uint32_t address) {
    return (ntohl(address) & 0xF0000000u) == 0xE0000000u;
}

bool aud_sockaddr_is_multicast(const aud_sockaddr* address) {
    return is_ipv4(address) && aud_ipv4_is_multicast(address->sin.sin_addr.s_addr);
}

const char* aud_sockaddr_to_ip_text(const aud_sockaddr* address, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    if (!is_ipv4(address) || aud_inet_ntoa(address->sin.sin_addr.s_addr, buffer, size) == nullptr) {
        buffer[0] = '\0';
    }
    return buffer;
}

const char* aud_sockaddr_to_text(const aud_sockaddr* address, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    char ip[INET_ADDRSTRLEN];
    if (!is_ipv4(address) ||
        aud_inet_ntoa(address->sin.sin_addr.s_addr, ip, sizeof ip) == nullptr) {
        buffer[0] = '\0';
        return buffer;
    }
    const int length = aud_format(buffer, size, "%s:%u (len=%u)", ip,
                                  static_cast<unsigned>(ntohs(address->sin.sin_port)),
                                  static_cast<unsigned>(address->len));
    if (static_cast<size_t>(length) >= size) buffer[0] = '\0';
    return buffer;
}

aud_error aud_sockaddr_resolve_udp(aud_sockaddr* out, int family, const char* host,
                                   const char* service) {
    if (out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (family != 0 && family != AF_INET) return AUD_ERR_NOTSUPPORTED;
    addrinfo hints{};
    hints.ai_family = family == 0 ? AF_UNSPEC : family;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* results = nullptr;
    const int error = getaddrinfo(host, service, &hints, &results);
    if (error != 0) return map_resolver_error(error);
    const addrinfo* chosen = nullptr;
    for (const addrinfo* r = results; r != nullptr && chosen == nullptr; r = r->ai_next) {
        // With AF_UNSPEC the list may start with IPv6 results; these are passed over. The length
        // test keeps the copy below inside out->sin.
        if (r->ai_family == AF_INET && r->ai_addrlen <= sizeof out->sin) chosen = r;
    }
    aud_error result = AUD_ERR_NODATA;
    if (chosen != nullptr) {
        std::memset(out, 0, sizeof *out);
        // The copy must come before freeaddrinfo, because ai_addr belongs to the result list.
        std::memcpy(&out->sin, chosen->ai_addr, chosen->ai_addrlen);
        out->len = static_cast<uint8_t>(chosen->ai_addrlen);
        result = AUD_SUCCESS;
    }
    freeaddrinfo(results);
    return result;
}

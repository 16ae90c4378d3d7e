// The computer's IPv4 network interfaces: one snapshot list with names, addresses, link
// state and speed and the kind of each interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"

struct aud_env;

// Interface kinds; the list is sorted by kind, then by index.
enum : uint32_t {
    AUD_INTERFACE_KIND_UNCLASSIFIED = 0,
    AUD_INTERFACE_KIND_OTHER = 1,  // none of the kinds below
    AUD_INTERFACE_KIND_LOOPBACK = 2,
    AUD_INTERFACE_KIND_WIRELESS = 3,
    AUD_INTERFACE_KIND_VIRTUAL = 4,  // no hardware device behind it
    AUD_INTERFACE_KIND_FIREWIRE = 5,
    AUD_INTERFACE_KIND_BLUETOOTH = 6,
};

inline constexpr size_t AUD_INTERFACE_NAME_SIZE = 64;
inline constexpr size_t AUD_INTERFACE_DESCRIPTION_SIZE = 256;
inline constexpr size_t AUD_INTERFACE_DNS_SUFFIX_SIZE = 64;
inline constexpr size_t AUD_INTERFACE_ADAPTER_NAME_SIZE = 256;

// One entry of the list; bytes not filled are zero.
struct aud_interface {
    char16_t name[AUD_INTERFACE_NAME_SIZE];                // at most 62 characters
    char16_t description[AUD_INTERFACE_DESCRIPTION_SIZE];  // the interface alias, or its name
    uint32_t index;                                        // the system's interface index
    uint32_t kind;
    uint8_t mac[6];
    aud_sockaddr address;  // first IPv4 address (length 0 when none)
    aud_sockaddr netmask;  // mask of that address, port 0
    uint32_t link_speed;   // Mbit/s; 0 while down or unknown
    uint32_t up;           // operationally up
    uint32_t loopback;
    uint32_t multicast;
    uint32_t pktinfo_index;   // low 16 bits of the index
    aud_sockaddr gateway;     // first IPv4 default gateway (length 0 when none)
    aud_sockaddr dns_server;  // first IPv4 name server of the resolver (length 0 when none)
    char dns_suffix[AUD_INTERFACE_DNS_SUFFIX_SIZE];
    char adapter_name[AUD_INTERFACE_ADAPTER_NAME_SIZE];  // the system's name ("eth0")
};

// Builds the list (one block, freed with aud_free; null with count 0 when the system has
// no interfaces). INVALIDPARAMETER for a null out; NOMEMORY; system errors mapped.
aud_error aud_interface_list(aud_interface** list, unsigned* count);

// The same, writing its log lines through the environment's logger.
aud_error aud_interface_list_with_env(aud_env* env, aud_interface** list, unsigned* count);

// Copies the first entry with the index into *entry (optional); NOTFOUND when none.
aud_error aud_interface_find_by_index(aud_interface* entry, uint32_t index);

// Copies the first loopback entry; INVALIDPARAMETER for null, NOTFOUND when none.
aud_error aud_interface_find_loopback(aud_interface* entry);

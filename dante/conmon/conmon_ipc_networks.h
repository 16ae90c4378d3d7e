// The ConMon service's description of this computer's Dante device and its network
// interfaces: the CONNECT response and the NETWORKS event, builders (the service's side) and
// readers (the client's side). The layouts follow the version in the head: below 0x1200 the
// short connect response and 88-byte interface entries, from 0x1200 the long one and 36-byte
// entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/conmon_address_list.h"

// One network interface as the client keeps it.
struct conmon_network_interface {
    char name[64];  // always empty
    uint32_t interface_index;
    uint32_t flags;       // bit 1: the address is static
    uint32_t link_state;  // non-zero: up
    uint8_t mac[6];
    uint32_t link_figure;
    uint32_t address;  // IPv4 addresses in network order
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns_server;
};

inline constexpr uint32_t CONMON_NETWORK_FLAG_STATIC = 0x2;

// The client's record of the interfaces: at most two (a longer list on the wire keeps its
// first two entries).
struct conmon_network_info {
    uint16_t interface_count;
    conmon_network_interface interfaces[CONMON_MAX_NETWORKS];
};

// The contents of a CONNECT response.
struct conmon_ipc_connect_response {
    uint16_t server_flags;  // bit 0: requests marked 0xF000 get no response; 0 below 0x1200
    char device_name[CONMON_IPC_NAME_SIZE];                 // this computer's Dante device name
    char dns_domain_name[CONMON_IPC_DNS_DOMAIN_NAME_SIZE];  // empty below 0x1200
    aud_id64 device_id;
    uint16_t process_id;
    uint32_t values[2];  // from version 0x1400 only; kept, not used
    conmon_network_info networks;
};

inline constexpr uint16_t CONMON_IPC_SERVER_FLAG_NO_RESPONSE = 0x1;

// Builds a CONNECT response (status Response, sequence 0) in the layout of the version.
// INVALIDPARAMETER for missing arguments or more than two interfaces; NOMEMORY when the
// buffer is too small.
aud_error conmon_ipc_connect_response_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                            const conmon_ipc_connect_response* response,
                                            size_t* length);
// Reads a CONNECT response. INVALIDDATA for a datagram that fails the checks or is no
// CONNECT response of status Response.
aud_error conmon_ipc_connect_response_read(const uint8_t* datagram, size_t size,
                                           conmon_ipc_connect_response* response);

// Builds a NETWORKS event listing `count` interfaces in the layout of the version.
aud_error conmon_ipc_networks_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                    const conmon_network_interface* interfaces, uint16_t count,
                                    size_t* length);
// Reads a NETWORKS event into the record (the first two interfaces).
aud_error conmon_ipc_networks_read(const uint8_t* datagram, size_t size,
                                   conmon_network_info* networks);

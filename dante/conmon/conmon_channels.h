// The ConMon channels the client receives on its own UDP sockets: metering (type 1) on a
// unicast socket whose port is announced to the ConMon service, serial (type 5) and
// vendor_broadcast (type 7) on multicast groups joined on every network interface. The
// channel set holds one channel per enabled type among these three, opens and closes
// their sockets, keeps multicast memberships in step with the interfaces, drops duplicate
// copies of a message that arrives on both Dante networks, and hands every new message to
// the client's handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_socket.h"

// Receives every new message of a channel: the ConMon message (its length field equals
// the datagram's size).
typedef void (*conmon_channel_message_handler)(void* context, uint16_t channel_type,
                                               const uint8_t* message);

enum conmon_channel_kind : uint8_t {
    CONMON_CHANNEL_UNICAST = 1,    // "REMOTE_ANYCAST"
    CONMON_CHANNEL_MULTICAST = 2,  // "REMOTE_MULTICAST"
};

inline constexpr uint32_t CONMON_SERIAL_GROUP = 0xE80000E0;  // 224.0.0.232, network order
inline constexpr uint16_t CONMON_SERIAL_PORT = 8705;
inline constexpr uint16_t CONMON_VENDOR_BROADCAST_PORT = 8707;
inline constexpr unsigned CONMON_DUPLICATE_TABLE_SIZE = 32;
inline constexpr int32_t CONMON_DUPLICATE_WINDOW_SECONDS = 2;
inline constexpr uint16_t CONMON_CHANNEL_DEFAULT_BATCH_SIZE = 32;

// One message seen recently, to recognise its copy from the other network.
struct conmon_duplicate_entry {
    uint16_t sequence;
    aud_id64 device_id;
    uint16_t process_id;
    uint8_t networks;  // bit per network on which a copy arrived; 0: entry unused
    aud_sockaddr senders[CONMON_MAX_NETWORKS];
    aud_timeval first;  // arrival of the first copy
};

struct conmon_channels;

struct conmon_channel {
    conmon_channels* set;
    uint16_t type;
    uint8_t kind;  // 0 until initialised
    uint16_t port;
    uint16_t alternate_port;
    uint32_t group;                        // multicast group, network order
    conmon_address_list addresses;         // unicast kind: own address and port per network
    aud_interface loopback;                // unicast kind
    aud_socket sockets[2];                 // normal, alternate
    uint32_t joined[CONMON_MAX_NETWORKS];  // interface address the group is joined on; 0: not
    conmon_rx_table* rx_tables[2];         // unicast kind: the client's two rx tables
    conmon_channel_message_handler handler;
    void* handler_context;
    bool enabled;
    uint16_t batch_size;  // 0: 32
    conmon_duplicate_entry duplicates[CONMON_DUPLICATE_TABLE_SIZE];
    unsigned duplicate_position;
};

struct conmon_channels {
    aud_env* env;
    const char* owner_name;
    const conmon_network_info* networks;            // the client's interface record
    aud_interface interfaces[CONMON_MAX_NETWORKS];  // the system's interface per network
    aud_id64 own_device_id;
    uint16_t own_process_id;
    bool loopback;  // multicast loopback on, own messages dropped; the client leaves it off
    bool ad_hoc;    // no managed domain: the network of a datagram is found by interface
    bool transmit;  // a channel of the multicast kind exists
    conmon_channel* channels[CONMON_CHANNEL_TYPE_COUNT];
    aud_socket tx_sockets[CONMON_MAX_NETWORKS];
    bool tx_interface_set[CONMON_MAX_NETWORKS];
    uint8_t buffer[CONMON_MESSAGE_SIZE_MAX];
};

// ---- The set (operations on a null set do nothing)

// NOMEMORY. The set reads the interface record it is given (owned by the client).
aud_error conmon_channels_new(aud_env* env, const char* owner_name,
                              const conmon_network_info* networks, conmon_channels** set);
// Closes every socket and frees the channels and the set; null is ignored.
void conmon_channels_delete(conmon_channels* set);
// Makes the channel object of a type (1 to 8), without kind or sockets until it is
// initialised; NOMEMORY, INVALIDPARAMETER for another type or one that exists already.
aud_error conmon_channels_add(conmon_channels* set, uint16_t type, conmon_channel** channel);
conmon_channel* conmon_channels_get(const conmon_channels* set, uint16_t type);
// Plain stores.
void conmon_channels_enable(conmon_channels* set, uint16_t type, bool enabled);
void conmon_channels_set_own_id(conmon_channels* set, const aud_id64* device_id,
                                uint16_t process_id);
void conmon_channels_set_ad_hoc(conmon_channels* set, bool ad_hoc);
// Looks up the system's interface for each interface of the record (by its index).
aud_error conmon_channels_find_interfaces(conmon_channels* set);
// Opens the transmit multicast sockets, one per network, when a multicast channel exists.
aud_error conmon_channels_initialise(conmon_channels* set);
// Sets the outgoing multicast interface of each transmit socket whose network is up.
void conmon_channels_update_tx_multicast_sockets(conmon_channels* set);
// The transmit sockets, then every channel's addresses and memberships.
void conmon_channels_update(conmon_channels* set);
void conmon_channels_close_tx(conmon_channels* set);
// Without an event loop: reads every channel socket; the first error ends the pass.
aud_error conmon_channels_process_sockets(conmon_channels* set);

// ---- One channel

aud_error conmon_channel_initialise_remote_unicast(conmon_channel* channel, uint16_t port,
                                                   conmon_rx_table* tables[2]);
aud_error conmon_channel_initialise_remote_multicast(conmon_channel* channel, uint16_t port,
                                                     uint32_t group);
void conmon_channel_initialise_addresses(conmon_channel* channel, uint16_t port,
                                         uint16_t alternate_port, uint32_t group);
aud_error conmon_channel_initialise_sockets(conmon_channel* channel);
void conmon_channel_update_sockets(conmon_channel* channel);
void conmon_channel_terminate_sockets(conmon_channel* channel);
// The port the channel's normal socket is bound to (0 while closed).
uint16_t conmon_channel_get_port(const conmon_channel* channel);

// Reads up to the batch size of datagrams from one of the channel's sockets.
aud_error conmon_channel_process_socket(conmon_channel* channel, aud_socket socket);
// Handles one received datagram (size checks, own-message drop, destination, duplicates)
// and hands a new message to the handler.
void conmon_channel_handle_datagram(conmon_channel* channel, const uint8_t* datagram, size_t size,
                                    const aud_recv_info* info);
// The network a datagram arrived on; false (logged) when none can be found.
bool conmon_channel_validate_destination_info(conmon_channel* channel, const aud_recv_info* info,
                                              unsigned* network);
// True when the message is a copy of one seen within 2 s before now; the copy's network
// and sender are then added to that entry. Otherwise the message takes the next entry.
bool conmon_channel_is_duplicate(conmon_channel* channel, const uint8_t* message, unsigned network,
                                 const aud_sockaddr* sender, const aud_timeval* now);

// The ConMon client: the application's handle on Dante control and monitoring. It connects
// to the ConMon service of the same computer over the local IPC protocol, registers
// handlers for control messages and for monitoring messages of each channel type,
// subscribes to other devices' channels, sends control messages to a device named by its
// Dante name, and reports through callbacks what changes. Outside a managed Dante domain
// every request goes to the ConMon service (the ad-hoc path); inside one, subscriptions,
// monitoring registrations for other devices and control messages go through the Domain
// Manager (the domain path).
//
// Single-threaded: every operation is called, and every callback and handler runs, on the
// thread that drives the environment's event loop. No operation blocks; responses arrive
// later through the response callbacks.
//
// Requests that await a response are identified by the address of their request slot
// (conmon_client_request_id), handed back through an out-parameter and passed to the
// response callback; it is valid until the response callback returns. At most 10 requests
// are outstanding at a time; an eleventh gives NOBUFS and sends nothing
// (conmon_client_get_free_request_slots tells how many more may go). A request whose answer
// does not come within the request timeout ends with TIMEDOUT, so every slot comes free within
// a bound. The request id of a request that needs no response is null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_networks.h"
#include "dante/conmon/conmon_message.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_time.h"
#include "dante/runtime/conmon_address_list.h"

struct conmon_client;
struct conmon_request_slot;
struct dapi_handle;

typedef conmon_request_slot* conmon_client_request_id;

// ---- Configuration

inline constexpr uint16_t CONMON_CLIENT_SERVER_PORT = 8900;
inline constexpr char CONMON_CLIENT_SERVER_ADDRESS[] = "127.0.0.1";
inline constexpr size_t CONMON_CLIENT_NAME_SIZE = 32;  // at most 31 characters
// Default channel types: control, status, broadcast, local, keepalive, monitoring.
inline constexpr uint32_t CONMON_CLIENT_DEFAULT_CHANNEL_MASK = 0x15D;
inline constexpr size_t CONMON_DOMAIN_ID_SIZE = 16;

struct conmon_client_config {
    char name[CONMON_CLIENT_NAME_SIZE];
    // The ConMon service: 127.0.0.1 port 8900 unless set otherwise. An address without a
    // family is set to the default at connect; a port of 0 becomes 8900.
    aud_sockaddr server_address;
    uint16_t protocol_version;        // 0x1503
    uint32_t channel_mask;            // bit n enables channel type n
    uint16_t metering_port;           // local port of the metering channel; 0: any
    uint32_t vendor_broadcast_group;  // IPv4 group of the vendor-broadcast channel, network
                                      // order; 0: none
    int metering_optional;  // non-zero: failing to open the metering channel is no failure
    // Datagrams read per pass by an application without an event loop; 0 means 32.
    uint16_t metering_batch_size;
    uint16_t serial_batch_size;
    uint16_t vendor_broadcast_batch_size;
    // When set, the client's core component keeps this domain id.
    int fixed_domain;
    uint8_t fixed_domain_id[CONMON_DOMAIN_ID_SIZE];
    // The watch on the service while connected: a KEEPALIVE every keepalive interval (0:
    // no watch); the service is lost after the connection timeout without a datagram from it.
    aud_timeval keepalive_interval;  // 3 s
    aud_timeval connection_timeout;  // 10 s
    // A request unanswered this long ends with TIMEDOUT and frees its slot (checked by the
    // watch, so within one keepalive interval more); three such in a row on the connection
    // mean that the service is lost ("unanswered").
    aud_timeval request_timeout;  // 5 s
};

// A new config filled by conmon_client_config_init; null when out of memory. The
// application frees it with conmon_client_config_delete once the client is made (the
// client keeps its own copy).
conmon_client_config* conmon_client_config_new(const char* name);
void conmon_client_config_delete(conmon_client_config* config);
// Clears the config and sets the defaults; the name is cut to 31 characters, a null name
// leaves it empty.
void conmon_client_config_init(conmon_client_config* config, const char* name);
// Sets (flag non-zero) or clears bit 7 (vendor_broadcast) of the channel mask.
void conmon_client_config_enable_vendor_broadcast(conmon_client_config* config, int flag);

// ---- Connection state

enum conmon_client_connection_state : uint16_t {
    CONMON_CLIENT_NO_CONNECTION = 0,
    CONMON_CLIENT_CONNECTING = 1,
    CONMON_CLIENT_CONNECTED = 2,
    CONMON_CLIENT_RECONNECT_PENDING = 3,  // never entered; exists for the state query
};

// "NO_CONNECTION", "CONNECTING", "CONNECTED", "RECONNECT_PENDING"; "???" for other values.
const char* conmon_client_connection_state_to_string(uint16_t state);

// Why the connection last ended by itself (conmon_client_get_lost_reason).
enum conmon_client_lost_reason : uint16_t {
    CONMON_CLIENT_LOST_NONE = 0,        // not lost since the last connect
    CONMON_CLIENT_LOST_REFUSED = 1,     // a send or read was refused: the service's port closed
    CONMON_CLIENT_LOST_SILENT = 2,      // nothing from the service for the connection timeout
    CONMON_CLIENT_LOST_FORGOTTEN = 3,   // the service answered "Invalid State": it does not
                                        // know this client (it restarted)
    CONMON_CLIENT_LOST_UNANSWERED = 4,  // three requests in a row were never answered
};
// "none", "refused", "silent", "forgotten", "unanswered"; "???" for other values.
const char* conmon_client_lost_reason_to_string(uint16_t reason);

// ---- Rx entries: the state of one subscription (or one entry of a full rx status list)

enum conmon_rx_status : uint16_t {
    CONMON_RX_STATUS_NONE = 0x000,
    CONMON_RX_STATUS_PREPARING = 0x001,
    CONMON_RX_STATUS_UNRESOLVED = 0x010,
    CONMON_RX_STATUS_RESOLVED = 0x002,
    CONMON_RX_STATUS_UNICAST = 0x011,
    CONMON_RX_STATUS_MULTICAST = 0x012,
    CONMON_RX_STATUS_DOMAIN = 0x013,
    CONMON_RX_STATUS_COMMS_ERROR = 0x101,
    CONMON_RX_STATUS_NO_CONNECTION = 0x102,
    CONMON_RX_STATUS_INVALID_REPLY = 0x103,
    CONMON_RX_STATUS_POLICY = 0x104,
    CONMON_RX_STATUS_TX_NO_CHANNEL = 0x110,
};

// "none", "preparing", ...; null for a value without a name.
const char* conmon_rx_status_to_string(uint16_t status);

// Field mask bits of an rx entry; an entry with none of the first three is free.
enum : uint32_t {
    CONMON_RX_FIELD_CHANNEL_TYPE = 0x01,
    CONMON_RX_FIELD_DEVICE_NAME = 0x02,
    CONMON_RX_FIELD_PORT = 0x04,
    CONMON_RX_FIELD_IDS = 0x08,  // device id and process id
    CONMON_RX_FIELD_ADDRESSES = 0x10,
    CONMON_RX_FIELD_STATUS = 0x20,
};

struct conmon_rx_entry {
    uint32_t field_mask;
    uint16_t channel_type;
    char device_name[CONMON_IPC_NAME_SIZE];
    uint16_t port;  // always 0 in the subscription table
    aud_id64 device_id;
    uint16_t process_id;
    conmon_address_list addresses;
    aud_sockaddr socket_addresses[CONMON_MAX_NETWORKS];  // full-list table only
    uint16_t status;                                     // conmon_rx_status
    uint8_t connections_available;  // bit 0 primary network, bit 1 secondary network
    uint8_t connections_active;
};

inline constexpr uint16_t CONMON_RX_TABLE_SIZE = 96;

struct conmon_rx_table {
    conmon_rx_entry entries[CONMON_RX_TABLE_SIZE];
};

// Getters of an entry; 0 or null for a null entry.
uint16_t conmon_rx_entry_get_channel_type(const conmon_rx_entry* entry);
const char* conmon_rx_entry_get_device_name(const conmon_rx_entry* entry);
uint16_t conmon_rx_entry_get_status(const conmon_rx_entry* entry);
uint8_t conmon_rx_entry_get_connections_available(const conmon_rx_entry* entry);
uint8_t conmon_rx_entry_get_connections_active(const conmon_rx_entry* entry);
// The number of entries (96; 0 for null) and the entry at an index (null beyond it).
uint16_t conmon_rx_table_get_count(const conmon_rx_table* table);
const conmon_rx_entry* conmon_rx_table_get_entry(const conmon_rx_table* table, uint16_t index);

// ---- Client events

enum : uint32_t {
    CONMON_CLIENT_EVENT_DOMAIN_CHANGING = 0x01,
    CONMON_CLIENT_EVENT_DOMAIN_CHANGED = 0x02,
    CONMON_CLIENT_EVENT_DDM_CONNECTION_CHANGED = 0x04,
    CONMON_CLIENT_EVENT_LOCAL_CONNECTION_CHANGED = 0x08,
    CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED = 0x10,
    CONMON_CLIENT_EVENT_REMOTE_READY_CHANGED = 0x20,
    CONMON_CLIENT_EVENT_MAX_BODY_SIZE_CHANGED = 0x40,
};

// The record the client-event callback receives; the flag word is its second field.
struct conmon_client_event {
    conmon_client* client;
    uint32_t flags;
};

conmon_client* conmon_client_event_get_client(const conmon_client_event* event);

// ---- Callbacks and handlers

// Directions of received messages.
enum : uint16_t {
    CONMON_DIRECTION_OWN_DEVICE = 0,     // messages from this computer's own Dante device
    CONMON_DIRECTION_OTHER_DEVICES = 1,  // messages from other devices
};
inline constexpr uint16_t CONMON_DIRECTION_COUNT = 2;

// Runs when a request ends: SUCCESS, or the error it ended with.
typedef void (*conmon_client_response_fn)(conmon_client* client,
                                          conmon_client_request_id request_id, aud_error result);
// The control-message handler: the ConMon message (head and body) and its body. The body
// size is conmon_message_get_body_size(message); the message has been checked to lie
// wholly inside what was received.
typedef void (*conmon_client_control_handler)(conmon_client* client, const uint8_t* message,
                                              const uint8_t* body);
// A monitoring handler, for one channel type and direction; message and body as above.
typedef void (*conmon_client_monitoring_handler)(conmon_client* client, uint16_t channel_type,
                                                 uint16_t direction, const uint8_t* message,
                                                 const uint8_t* body);
// Connection state, networks and Dante device name callbacks.
typedef void (*conmon_client_callback)(conmon_client* client);
typedef void (*conmon_client_event_callback)(const conmon_client_event* event);
// The entries of the subscription table that one rx status list changed (or, on the
// managed-domain path, the one entry a status push wrote).
typedef void (*conmon_client_rx_status_callback)(conmon_client* client, unsigned count,
                                                 const conmon_rx_entry* const* entries);

// ---- Life

// A client on a root handle: INVALIDPARAMETER for a null root handle or config or out;
// INVALIDDATA when the root handle has no environment, the environment no component
// registry, or the registry's mode is not 1 or 2; NOMEMORY when the core component cannot
// be made. The client then has a core component and a managed-domain path.
aud_error conmon_client_new(dapi_handle* handle, const conmon_client_config* config,
                            conmon_client** client);
// A client on an environment, without a core component: it always counts as outside any
// managed domain. INVALIDPARAMETER for a null argument; NOMEMORY; the error of a channel
// socket that could not be opened.
aud_error conmon_client_new_with_env(aud_env* env, const conmon_client_config* config,
                                     conmon_client** client);
// Disconnects and frees the client; INVALIDPARAMETER for null.
aud_error conmon_client_delete(conmon_client* client);

// Starts the connection to the ConMon service (INVALIDPARAMETER for a null client;
// INVALIDSTATE unless the state is NO_CONNECTION; the error of opening or sending). The
// callback later receives the result of the CONNECT request, whose id goes to the
// out-parameter (optional). The change to CONNECTED raises client event flag 0x08; the
// connection-state callback is not run. A refused CONNECT leaves the state CONNECTING
// until the application disconnects. The connection is never re-made by itself. Once
// connected, a lost service (refused send or read, or silence on the KEEPALIVE for the
// connection timeout) ends it: NO_CONNECTION, the connection-state callback and event 0x08.
aud_error conmon_client_connect(conmon_client* client, conmon_client_response_fn callback,
                                conmon_client_request_id* request_id);
// Ends the connection in any state (DISCONNECT is sent when the socket is open); pending
// local requests are dropped without their callbacks. INVALIDPARAMETER for null.
aud_error conmon_client_disconnect(conmon_client* client);

// ---- Queries (null or 0 for a null client)

void* conmon_client_get_context(const conmon_client* client);
void conmon_client_set_context(conmon_client* client, void* context);
// This computer's Dante device name, its DNS domain name and the interface record, while
// the connection is CONNECTED; else null.
const char* conmon_client_get_dante_device_name(const conmon_client* client);
const char* conmon_client_get_dns_domain_name(const conmon_client* client);
const conmon_network_info* conmon_client_get_networks(const conmon_client* client);
uint16_t conmon_client_get_connection_state(const conmon_client* client);
bool conmon_client_is_local_ready(const conmon_client* client);
bool conmon_client_is_remote_ready(const conmon_client* client);
// How many more requests that await a response may be made now (of 10): a request made while
// this is 0 gives NOBUFS and sends nothing; each response that ends a request frees one.
unsigned conmon_client_get_free_request_slots(const conmon_client* client);
// Why the service was lost (conmon_client_lost_reason); NONE while connected or connecting.
uint16_t conmon_client_get_lost_reason(const conmon_client* client);
// The subscription entry with a status, this channel type, a device name equal ignoring case,
// and port 0; null when none.
const conmon_rx_entry* conmon_client_find_rx_entry(const conmon_client* client,
                                                   uint16_t channel_type, const char* device_name);
// The Dante name of the sender of a message, from its source (conmon_message_get_source):
// this computer's device name for the client's own ids; else the first subscription entry
// with that device id; else, while an RX_MESSAGE_NAMED message (or a message received on
// the managed-domain path) is being delivered, its sender name when the source is that
// message's; else null.
const char* conmon_client_device_name_for_id(const conmon_client* client,
                                             const conmon_message_source* source);

// ---- Callback setters (null removes)

void conmon_client_set_connection_state_callback(conmon_client* client,
                                                 conmon_client_callback callback);
void conmon_client_set_event_callback(conmon_client* client, conmon_client_event_callback callback);
void conmon_client_set_networks_callback(conmon_client* client, conmon_client_callback callback);
void conmon_client_set_dante_device_name_callback(conmon_client* client,
                                                  conmon_client_callback callback);
void conmon_client_set_rx_status_callback(conmon_client* client,
                                          conmon_client_rx_status_callback callback);

// ---- Registration, subscription and sending
//
// Each returns INVALIDPARAMETER for a null client; NOTCONN while there is no connection
// (the ad-hoc path); NOBUFS when all request slots are taken; the error of the path used.
// A failed request never leaves a request slot taken.

// Stores the handler as the control-message handler (messages from other devices) and
// sends REGISTER (handler given) or UNREGISTER (null) for channel type 0 through the local
// ConMon service, in every domain state.
aud_error conmon_client_register_control_messages(conmon_client* client,
                                                  conmon_client_response_fn callback,
                                                  conmon_client_request_id* request_id,
                                                  conmon_client_control_handler handler);
// Stores the handler for (channel type, direction) and registers or unregisters with the
// service (or, inside a managed domain for direction 1, with the Domain Manager).
// NOTINITIALISED for a channel type outside the config's mask; INVALIDSTATE for direction
// 1 while the domain is not known, and inside a managed domain for direction 0 or for
// channel type 4 (local). Serial and vendor-broadcast messages from the client's own
// multicast sockets need no request: the request id is then null and SUCCESS is returned.
aud_error conmon_client_register_monitoring_messages(conmon_client* client,
                                                     conmon_client_response_fn callback,
                                                     conmon_client_request_id* request_id,
                                                     uint16_t channel_type, uint16_t direction,
                                                     conmon_client_monitoring_handler handler);
// Subscribes to a device's channel. NOTINITIALISED for a channel type outside the mask;
// INVALIDSTATE while the domain is not known. Outside a managed domain the client keeps an
// entry for each subscription it made (NOBUFS, nothing sent, when all 96 are taken); only
// these entries take the service's status, and an entry is found (find_rx_entry) once the
// service's answer or a later status change has listed it (rx-status callback).
// NOBUFS is also the result of a full request window (no free request slot); the two are told
// apart with conmon_client_get_free_request_slots before the call.
aud_error conmon_client_subscribe(conmon_client* client, conmon_client_response_fn callback,
                                  conmon_client_request_id* request_id, uint16_t channel_type,
                                  const char* device_name);
// Ends a subscription. The entry of that channel type and name is cleared once the request
// has gone; a request that could not go (NOBUFS among others) leaves it, so the subscription
// is still known and may be ended by a later request.
aud_error conmon_client_unsubscribe(conmon_client* client, conmon_client_response_fn callback,
                                    conmon_client_request_id* request_id, uint16_t channel_type,
                                    const char* device_name);
// Sends a control message of the type, 8-byte vendor id and body to the device with the
// Dante name (this computer's own device when the name is null, empty or its own name).
// The timeout (optional; null or zero for none) is the delivery time-out handed to the
// service, or on the managed-domain path how long the message may wait for the device's
// address (2 s without one). INVALIDSTATE while the domain is not known, and inside a
// managed domain for this computer's own device; TRUNCATED for a body above the maximum
// (1448 bytes, 1320 inside a managed domain); MSGSIZE for a body under 8 bytes under the
// vendor id "Audinate"; NOTCONN without a connection on the ad-hoc path.
aud_error conmon_client_send_control_message(conmon_client* client,
                                             conmon_client_response_fn callback,
                                             conmon_client_request_id* request_id,
                                             const char* device_name, uint16_t message_type,
                                             const void* vendor_id, const void* body,
                                             size_t body_length, const aud_timeval* timeout);

// The ConMon client's record and the operations its parts (connection, ad-hoc path,
// channels, managed-domain path) share. Not for the application.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_client_local.h"
#include "dante/conmon/conmon_request.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/dapi_component.h"

struct conmon_channels;
struct conmon_client_domain;

// One handler entry per channel type and direction. Channel type 0 takes control-message
// handlers (the three-argument form), the other types monitoring handlers.
struct conmon_client_handler_entry {
    conmon_client_control_handler control;
    conmon_client_monitoring_handler monitoring;
};

// Domain state of the client (from its core component's domain id).
enum conmon_client_domain_state : uint8_t {
    CONMON_DOMAIN_UNKNOWN = 0,  // all-zero id: not known yet
    CONMON_DOMAIN_AD_HOC = 1,   // all-ones id (or no component): no managed domain
    CONMON_DOMAIN_MANAGED = 2,  // any other id
};

inline constexpr uint16_t CONMON_MAX_BODY_SIZE_MANAGED = 1320;

// The most datagrams read from the service at one readiness of the socket: the service's
// response to a control message and the device's reply usually wait there together, and one
// system call takes both.
inline constexpr unsigned CONMON_CLIENT_RX_BATCH = 4;

struct conmon_client {
    aud_env* env;
    dapi_core_component* component;  // null for a client made on an environment
    bool owns_component;
    conmon_client_config config;

    conmon_client_local* connection;
    conmon_client_domain* domain;  // null without a core component
    conmon_channels* channels;
    conmon_request_table requests;

    uint16_t protocol_version;  // the configured one until the service makes it fall back
    char dante_device_name[CONMON_IPC_NAME_SIZE];
    char dns_domain_name[CONMON_IPC_DNS_DOMAIN_NAME_SIZE];
    aud_id64 device_id;
    uint16_t process_id;
    conmon_network_info networks;
    uint16_t server_flags;
    uint32_t server_values[2];

    uint16_t max_body_size;
    bool local_ready;
    bool remote_ready;
    bool full_list;  // keeps full rx status lists (never set in this system)
    conmon_rx_table* subscriptions;
    conmon_rx_table* full_list_table;

    // While a message is delivered: its sender's name (when known) and the message.
    const char* delivering_sender;
    const uint8_t* delivering_message;

    void* context;
    conmon_client_callback connection_state_callback;
    conmon_client_event_callback event_callback;
    conmon_client_callback networks_callback;
    conmon_client_callback dante_device_name_callback;
    conmon_client_rx_status_callback rx_status_callback;
    conmon_client_handler_entry handlers[CONMON_CHANNEL_TYPE_COUNT][CONMON_DIRECTION_COUNT];

    uint8_t tx_buffer[CONMON_IPC_BUFFER_SIZE];
    // The datagrams read from the service at one readiness of the socket, in arrival order.
    uint8_t rx_buffers[CONMON_CLIENT_RX_BATCH][CONMON_IPC_BUFFER_SIZE];
};

// ---- Logging through the environment's logger.
aud_log* conmon_client_log(const conmon_client* client);

// ---- Time. The client judges the service's silence and its unanswered requests on its
// loop's run time (aud_event_loop_run_time): time in which the loop's owner held it does not
// count, however long. Its timers run on the monotonic clock.
aud_timeval conmon_client_run_time(const conmon_client* client);
// The monotonic time (the timers' clock) at which the run time reaches `at` unless the loop is
// held again.
aud_timeval conmon_client_timer_time(const conmon_client* client, const aud_timeval& at);

// ---- Domain state and the flags derived from it (conmon_client_state.cpp).
conmon_client_domain_state conmon_client_get_domain_state(const conmon_client* client);
// Recomputes the ready flags and returns the event flags raised (0x10, 0x20).
uint32_t conmon_client_update_ready(conmon_client* client);
// Recomputes the maximum control body size and returns the event flag raised (0x40).
uint32_t conmon_client_update_max_body_size(conmon_client* client);
// Runs the client-event callback with the flags when any is set.
void conmon_client_raise_event(conmon_client* client, uint32_t flags);
// The connection's state changed to CONNECTED: ready flags, flag 0x08, event callback.
void conmon_client_on_connection_changed(conmon_client* client);
// Clears the direction-1 handlers of channel types 1 to 8 and the subscription table.
void conmon_client_forget_remote(conmon_client* client);
// The core component's event handler.
void conmon_client_on_component_event(dapi_component* component, const dapi_component_event* event);

// ---- The ad-hoc path (conmon_client_send.cpp).
// The domain is changing: while the client is still ad-hoc, CLEAR_REMOTE is sent.
void conmon_client_adhoc_domain_changing(conmon_client* client);

// ---- Connection data (conmon_client_events.cpp).
// Stores a CONNECT response and brings the channel sockets up to date.
void conmon_client_set_ipc_connect_response_data(conmon_client* client,
                                                 const conmon_ipc_connect_response* response);
// Forgets what the connection told (on every disconnect).
void conmon_client_reset_connection_data(conmon_client* client);
// An event datagram from the service (it has passed the checks).
void conmon_client_handle_local_event_message(conmon_client* client, const uint8_t* datagram,
                                              size_t size);
// The subscription entries one rx status list changed, each listed once.
struct conmon_rx_changes {
    unsigned count;
    const conmon_rx_entry* entries[CONMON_RX_TABLE_SIZE];
};
// Applies an rx status list (SUBSCRIBE response or RX_STATUS event) to the client's
// tables. A subscription list updates only the entries the client's own subscribe made;
// the status of any other name is ignored.
aud_error conmon_client_process_rx_status(conmon_client* client, const uint8_t* datagram,
                                          size_t size, conmon_rx_changes* changes);
// Runs the rx-status callback with the changed entries when there are any.
void conmon_client_notify_rx_status(conmon_client* client, const conmon_rx_changes* changes);
// Delivers a received ConMon message to the handler of (channel type, direction); a sender
// name (optional) is remembered for conmon_client_device_name_for_id during the call.
// Channel types above 8 and directions above 1 are dropped.
void conmon_client_deliver(conmon_client* client, uint16_t channel_type, uint16_t direction,
                           const char* sender_name, const uint8_t* message);

// ---- Channels.
// The handler the client gives its channel sockets.
void conmon_client_handle_channel_message(void* context, uint16_t channel_type,
                                          const uint8_t* message);
// The metering channel's local port (0 without one).
uint16_t conmon_client_metering_port(const conmon_client* client);

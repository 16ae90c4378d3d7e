// The client of the local Dante configuration manager, which decides the network
// interfaces the computer's Dante device uses. It connects over dgcp2 (UDP, 127.0.0.1 port
// 8850 unless told otherwise), announces the application as a process, receives the
// interfaces offered (options) and the manager's state, and sends a new primary and
// secondary interface with SET_CONFIG. Everything runs on the thread that drives the
// environment's event loop.
#pragma once

#include <cstdint>

#include "dante/cmm/cmm_types.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"

struct cmm_client;
struct dapi_handle;

inline constexpr uint16_t CMM_DEFAULT_SERVER_PORT = 8850;

// Connection states.
enum : uint32_t {
    CMM_CONNECTION_INITIALISED = 0,
    CMM_CONNECTION_CONNECTING = 1,
    CMM_CONNECTION_CONNECTED = 2,
};

// Flags of a client event.
enum : uint32_t {
    CMM_EVENT_REQUEST_DONE = 0x01,  // the active request ended
    CMM_EVENT_CONNECTION = 0x02,    // the connection state changed
    CMM_EVENT_PROCESS_LOCK = 0x04,  // this process's lock flag changed
    CMM_EVENT_OPTIONS = 0x08,       // the options changed
    CMM_EVENT_STATE = 0x10,         // the state changed
};

struct cmm_event {
    uint32_t flags;
    aud_error result;  // how the request ended, or why the connection ended
};

typedef void (*cmm_client_event_callback)(cmm_client* client, const cmm_event* event);

// A client on the root handle's environment. Null for a null handle, a handle without
// environment or component registry, a registry whose mode is missing or neither 1 nor 2,
// and when the client cannot be made.
cmm_client* cmm_client_new(dapi_handle* handle);
// A client on the environment, with a component on the environment's registry when it has
// one, driven by the environment's event loop when it has one. Null when it cannot be made.
cmm_client* cmm_client_new_with_env(aud_env* env);

// The server's port on 127.0.0.1 (0: 8850). INVALIDPARAMETER for null.
aud_error cmm_client_set_server_port(cmm_client* client, uint16_t port);

// Opens the client's socket to the server and readies the dgcp2 client (keepalives every
// 10 s, server gone after 31 s of silence); process_name (at most 63 characters are kept)
// names this process to the manager. INVALIDPARAMETER for null; every other error of the
// steps.
aud_error cmm_client_init(cmm_client* client, const char* process_name);

// Plain stores; ignored for a null client.
void cmm_client_set_context(cmm_client* client, void* context);
void* cmm_client_get_context(const cmm_client* client);
void cmm_client_set_event_callback(cmm_client* client, cmm_client_event_callback callback);

// Sends CONNECT. INVALIDPARAMETER for null; INVALIDSTATE while a request is active.
aud_error cmm_client_connect(cmm_client* client);
// Sends DISCONNECT (the active request ends); SUCCESS at once while not connected or
// connecting. INVALIDPARAMETER for null.
aud_error cmm_client_disconnect(cmm_client* client);
// Sends a new config and/or lock value. INVALIDPARAMETER for a null argument;
// INVALIDSTATE while a request is active or while not connected.
aud_error cmm_client_set_system_config(cmm_client* client, const cmm_set_config_request* request);

// Closes the dgcp2 client and the socket and forgets the active request; null is ignored.
void cmm_client_close(cmm_client* client);
// Closes the client when still open, releases its component and frees it; null is ignored.
void cmm_client_delete(cmm_client* client);

// Getters; 0 or null for a null client. Info, options and state are null until received
// on the current connection.
uint32_t cmm_client_get_connection_state(const cmm_client* client);
bool cmm_client_is_request_active(const cmm_client* client);
const cmm_process* cmm_client_get_process(const cmm_client* client);
cmm_interface_list* cmm_client_get_edit_config(cmm_client* client);
const cmm_info* cmm_client_get_info(const cmm_client* client);
const cmm_interface_list* cmm_client_get_options(const cmm_client* client);
const cmm_state* cmm_client_get_state(const cmm_client* client);

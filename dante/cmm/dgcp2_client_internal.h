// The dgcp2 client record and its keepalive machinery, shared by the client's source
// files (and read by its tests).
#pragma once

#include "dante/cmm/dgcp2_client.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_timer.h"

enum : uint32_t {
    DGCP2_CLIENT_FLAG_SERVER_ADDRESS = 0x1,  // datagrams go to and come from `server`
    DGCP2_CLIENT_FLAG_KEEPALIVES = 0x2,
};

struct dgcp2_request {
    dgcp2_message message;
    bool in_use;
};

struct dgcp2_client {
    aud_env* env;
    aud_log* log;
    aud_event_loop* loop;  // null when the caller drives the client with dgcp2_client_process
    uint8_t form;
    uint32_t flags;
    bool connection_oriented;
    bool keep_disconnecting;  // a sent DISCONNECT waits for its response in DISCONNECTING
    dgcp2_client_id id;
    aud_socket socket;
    aud_sockaddr server;
    uint32_t state;
    uint16_t seqnum;  // the next sequence number to send

    // Keepalives. Both timers are reusable and belong to the client from
    // dgcp2_client_set_keepalives until dgcp2_client_close: a receive timer that has fired
    // is stopped, not freed, so the client can always restart or stop it.
    uint16_t keepalive_version;
    aud_timeval send_interval;
    aud_timeval recv_interval;
    aud_timeval last_send;     // time of the last request or keepalive sent
    aud_timeval last_recv;     // time of the last server message (or of the CONNECT)
    aud_timeval recv_due;      // when the server counts as gone
    aud_timeval held_at_recv;  // the loop's holds in total when the wait for the server began
    aud_timer* send_timer;
    aud_timer* recv_timer;
    dgcp2_message keepalive;
    uint16_t keepalive_seqnum;
    bool keepalive_sent;

    dgcp2_request* requests;
    uint16_t request_count;
    dgcp2_request* active;

    dgcp2_message received;
    dgcp2_client_event_callback callback;
    void* context;
};

// Runs the event callback, when there is one.
void dgcp2_client_notify(dgcp2_client* client, uint32_t flags, dgcp2_request* request,
                         const dgcp2_message* message, aud_error result);

// Sends the prepared keepalive and notes its sequence number and the time.
aud_error dgcp2_client_send_keepalive(dgcp2_client* client);

// Restarts the wait for the server: the server counts as gone one receive interval from
// now. Only notes the time without the event loop.
aud_error dgcp2_client_update_recv_keepalive_timer(dgcp2_client* client);
// Stops the wait for the server (a disconnected client waits for nothing).
void dgcp2_client_stop_recv_keepalive_timer(dgcp2_client* client);

// The server is gone: state DISCONNECTED and the event {STATE_CHANGED | CONNECTION_FAILED,
// TIMEDOUT}.
void dgcp2_client_server_gone(dgcp2_client* client);

// The timer callbacks, and what they do at a given time.
void dgcp2_client_keepalive_send_timer(int cause, aud_timer* timer);
void dgcp2_client_keepalive_recv_timer(int cause, aud_timer* timer);
// due: when the send timer was due. Sends nothing when it fires more than one send
// interval late.
void dgcp2_client_keepalive_send_due(dgcp2_client* client, const aud_timeval* due,
                                     const aud_timeval* now);
// At recv_due the server is gone, unless the check runs 6 s or more late: then the wait is
// started again instead.
void dgcp2_client_keepalive_recv_due(dgcp2_client* client, const aud_timeval* now);

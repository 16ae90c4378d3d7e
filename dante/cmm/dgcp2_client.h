// The dgcp2 client: a small request-response protocol over UDP. The client owns its
// message buffers, numbers what it sends, matches responses to requests, passes the
// server's events on, keeps a connection alive with keepalive messages and declares the
// server gone when it stays silent for the receive interval.
#pragma once

#include <cstdint>

#include "dante/cmm/dgcp2_message.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_time.h"

struct dgcp2_client;
struct dgcp2_request;

// Connection states of a connection-oriented client.
enum : uint32_t {
    DGCP2_STATE_DISCONNECTED = 0,
    DGCP2_STATE_CONNECTING = 1,
    DGCP2_STATE_CONNECTED = 2,
    DGCP2_STATE_DISCONNECTING = 3,
};

// Flags of a client event.
enum : uint32_t {
    DGCP2_EVENT_STATE_CHANGED = 0x01,
    DGCP2_EVENT_CONNECTION_FAILED = 0x02,  // with STATE_CHANGED: the server went away
    DGCP2_EVENT_RESPONSE = 0x04,           // a response to a request
    DGCP2_EVENT_SERVER_EVENT = 0x08,       // an event message from the server
};

// What the event callback receives. request and message may be null; the message is the
// received response or event and is valid during the callback only. result is SUCCESS, the
// error a response's status stands for, or why the connection ended.
struct dgcp2_client_event {
    uint32_t flags;
    dgcp2_request* request;
    const dgcp2_message* message;
    aud_error result;
};

typedef void (*dgcp2_client_event_callback)(dgcp2_client* client, const dgcp2_client_event* event,
                                            void* context);

// A client of the form (1 or 2) with request_count request buffers. With use_event_loop
// the environment's event loop drives it (socket callback, keepalive timers); that fails
// with INVALIDPARAMETER when the environment has no loop. NOMEMORY.
aud_error dgcp2_client_new(aud_env* env, bool use_event_loop, uint8_t form, uint16_t request_count,
                           dgcp2_client** client);

// Closes the client (dgcp2_client_close) and frees it with its requests; null is ignored.
void dgcp2_client_delete(dgcp2_client* client);

// Takes the socket (which the caller keeps owning). Without a client id the id is eight
// zero bytes and the socket's local port. With a server address datagrams go to, and must
// come from, that address; otherwise the socket must be connected. INVALIDPARAMETER for a
// null client or the invalid socket; the error of registering the socket's read callback.
aud_error dgcp2_client_initialise(dgcp2_client* client, const dgcp2_client_id* id,
                                  aud_socket socket, bool connection_oriented,
                                  bool keep_disconnecting, const aud_sockaddr* server);

// Switches keepalives on: a keepalive (opcode 0 of that protocol version) every send
// interval, and the server counts as gone after a receive interval without a message.
// INVALIDPARAMETER for a null client or interval or version 0.
aud_error dgcp2_client_set_keepalives(dgcp2_client* client, uint16_t version,
                                      const aud_timeval* send_interval,
                                      const aud_timeval* recv_interval);

aud_error dgcp2_client_set_event_callback(dgcp2_client* client,
                                          dgcp2_client_event_callback callback, void* context);

// The first free request, marked in use: NOBUFS when every request is in use, NOTFOUND
// when the client has none.
aud_error dgcp2_client_take_request(dgcp2_client* client, dgcp2_request** request);
// The request's message buffer, to write a head and body into (null for null).
dgcp2_message* dgcp2_request_get_message(dgcp2_request* request);
// Clears the request's in-use flag; null is ignored.
void dgcp2_client_release_request(dgcp2_client* client, dgcp2_request* request);

// Sends a request written into its message. A connection-oriented client sends only
// CONNECT while disconnected, only DISCONNECT while connecting or disconnecting, and
// anything but CONNECT while connected: a request refused so gives INVALIDSTATE and is
// released. Another client may not send CONNECT or DISCONNECT (INVALIDPARAMETER). A send
// error is returned and the caller releases the request, except that a DISCONNECT whose
// server is gone (CONNREFUSED, CONNRESET) ends the connection as if it had been sent.
aud_error dgcp2_client_send_request(dgcp2_client* client, dgcp2_request* request);

// Gives the message the next sequence number and sends it.
aud_error dgcp2_client_send_message(dgcp2_client* client, dgcp2_message* message);

// The most datagrams one call of dgcp2_client_process reads: a flooding server cannot hold
// the event loop's turn, and timers run between batches.
inline constexpr unsigned DGCP2_CLIENT_READ_BATCH = 32;

// Reads and dispatches the waiting datagrams, at most DGCP2_CLIENT_READ_BATCH (the rest wait
// for the next call: the socket stays readable). Without the event loop a connected client
// with keepalives also checks them and gives the next deadline (absolute, optional).
aud_error dgcp2_client_process(dgcp2_client* client, aud_timeval* next_deadline);

// Keepalive check of a client without event loop: declares the server gone after the
// receive interval without a message, else sends a keepalive when the send interval has
// passed since the last send. next_deadline (optional, absolute) is the earlier of the two.
aud_error dgcp2_client_check_keepalives(dgcp2_client* client, aud_timeval* next_deadline);

// Removes the socket from the event loop, deletes the keepalive timers, forgets the socket
// and resets the sequence counter; null is ignored.
void dgcp2_client_close(dgcp2_client* client);

// Getters (0 or null for a null client).
uint32_t dgcp2_client_get_state(const dgcp2_client* client);
aud_socket dgcp2_client_get_socket(const dgcp2_client* client);

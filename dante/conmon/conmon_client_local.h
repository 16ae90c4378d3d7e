// The ConMon client's connection to the ConMon service on the same computer: one UDP socket
// connected to the service's address, a connection state, the 16-bit sequence counter and
// the connect slot. It opens and closes the connection, sends requests with or without a
// response, reads the socket and matches each response to its request slot.
//
// A connection is made only on demand and never re-made by itself. While CONNECTED it watches
// the service (with the environment's event loop): every keepalive interval it sends KEEPALIVE
// (head only, no slot; the service answers it), and it declares the service lost when nothing
// came from the service for the connection timeout, or when a send or read on the socket was
// refused (the service's port is closed), when the service answers a request with "Invalid
// State" (it does not know this client: it restarted between two KEEPALIVEs), or when three
// requests in a row went unanswered for the request timeout. Time in which the event loop did
// not run (its owner held it) is neither silence nor waiting for an answer: the watch counts
// only the loop's run time, and reads what waits at the socket before it judges. A lost service
// ends the connection like a disconnect (NO_CONNECTION, reason "service lost"; DISCONNECT is sent
// when the service may still hold the client, so that it ends the client's subscriptions) and is
// reported to the client: the connection-state callback and client event 0x08 (local connection
// changed). Reconnecting is the application's choice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_request.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_time.h"
#include "dante/runtime/aud_timer.h"

struct conmon_client_local {
    conmon_client* client;
    aud_env* env;
    aud_socket socket;  // AUD_SOCKET_INVALID while closed
    uint16_t state;     // conmon_client_connection_state
    uint16_t sequence;  // next sequence number: starts at 1, skips 0
    conmon_request_slot connect_slot;

    // The watch on the service while CONNECTED (conmon_client_watch.cpp).
    aud_timer* watch_timer;       // recurring every keepalive interval; null without a loop
    aud_timeval last_heard;       // when the service last sent anything (run time)
    aud_timeval held_at_watch;    // the loop's holds in total when the watch last ran
    bool refused;                 // a send or read was refused since the last check
    uint16_t keepalive_sequence;  // of the last KEEPALIVE sent
    unsigned unanswered;          // requests timed out since the last answered one
    uint16_t lost_reason;         // conmon_client_lost_reason
};

// NOMEMORY when allocation fails.
aud_error conmon_client_local_new(conmon_client* client, conmon_client_local** connection);
// Disconnects and frees; null is ignored.
void conmon_client_local_delete(conmon_client_local* connection);

// Starts a connection: INVALIDSTATE unless NO_CONNECTION; the errors of finding the
// service's address, opening the socket and sending CONNECT. On success the state is
// CONNECTING and the connect slot holds the request with the callback.
aud_error conmon_client_local_connect(conmon_client_local* connection,
                                      conmon_client_response_fn callback);
// Ends the connection in any state: DISCONNECT when the socket is open, then the client's
// connection data are reset and the connect slot is freed without its callback.
aud_error conmon_client_local_disconnect(conmon_client_local* connection);

// Sends CONNECT on the connect slot in the client's current protocol version.
// INVALIDSTATE while the connect slot is in use; a send failure closes the socket.
aud_error conmon_client_local_send_connect(conmon_client_local* connection,
                                           conmon_client_response_fn callback);
// Moves the connection to CONNECTED (when it is not already) and tells the client.
void conmon_client_local_set_connected(conmon_client_local* connection);

// Sends the request of `length` bytes in the client's transmit buffer. NOTCONN in
// NO_CONNECTION. With a callback or an out-parameter a request slot is taken (NOBUFS when
// none is free) and handed back through the out-parameter; a send error frees it. With
// neither, no slot is taken and the request is marked as wanting no response when the
// service honours that mark.
aud_error conmon_client_local_send_request(conmon_client_local* connection,
                                           conmon_client_response_fn callback,
                                           conmon_client_request_id* request_id, size_t length);
// Sends a message of `length` bytes in the client's transmit buffer without a slot
// (CLEAR_REMOTE, DISCONNECT). NOTCONN while the socket is closed.
aud_error conmon_client_local_send_no_slot(conmon_client_local* connection, size_t length);

// A connection refusal or reset while CONNECTING ends the attempt (the connect callback
// receives the error) and returns true; while CONNECTED it is noted for the watch, which
// declares the service lost on the loop's next step, and returns true; else false.
bool conmon_client_local_on_socket_error(conmon_client_local* connection, aud_error error);

// ---- The watch on the service (conmon_client_watch.cpp).
// Starts the watch on entering CONNECTED (nothing without an event loop or with a zero
// keepalive interval); stops it; deletes its timer.
void conmon_client_local_watch_start(conmon_client_local* connection);
void conmon_client_local_watch_stop(conmon_client_local* connection);
void conmon_client_local_watch_delete(conmon_client_local* connection);
// The service sent a datagram.
void conmon_client_local_heard(conmon_client_local* connection);
// A response to one of the client's requests arrived: the run of unanswered ones ends.
void conmon_client_local_answered(conmon_client_local* connection);
// A send or read was refused while CONNECTED: the watch checks at once (on the loop's next
// step, outside the caller's call).
void conmon_client_local_refused(conmon_client_local* connection);
// Whether a response is the answer to the last KEEPALIVE.
bool conmon_client_local_is_keepalive_response(const conmon_client_local* connection,
                                               uint16_t opcode, uint16_t sequence);
// Ends the connection after the service was lost (conmon_client_local.cpp): DISCONNECT when
// the service may still hold the client (silent, unanswered), the socket closed, the
// connection data reset, the state NO_CONNECTION, and the client told.
void conmon_client_local_on_service_lost(conmon_client_local* connection,
                                         conmon_client_lost_reason reason);

// Reads the datagrams waiting at the socket, at most CONMON_CLIENT_RX_BATCH, and processes
// them; *received is how many were read. INTERRUPTED is returned; other failures are logged.
aud_error conmon_client_local_read_batch(conmon_client* client, unsigned* received);
// Reads a batch of datagrams from the socket and processes them; without an event loop it then
// also reads the channel sockets. INTERRUPTED is returned; other failures are logged.
aud_error conmon_client_process_sockets_inner(conmon_client* client);

// Processes one received datagram: the checks, then events to the client and responses to
// their request slots. INVALIDDATA for a datagram that fails the checks.
aud_error conmon_client_process_local_message(conmon_client* client, const uint8_t* datagram,
                                              size_t size);

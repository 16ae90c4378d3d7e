// The TLS TCP channel to a Dante Domain Manager: one TLS connection that carries the framed
// messages of the channel. Network work runs on an I/O thread of the client's own, which
// exists only from connect to close; everything the caller sees (state changes, received
// frames) reaches the thread of the Dante event loop through an event queue whose wake
// socket that loop watches (tls_tcp_client_add_wake_sockets, tls_tcp_client_process_events).
// The host name is looked up on a detached thread of its own that close and delete never wait
// for (a DNS server that never answers holds a lookup for tens of seconds); what it finds after
// a close goes nowhere.
//
// A received frame is bounded by its stated length and by a ceiling: a peer that announces
// more is disconnected, never obeyed. So is a peer whose frames pile up unread while the event
// loop is busy (more than 65536 frames or 16 MiB waiting), and one whose frame is not complete
// 30 s after its first bytes reached the event loop (a header followed by silence), 30 s of the
// loop's run time: a hold of the loop's owner is no silence of the peer's. Each such close
// prints "Closing the TLS TCP channel to <host>:<port>: <reason>".
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_sockaddr.h"
#include "platform/tls/tls_trust_settings.h"

struct tls_tcp_client;

enum tls_tcp_client_state : uint32_t {
    TLS_TCP_CLIENT_CLOSED = 0,
    TLS_TCP_CLIENT_CONNECTING = 1,
    TLS_TCP_CLIENT_CONNECTED = 2,
};

typedef void (*tls_tcp_client_state_callback)(tls_tcp_client* client, tls_tcp_client_state state,
                                              void* context);
typedef void (*tls_tcp_client_message_callback)(tls_tcp_client* client, uint32_t type,
                                                const uint8_t* payload, size_t length,
                                                void* context);

// The sync words of the frames it reads and writes. INVALIDPARAMETER for a null out; FAULT
// when the client cannot be made.
aud_error tls_tcp_client_new(aud_env* env, uint32_t receive_sync, uint32_t send_sync,
                             tls_tcp_client** client);
// Detaches the callbacks, closes an open connection, frees and clears the pointer.
void tls_tcp_client_delete(tls_tcp_client** client);

// Makes the TLS context with the PEM certificate as its only trust anchor (peer
// verification on; a peer without a certificate fails) and the event queue. The client is
// then ready to connect. INVALIDDATA for a text without a certificate; a system error as its
// code; FAULT otherwise ("Failed to initialise tls_tcp_client: " printed).
aud_error tls_tcp_client_set_ca_certificate(tls_tcp_client* client, const char* pem);
// Where the system trust store is, for tls_tcp_client_verify_with_system_store.
aud_error tls_tcp_client_set_trust_settings(tls_tcp_client* client,
                                            const TlsTrustSettings& settings);
aud_error tls_tcp_client_set_context(tls_tcp_client* client, void* context);
aud_error tls_tcp_client_set_state_callback(tls_tcp_client* client,
                                            tls_tcp_client_state_callback callback);
aud_error tls_tcp_client_set_message_callback(tls_tcp_client* client,
                                              tls_tcp_client_message_callback callback);

// Starts connecting (only when ready and not connected: otherwise nothing happens); the
// connecting report is made during the call.
void tls_tcp_client_connect(tls_tcp_client* client, const char* host, uint16_t port);
// Closes (when connecting or connected): the I/O thread is stopped and joined, queued
// events are dropped, and the closed report is made during the call.
void tls_tcp_client_close(tls_tcp_client* client);
// Queues one frame; ignored without a connection. MSGSIZE for a payload whose frame would
// not fit in 32 bits.
aud_error tls_tcp_client_send(tls_tcp_client* client, uint32_t type, const uint8_t* data,
                              size_t length);

// Adds the event queue's socket to the read set (at most 1024 entries, no duplicates).
aud_error tls_tcp_client_add_wake_sockets(tls_tcp_client* client, aud_socket_set* set);
// The event queue's socket (AUD_SOCKET_INVALID before the CA certificate is set).
aud_socket tls_tcp_client_get_wake_socket(const tls_tcp_client* client);
// Runs the queued events on the calling thread (the event loop's).
void tls_tcp_client_process_events(tls_tcp_client* client);
// How long a frame whose first bytes arrived may take to complete (30 s unless set); it is
// measured on the run time of the environment's event loop (run_time_deadline.h).
void tls_tcp_client_set_frame_timeout(tls_tcp_client* client, uint32_t milliseconds);

// How the next connections check the server. Without a check the chain must verify
// against the CA certificate. The pin checks only the server's own certificate's key; the
// store check verifies the whole chain against the system store and the certificate
// against the host connected to. An empty chain is never accepted.
void tls_tcp_client_clear_verification(tls_tcp_client* client);
aud_error tls_tcp_client_pin_fingerprint(tls_tcp_client* client, const char* fingerprint);
void tls_tcp_client_verify_with_system_store(tls_tcp_client* client);

// While connected: the IPv4 address and port of the local (remote 0) or remote end.
// NOTCONN otherwise.
aud_error tls_tcp_client_get_endpoint(const tls_tcp_client* client, int remote,
                                      aud_sockaddr* address);

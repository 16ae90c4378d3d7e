// The Dante Domain Manager client: one per root handle. It finds or is given a Domain
// Manager server, identifies it and logs in over HTTPS, opens the TLS TCP channel, receives
// the list of domains the user may work in, keeps one of them current, sends keep-alives and
// carries DDP packets between the runtime and the Domain Manager. It tells the root handle of
// every change of the current domain and of the connection through three hooks, and reports
// its own progress to one changes callback.
//
// Everything runs on the thread that drives the Dante event loop; the TLS TCP client's I/O
// thread reaches the handler only through the wake socket the loop watches.
//
// Operations that change the handler (start/stop discovery, connect to host, login, logout,
// select domain) never report their own synchronous effects through the changes callback:
// the caller learns them from the result and dante_domain_handler_get_state. What happens
// later (server found, login result, channel state, messages) is reported once per event.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/domain/dante_domain.h"
#include "dante/domain/ddm_discovery.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "platform/tls/tls_trust_settings.h"

struct dapi_handle;
struct dante_domain_handler;

// The hooks through which the client reaches its owner (the root handle); each may be null.
struct dante_domain_handler_hooks {
    // A DDP packet arrived from the Domain Manager.
    aud_error (*ddp_packet)(dapi_handle* owner, const uint8_t* packet, size_t length);
    // The current domain, or its access, policy flags or capability mask changed.
    void (*domain_changed)(dapi_handle* owner);
    // The client became CONNECTED or stopped being CONNECTED.
    uint32_t (*connection_changed)(dapi_handle* owner);
};

// The state the client reports outward. Values 3 and 4 (a Domain Manager identified or
// being identified, no login asked for) and 7 (an unknown internal state) have no name.
enum dante_domain_handler_state : uint32_t {
    DANTE_DOMAIN_HANDLER_STATE_DISABLED = 0,
    DANTE_DOMAIN_HANDLER_STATE_DISCOVERING = 1,
    DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED = 2,
    DANTE_DOMAIN_HANDLER_STATE_CONNECTING = 5,
    DANTE_DOMAIN_HANDLER_STATE_CONNECTED = 6,
};

// The name of an outward state: "DISABLED", "DISCOVERING", "DISCONNECTED", "CONNECTING",
// "CONNECTED", else "???".
const char* dante_domain_handler_state_to_string(dante_domain_handler_state state);

// What one report of the changes callback carries.
enum : uint32_t {
    DANTE_DOMAIN_HANDLER_CHANGE_ERROR = 0x1,           // the error code is valid
    DANTE_DOMAIN_HANDLER_CHANGE_STATE = 0x2,           // the outward state changed
    DANTE_DOMAIN_HANDLER_CHANGE_CURRENT_DOMAIN = 0x4,  // another domain is current
    DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST = 0x8,     // the domain list changed
};

struct dante_domain_handler_changes {
    dante_domain_handler* handler;
    uint32_t flags;
    aud_error error;
};

// The flags and the error of a change record (0 for a null record).
uint32_t dante_domain_handler_changes_get_flags(const dante_domain_handler_changes* changes);
aud_error dante_domain_handler_changes_get_error(const dante_domain_handler_changes* changes);

typedef void (*dante_domain_handler_changes_callback)(const dante_domain_handler_changes* changes,
                                                      void* context);

// The keep-alive interval used when none is given.
inline constexpr uint32_t DANTE_DOMAIN_HANDLER_DEFAULT_KEEPALIVE_SECONDS = 120;

// Makes the client on the environment for its owner, with the hooks (copied when given) and
// the keep-alive interval (120 s when none is given). The list starts with the ad-hoc
// pseudo-domain, which becomes current (the domain-changed hook runs during the call); the
// state is DISABLED. INVALIDPARAMETER for a null environment or out (set to null first);
// NOMEMORY, freeing what was made.
aud_error dante_domain_handler_new(aud_env* env, dapi_handle* owner,
                                   const dante_domain_handler_hooks* hooks,
                                   const uint32_t* keepalive_seconds,
                                   dante_domain_handler** handler);

// Frees the client and everything it owns; null is ignored.
void dante_domain_handler_delete(dante_domain_handler* handler);

// The callback of every report, with its context (either may be null).
void dante_domain_handler_set_changes_callback(dante_domain_handler* handler,
                                               dante_domain_handler_changes_callback callback,
                                               void* context);

// The trust material of the HTTPS login and of the channel (the shipped defaults until set).
// INVALIDSTATE unless DISABLED, DISCOVERING or DISCONNECTED; a certificate error of the
// channel's CA text.
aud_error dante_domain_handler_set_trust_settings(dante_domain_handler* handler,
                                                  const TlsTrustSettings& settings);

// The DNS server, search domain and times of the next discoveries (by default the
// interface's resolver and the standard times). INVALIDPARAMETER for a null handler.
aud_error dante_domain_handler_set_discovery_settings(dante_domain_handler* handler,
                                                      const ddm_discovery_settings& settings);

// Looks for a Domain Manager on the interface (index 0: the first interface that is up) by
// unicast and multicast DNS. From DISABLED or DISCONNECTED (INVALIDSTATE elsewhere);
// NOTFOUND when no interface is up; the discovery's start error. DISCOVERING.
aud_error dante_domain_handler_start_discovery(dante_domain_handler* handler,
                                               uint32_t interface_index);
// Stops the discovery: DISABLED. INVALIDSTATE unless DISCOVERING.
aud_error dante_domain_handler_stop_discovery(dante_domain_handler* handler);

// Takes the server to log in to (port 0 means 8999), stopping a discovery first. From
// DISABLED, DISCOVERING or DISCONNECTED (INVALIDSTATE elsewhere): DISCONNECTED.
// INVALIDPARAMETER for a null handler or host.
aud_error dante_domain_handler_connect_to_host(dante_domain_handler* handler, const char* host,
                                               uint16_t port);

// Logs in to the known server: identifies it, logs in, opens the channel and waits for the
// domain list (CONNECTING, then CONNECTED or DISCONNECTED with an error, reported). The
// credentials are kept only until the login request is made. INVALIDSTATE unless
// DISCONNECTED (or identified without a login); NOTSUPPORTED without a server.
aud_error dante_domain_handler_login(dante_domain_handler* handler, const char* user,
                                     const char* password);

// Ends the session: the channel is closed without an error report; DISCONNECTED.
// INVALIDSTATE in DISABLED, DISCOVERING and DISCONNECTED.
aud_error dante_domain_handler_logout(dante_domain_handler* handler);

// The server's host and port. INVALIDPARAMETER for nulls; INVALIDSTATE while DISABLED or
// DISCOVERING; NOTSUPPORTED when no server is set. The host text lives until the server
// changes.
aud_error dante_domain_handler_get_server_address(const dante_domain_handler* handler,
                                                  const char** host, uint16_t* port);

// The domain list, the ad-hoc pseudo-domain first; the all-zero record for an index beyond.
size_t dante_domain_handler_get_domain_count(const dante_domain_handler* handler);
dante_domain dante_domain_handler_get_domain_by_index(const dante_domain_handler* handler,
                                                      size_t index);

// Makes the listed domain with the uuid current. INVALIDSTATE unless CONNECTED; NOTFOUND
// when no entry has the uuid.
aud_error dante_domain_handler_select_domain(dante_domain_handler* handler, const uint8_t* uuid);

// Sends a DDP packet to the Domain Manager and restarts the keep-alive interval.
// INVALIDPARAMETER for a null handler or packet; INVALIDSTATE unless CONNECTED.
aud_error dante_domain_handler_send_ddp(dante_domain_handler* handler, const uint8_t* packet,
                                        size_t length);

// A copy of the list entry of the current domain; the all-zero record when the list has no
// such entry or for a null handler. In the ad-hoc pseudo-domain the uuid is all 0xFF.
dante_domain dante_domain_handler_get_current_domain(const dante_domain_handler* handler);

// The current domain's capability mask and policy flags as the Domain Manager last gave
// them (0 before any domain list arrived, and for a null handler).
uint32_t dante_domain_handler_get_capability_mask(const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_policy_flags(const dante_domain_handler* handler);

// The outward state (DISABLED for a null handler).
dante_domain_handler_state dante_domain_handler_get_state(const dante_domain_handler* handler);

// The IPv4 address and port of the local (remote 0) or remote (remote 1) end of the
// Domain Manager channel. INVALIDPARAMETER for a null handler or address; NOTCONN unless
// the client is CONNECTED.
aud_error dante_domain_handler_get_ddm_endpoint(const dante_domain_handler* handler, int remote,
                                                aud_sockaddr* address);

// The Dante Domain Manager client: one per root handle. It keeps the list of domains the
// user may work in and the current domain, tells the root handle of every change of the
// current domain and of the Domain Manager connection through three hooks, and carries DDP
// packets between the runtime and the Domain Manager.
//
// Until a Domain Manager is configured and logged in to, the client is DISABLED: its list
// holds only the ad-hoc pseudo-domain, which is current; it is never CONNECTED, so DDP
// packets cannot be sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/domain/dante_domain.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"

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

// Sends a DDP packet to the Domain Manager. INVALIDPARAMETER for a null handler or packet;
// INVALIDSTATE unless the client is CONNECTED.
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

// The component registry of a root handle: it hands out component ids, keeps the
// registered components in registration order, and fans the root handle's domain and
// Domain Manager connection notices out to them as component events.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_list.h"
#include "dante/runtime/aud_sockaddr.h"

struct ddp_demux;

// Size of a domain id.
inline constexpr unsigned DAPI_DOMAIN_ID_SIZE = 16;

// The current domain as the registry hands it to components.
struct dapi_domain_info {
    uint8_t domain_id[DAPI_DOMAIN_ID_SIZE];
    uint32_t capability_mask;
    uint32_t policy_flags;
};

// What a registry without domain-information hook gives: the ad-hoc id (all 0xFF),
// capability mask 5 and policy flags 3.
inline constexpr uint32_t DAPI_DEFAULT_CAPABILITY_MASK = 5;
inline constexpr uint32_t DAPI_DEFAULT_POLICY_FLAGS = 3;

// The Domain Manager connection state a component holds.
enum : uint32_t {
    DAPI_DDM_STATE_DISCONNECTED = 1,
    DAPI_DDM_STATE_CONNECTED = 2,
};

// The root handle's hooks, each called with the context (the root handle). Any may be
// null.
struct dapi_registry_hooks {
    void* context;
    uint32_t (*get_mode)(void* context);
    ddp_demux* (*get_ddp_demux)(void* context);
    void (*get_domain_info)(void* context, dapi_domain_info* info);
    // remote 0: the local end, 1: the remote end of the Domain Manager connection.
    aud_error (*get_ddm_endpoint)(void* context, int remote, aud_sockaddr* address);
    uint32_t (*get_ddm_state)(void* context);
};

// The largest component id.
inline constexpr uint16_t DAPI_COMPONENT_ID_MAX = 0x7FFF;

struct dapi_registry {
    aud_env* env;
    aud_list components;  // of dapi_core_component, in registration order
    uint16_t id_base;     // never given to a component
    uint16_t id_max;
    uint16_t id_next;  // where the search for a free id starts
    dapi_registry_hooks hooks;
    bool notifying;  // while component events are being sent
};

// Stores the environment and the hooks (all absent without hooks), empties the component
// list and attaches the registry to the environment. INVALIDPARAMETER for a null registry
// or environment.
aud_error dapi_registry_init(dapi_registry* registry, aud_env* env,
                             const dapi_registry_hooks* hooks);

// Detaches the registry from its environment. INVALIDPARAMETER for null; INVALIDSTATE,
// changing nothing, while components are registered.
aud_error dapi_registry_detach(dapi_registry* registry);

// The registry attached to an environment, or null.
dapi_registry* dapi_registry_from_env(const aud_env* env);

// The mode the registry's mode hook gives. INVALIDPARAMETER for nulls; NOTFOUND without a
// mode hook.
aud_error dapi_registry_get_mode(const dapi_registry* registry, uint32_t* mode);

// Sets the id range: ids from base + 1 up to base + count - 1, or up to 0x7FFF when count is
// 0 or that would pass it; the search for a free id starts at base + 1. Returns the number
// of ids above the base (0 when there are none or for a null registry). Registered
// components keep their ids (dapi_registry_renumber moves them).
uint16_t dapi_registry_set_id_range(dapi_registry* registry, uint16_t base, uint16_t count);

// Adds the difference to every registered component's id.
aud_error dapi_registry_renumber(dapi_registry* registry, int32_t difference);

// Tells every component that follows the current domain of the domain the hook gives now:
// a component whose domain id differs gets a domain-changing event, takes the new id,
// policy flags and capability mask, and gets a domain-changed event; otherwise a change of
// the policy flags gives a policy event and then a change of the capability mask a
// capabilities event. Events go only to active components with a handler. Components
// released meanwhile are deleted at the end. INVALIDPARAMETER for null.
aud_error dapi_registry_notify_domain(dapi_registry* registry);

// Gives every component whose stored Domain Manager connection state differs from the
// hook's the new state (0 without hook) and a connection-state event. Returns the new
// state, or 0 when a component released meanwhile was deleted (and for null).
uint32_t dapi_registry_notify_ddm_state(dapi_registry* registry);

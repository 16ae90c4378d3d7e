// The root object of the Dante runtime: a reference to the shared library environment, an
// environment of its own (logger and event loop), the component registry, the runtime that
// its owner drives with the runtime step, the Domain Manager client and the DDP
// demultiplexer between the components and the Domain Manager connection. Everything runs
// on the thread that drives the runtime step.
//
// Library velmora_dante_root (it links the runtime and the Domain Manager client).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/dapi_registry.h"
#include "dante/runtime/dapi_runtime.h"
#include "dante/runtime/ddp_demux.h"

struct dante_domain_handler;

// Size of the demultiplexer's transmit buffer.
inline constexpr uint16_t DAPI_DDP_TX_BUFFER_SIZE = 1500;

// The mode the root handle gives every component.
inline constexpr uint32_t DAPI_MODE = 2;

// The domain information of the ad-hoc domain under a Domain Manager client.
inline constexpr uint32_t DAPI_ADHOC_CAPABILITY_MASK = 0x1FFFFFFF;
inline constexpr uint32_t DAPI_ADHOC_POLICY_FLAGS = 5;
// The policy flags a component is given of a managed domain's.
inline constexpr uint32_t DAPI_POLICY_FLAGS_MASK = 0xF;

struct dapi_handle {
    aud_env* shared_env;  // the shared library environment
    aud_env* env;         // its own, with logger and event loop
    dapi_registry registry;
    dapi_runtime* runtime;
    dante_domain_handler* domain_handler;
    ddp_demux* demux;
    uint8_t ddp_tx_buffer[DAPI_DDP_TX_BUFFER_SIZE];
};

// Creation settings. The system passes none.
struct dapi_config {
    const uint32_t* keepalive_seconds;  // Domain Manager keep-alive; null means 120 s
};

// dapi_new_with_config without configuration.
aud_error dapi_new(dapi_handle** handle);

// Makes the root handle: the shared environment's reference, its own environment, the
// registry, the runtime, the Domain Manager client (which starts in the ad-hoc domain), the
// demultiplexer with the transmit buffer, the component addresses, the demultiplexer's
// lookup and send hook. INVALIDPARAMETER for a null out (set to null first); any failing
// step's error, everything made so far freed.
aud_error dapi_new_with_config(const dapi_config* config, dapi_handle** handle);

// Frees the demultiplexer, the Domain Manager client, the runtime, detaches the registry
// (components still registered are left alone), deletes the own environment and gives back
// the shared one, then frees the handle. Null is ignored. The clients that own components
// (ConMon, configuration manager, browse) are deleted first.
void dapi_delete(dapi_handle* handle);

// The Domain Manager client, the own environment (the one the registry is attached to) and
// the runtime; null for a null handle.
dante_domain_handler* dapi_get_domain_handler(const dapi_handle* handle);
aud_env* dapi_get_env(const dapi_handle* handle);
dapi_runtime* dapi_get_runtime(const dapi_handle* handle);

// Without a Domain Manager client nothing. Otherwise component ids run from 2 up to 0x7FFF
// (base 1); when the base differs from the previous one, every registered component's id
// moves by the difference; the demultiplexer's own address becomes 1.
void dapi_assign_component_addresses(dapi_handle* handle);

// The DDP component of the registered component with the id, or null (the demultiplexer's
// lookup; the context is the root handle).
dapi_ddp_component* dapi_demux_find_component(void* handle, uint16_t id);

// The demultiplexer's send hook: NOTSUPPORTED without a Domain Manager client; otherwise
// dante_domain_handler_send_ddp and its result.
aud_error dapi_ddp_send_hook(void* handle, const uint8_t* packet, size_t length);

// The Domain Manager client's hooks.
// A received DDP packet goes to the demultiplexer (INVALIDDATA when shorter than 8 bytes).
aud_error dapi_on_ddp_packet(dapi_handle* handle, const uint8_t* packet, size_t length);
// Tells the registered components of the current domain.
void dapi_on_domain_changed(dapi_handle* handle);
// Re-addresses the components and tells them of the connection state; returns what
// dapi_registry_notify_ddm_state returns.
uint32_t dapi_on_ddm_connection_changed(dapi_handle* handle);

// The registry's hooks (context: the root handle).
// Always 2.
uint32_t dapi_hook_get_mode(void* handle);
// The demultiplexer (null for a null handle).
ddp_demux* dapi_hook_get_ddp_demux(void* handle);
// Without a Domain Manager client {all 0xFF, mask 5, policy 3}. Otherwise the current
// domain's uuid; in the ad-hoc domain (all 0xFF) mask 0x1FFFFFFF and policy 5, else the
// client's capability mask and its policy flags' bits 0 to 3.
void dapi_hook_get_domain_info(void* handle, dapi_domain_info* info);
// NOTCONN for a null handle or while the Domain Manager client is not CONNECTED; otherwise
// the local (remote 0) or remote (remote 1) end of its channel.
aud_error dapi_hook_get_ddm_endpoint(void* handle, int remote, aud_sockaddr* address);
// DAPI_DDM_STATE_CONNECTED when the Domain Manager client is CONNECTED, else
// DAPI_DDM_STATE_DISCONNECTED (also without handle or client).
uint32_t dapi_hook_get_ddm_state(void* handle);

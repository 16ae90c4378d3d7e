// The browse object: the Dante device discovery of one environment. It owns the browse tree
// and the browses that fill it (the ad-hoc DNS-SD browse and the SAP listener; the domain
// browses come with the Domain Manager client), chooses them by the current domain's policy
// flags and capability, and reconfigures itself on every component event.
#pragma once

#include <cstdint>

#include "dante/browse/db_browse_config.h"
#include "dante/browse/db_browse_tree.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/dapi_component.h"

// Policy flags of a domain.
enum : uint32_t {
    DB_POLICY_ADHOC = 0x1,
    DB_POLICY_DOMAIN_DEVICES = 0x2,
    DB_POLICY_SAP = 0x4,
    DB_POLICY_DOMAIN_SDP = 0x8,
};

inline constexpr char DB_SAP_GROUP[] = "239.255.255.255";

// INVALIDPARAMETER unless the low byte of the types is non-zero; NOMEMORY. With a component
// registry in the environment the object follows the registry's domain, else the ad-hoc
// pseudo-domain (policy 5).
aud_error db_browse_new(aud_env* env, uint32_t types, db_browse** out);
void db_browse_delete(db_browse* browse);

// INVALIDSTATE when running. Configures for the current domain and starts every browse made.
aud_error db_browse_start(db_browse* browse, const db_browse_network_config* config);
void db_browse_stop(db_browse* browse);
bool db_browse_is_running(const db_browse* browse);

// INVALIDSTATE while running; n must exceed the DNS-SD type count (and, with SAP or domain
// SDP asked for, keep one socket back for SAP).
aud_error db_browse_set_max_sockets(db_browse* browse, uint32_t n);

void db_browse_set_node_changed_callback(db_browse* browse, db_browse_node_changed_fn callback);
void db_browse_set_network_changed_callback(db_browse* browse,
                                            db_browse_network_changed_fn callback);
void db_browse_set_context(db_browse* browse, void* context);
void* db_browse_get_context(const db_browse* browse);
db_browse_tree* db_browse_get_tree(const db_browse* browse);
aud_env* db_browse_get_env(const db_browse* browse);

// The one-shot mDNS query (types 0: media and conmon devices); NOTSUPPORTED without an
// ad-hoc browse.
aud_error db_browse_send_mdns_query(db_browse* browse, uint32_t types);
// Asks the network to confirm a device's adverts; NOTSUPPORTED without an ad-hoc browse.
aud_error db_browse_device_reconfirm(db_browse* browse, const db_browse_device* device,
                                     uint32_t kinds, bool with_channels);

// Stores the domain, clears the tree and makes the browses the policy asks for (a browse once
// made stays until the object is deleted). A failure to make one is returned.
aud_error db_browse_configure_domain(db_browse* browse, const uint8_t* domain_id,
                                     uint32_t policy_flags, bool enable);

// A component event: a new domain, policy or capability mask reconfigures and restarts; a
// change of the Domain Manager connection lets the domain browses start or end their lookups.
void db_browse_handle_component_event(db_browse* browse, const dapi_component_event* event);

// A DDP message from the Domain Manager for the domain browses' lookups.
void db_browse_handle_ddp_message(db_browse* browse, const ddp_event* event);

// The component's Domain Manager state (DAPI_DDM_STATE_..., 1 without a component) and its
// current domain id (all 0xFF without a component).
uint32_t db_browse_get_ddm_state(const db_browse* browse);
void db_browse_get_domain_id(const db_browse* browse, uint8_t* domain_id);

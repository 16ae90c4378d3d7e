// The browses of a managed Dante domain: instead of listening for DNS-SD adverts they ask the
// Domain Manager, through a lookup service, for the domain's devices (the domain device
// browse: media, ConMon and via devices of the browse tree) or its SDP sessions (the domain
// SDP browse: SDP entries of the tree).
//
// A browse runs its lookup while it is active: the browse object's current domain is a
// managed one (neither all 0 nor all 0xFF) and the Domain Manager is connected. A lookup that
// the Domain Manager ends or refuses is started again a second later while the browse stays
// active, so the tree never stays empty until the domain changes.
#pragma once

#include <cstdint>

#include "dante/browse/db_browse_tree.h"
#include "dante/domain/db_domain_lookup_service.h"
#include "dante/runtime/aud_error.h"

struct db_browse;
struct db_domain_browse;

enum db_domain_browse_state : uint32_t {
    DB_DOMAIN_BROWSE_STOPPED = 0,
    DB_DOMAIN_BROWSE_WAITING = 1,  // for a managed domain and a Domain Manager connection
    DB_DOMAIN_BROWSE_RUNNING = 2,
};

// Delay before a lookup that ended is started again.
inline constexpr uint32_t DB_DOMAIN_BROWSE_RESTART_MS = 1000;

// The device browse reports the device kinds of the types mask (0x01 media, 0x04 ConMon,
// 0x20 via). INVALIDPARAMETER for nulls; NOMEMORY.
aud_error db_domain_browse_device_new(db_browse* owner, uint32_t types, db_browse_tree* tree,
                                      db_domain_lookup_service* service, db_domain_browse** out);
aud_error db_domain_browse_sdp_new(db_browse* owner, db_browse_tree* tree,
                                   db_domain_lookup_service* service, db_domain_browse** out);
// Stops first; null is ignored.
void db_domain_browse_delete(db_domain_browse* browse);

// WAITING, then RUNNING with its lookup when active. INVALIDSTATE unless stopped; a failed
// start request is returned (STOPPED).
aud_error db_domain_browse_start(db_domain_browse* browse);
// After a change of the domain or of the Domain Manager connection: starts the lookup when it
// became active, cancels it (removing the browse's entries with reports) when it is not.
void db_domain_browse_reconsider(db_domain_browse* browse);
// Removes the browse's entries (with reports when notify is set), cancels its lookup:
// STOPPED. INVALIDSTATE when stopped.
aud_error db_domain_browse_stop(db_domain_browse* browse, bool notify);
db_domain_browse_state db_domain_browse_get_state(const db_domain_browse* browse);

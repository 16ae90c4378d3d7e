// The ad-hoc browse: finds Dante devices by multicast DNS service discovery. One DNS-SD browse
// per requested type; every new instance is resolved on the network it was seen on (at most
// `max resolves` at once, the rest wait), its TXT record parsed and the result written into
// the browse tree; withdrawn adverts are removed; a resolve that takes longer than the
// time-out is dropped and its PTR record reconfirmed. Every DNS-SD reference has its own
// socket on the event loop; readiness queues one deferred processing pass.
#pragma once

#include <cstdint>

#include "dante/browse/db_browse_config.h"
#include "dante/browse/db_browse_tree.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"

struct db_adhoc_browse;

enum : uint32_t {
    DB_ADHOC_STOPPED = 0,
    DB_ADHOC_STARTING = 1,
    DB_ADHOC_BROWSING = 2,
};

// INVALIDPARAMETER when the types name no DNS-SD type; NOMEMORY; a timer's failure.
aud_error db_adhoc_browse_new(aud_env* env, uint32_t types, db_browse_tree* tree,
                              db_adhoc_browse** out);
void db_adhoc_browse_delete(db_adhoc_browse* browse);

// INVALIDSTATE unless stopped. Clears the tree, copies the network values and starts the
// browses at once (start delay 0) or after the delay in seconds.
aud_error db_adhoc_browse_start_config(db_adhoc_browse* browse,
                                       const db_browse_network_config* config,
                                       uint32_t start_delay);
aud_error db_adhoc_browse_start_continue(db_adhoc_browse* browse);
void db_adhoc_browse_stop(db_adhoc_browse* browse, bool notify);
uint32_t db_adhoc_browse_get_state(const db_adhoc_browse* browse);

// The one-shot mDNS query: PTR questions for "_netaudio-arc._udp.local" (types 0 or with 0x01)
// and "_netaudio-cmc._udp.local" (types 0 or with 0x04), built for the types of each call,
// sent from port 5353 to 224.0.0.251:5353 on the interface of every network in use.
// INVALIDPARAMETER when the types ask for neither; a failed interface list is returned; a
// failed send is logged and the next network tried.
aud_error db_adhoc_browse_send_query(db_adhoc_browse* browse, uint32_t types);

// Asks the network to confirm a device's adverts: for every network where the device has
// kinds (those in `kinds`, all when 0), then for the slot "other" on the local host interface,
// the PTR record of each kind present (media, conmon, safe mode, upgrade mode, via); with
// channels, every channel's default-name advert and each of its labels. INVALIDSTATE for a
// network whose interface is not known; the first failure ends the walk (DNSSDFAIL).
aud_error db_adhoc_browse_reconfirm_device(db_adhoc_browse* browse, const db_browse_device* device,
                                           uint32_t kinds, bool with_channels);

// Instances waiting to resolve: never tried, or tried with time left. One the browse listed
// before it last started (as after a lost link; remembered until it is listed again) resolves
// before the others, then one whose SRV and TXT records the querier's cache holds when it is
// announced (its resolve is answered at once: with no place free it is resolved from the cache
// within the processing pass, up to 256 a pass, and waits for no place); then free places go in
// turn to an instance announced again while it waits, to the newest never tried and to the one
// that has waited longest. At most 4,096 per place for a resolve wait; past that the oldest
// never tried (not the one just announced) is dropped, counted and traced once per processing
// pass.
uint32_t db_adhoc_browse_get_waiting(const db_adhoc_browse* browse);
// Instances dropped unresolved because too many waited, since the browse was made.
uint32_t db_adhoc_browse_get_dropped(const db_adhoc_browse* browse);

// n must be at least the number of types plus one; the resolves get n minus the types.
aud_error db_adhoc_browse_set_max_sockets(db_adhoc_browse* browse, uint32_t n);

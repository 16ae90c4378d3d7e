// The SAP listener: receives session announcements (RFC 2974) on one interface, keeps one entry
// per announced session and mirrors each as an SDP entry of the browse tree, named by the
// announcement's message id hash in lowercase hexadecimal. A deletion or a newer version of a
// session replaces its entry; an entry not announced again for an hour expires.
#pragma once

#include <cstdint>

#include "dante/browse/db_browse_tree.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_time.h"

struct db_sap_browse;

inline constexpr uint16_t DB_SAP_PORT = 9875;
inline constexpr int32_t DB_SAP_LIFETIME_SECONDS = 3600;

// The clock the entries are timed with (the runtime's clock unless a test sets another).
typedef aud_timeval (*db_sap_clock_fn)();

// NOMEMORY. Without a timer the browse works, expiring entries only when datagrams arrive.
aud_error db_sap_browse_new(aud_env* env, db_browse_tree* tree, db_sap_browse** out);
// Closes without reports, then frees.
void db_sap_browse_delete(db_sap_browse* browse);

// Listens on the port (9875 unless set otherwise) for the group joined on the interface.
// INVALIDPARAMETER for interface 0 or a group that is no IPv4 multicast address; NODEV when
// no interface has the index; socket errors. On failure the caller closes the browse.
aud_error db_sap_browse_open(db_sap_browse* browse, uint32_t interface_index, const char* group);
// Stops listening and removes every entry with its tree entry (reported when notify is set).
void db_sap_browse_close(db_sap_browse* browse, bool notify);

// Handles one received datagram: INVALIDDATA (logged) when it cannot be handled.
aud_error db_sap_browse_handle_datagram(db_sap_browse* browse, const uint8_t* data, size_t length);
// The expiry pass: removes the entries not announced for an hour, then times the next pass.
void db_sap_browse_expire(db_sap_browse* browse);

uint32_t db_sap_browse_get_entry_count(const db_sap_browse* browse);

// Seams for tests: another port, another clock (null: the runtime's clock).
void db_sap_browse_set_port(db_sap_browse* browse, uint16_t port);
void db_sap_browse_set_clock(db_sap_browse* browse, db_sap_clock_fn clock);

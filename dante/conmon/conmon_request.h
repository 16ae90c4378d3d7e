// Request slots of the ConMon client: every request that awaits a response holds one until
// its response arrives. The address of a slot is the request id handed to the application.
// A slot is matched to a response by its kind and its number, so that a response of the
// local IPC never ends a request of the managed-domain path with the same number, nor the
// reverse.
#pragma once

#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/runtime/aud_time.h"

enum conmon_request_kind : uint8_t {
    CONMON_REQUEST_LOCAL = 0,   // sent over the local IPC connection
    CONMON_REQUEST_DOMAIN = 1,  // sent to the Domain Manager as a DDP request
};

struct conmon_request_slot {
    bool in_use;
    uint8_t kind;
    // Local: the sequence number of the request; domain: its 16-bit DDP request id.
    uint16_t number;
    uint16_t opcode;  // local requests only
    conmon_client_response_fn callback;
    uint32_t serial;  // tells a slot's requests apart across reuse
    // When its request went out (a domain request queued: when taken), in the client's loop's
    // run time (conmon_client_run_time).
    aud_timeval since;
};

inline constexpr unsigned CONMON_REQUEST_SLOT_COUNT = 10;

struct conmon_request_table {
    conmon_request_slot slots[CONMON_REQUEST_SLOT_COUNT];
    unsigned last;    // index of the slot allocated last
    uint32_t serial;  // serial of the request allocated last
};

// Takes the first free slot after the one allocated last, wrapping round; marks it in use
// with its kind, no callback and `now` as its sending time. Null when all are in use.
conmon_request_slot* conmon_request_alloc(conmon_request_table* table, uint8_t kind,
                                          const aud_timeval& now);
// Marks a slot kept outside the table (the connection's connect slot) in use with its kind,
// no callback, the table's next serial and `now` as its sending time.
void conmon_request_claim(conmon_request_table* table, conmon_request_slot* slot, uint8_t kind,
                          const aud_timeval& now);
// Clears the in-use flag.
void conmon_request_free(conmon_request_slot* slot);
// The first in-use slot of the kind with the number; null when none.
conmon_request_slot* conmon_request_find(conmon_request_table* table, uint8_t kind,
                                         uint16_t number);
// The number of slots not in use.
unsigned conmon_request_free_count(const conmon_request_table* table);
// True when the id names an in-use slot of the table.
bool conmon_request_is_pending(const conmon_request_table* table, const conmon_request_slot* slot);
// Runs the slot's callback (when set) with the result, then frees the slot unless the
// callback has freed it already (a disconnect, say) and it now holds another request.
void conmon_request_end(conmon_client* client, conmon_request_slot* slot, aud_error result);
// Frees every in-use slot of the kind without running its callback.
void conmon_request_drop_all(conmon_request_table* table, uint8_t kind);
// Ends with TIMEDOUT every request that went out `timeout` or more before `now` and is still
// unanswered (a domain request still queued, number 0, is its queue's to end), so that no
// answer that never comes holds a slot for ever. Returns how many local requests ended so.
unsigned conmon_request_expire(conmon_client* client, conmon_request_table* table,
                               const aud_timeval& now, const aud_timeval& timeout);

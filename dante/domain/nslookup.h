// A minimal unicast DNS client on one UDP socket of the Dante event loop: up to four queries
// at a time, each sent to one DNS server and sent again every few seconds until a reply
// comes. A reply is used only when it comes from that server with the id and the question
// of a waiting query; its records go to the query that asked for them, the rest to the
// unmatched-record callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_time.h"

struct nslookup;

// DNS record types this client names in its log lines and reads.
enum : uint16_t {
    NSLOOKUP_TYPE_A = 1,
    NSLOOKUP_TYPE_SRV = 33,
    NSLOOKUP_TYPE_ANY = 255,
};

// Query slots a client has, and the largest message it sends or reads.
inline constexpr int NSLOOKUP_SLOTS = 4;
inline constexpr size_t NSLOOKUP_MESSAGE_SIZE = 1024;
inline constexpr uint32_t NSLOOKUP_DEFAULT_RESEND_MS = 3000;

// One record of a reply; texts are valid during the callback only.
struct nslookup_record {
    const char* name;  // dotted, with its final dot
    uint16_t type;
    uint32_t address;     // A: IPv4 address, network order
    uint16_t port;        // SRV
    const char* target;   // SRV, NS, CNAME, PTR: dotted, with its final dot
    const uint8_t* data;  // the record data as received
    uint16_t length;
};

// rcode: the reply's response code; record: null for a failed query (rcode not 0) and for
// the end-of-reply call of the unmatched-record callback.
typedef void (*nslookup_callback)(void* context, int rcode, const nslookup_record* record);

// The "A", "SRV", ... name of a type; "INVALID" for 0, "???" for one not known.
const char* nslookup_type_name(uint16_t type);

aud_error nslookup_new(aud_env* env, nslookup** lookup);
// Closes the socket and frees; null is ignored.
void nslookup_delete(nslookup* lookup);

// Whether the client has its socket yet.
bool nslookup_has_socket(const nslookup* lookup);
// The server (address and port) to ask; opens the socket on first use and registers it with
// the event loop. A changed server gets every waiting query again.
aud_error nslookup_set_server(nslookup* lookup, const aud_sockaddr* server);
void nslookup_set_resend_ms(nslookup* lookup, uint32_t milliseconds);
// The clock the resend timer counts from (null: the runtime's clock); a test seam.
typedef aud_timeval (*nslookup_clock_fn)();
void nslookup_set_clock(nslookup* lookup, nslookup_clock_fn clock);
// Records no query takes; with report_end also once with no record after each reply.
void nslookup_set_unmatched_callback(nslookup* lookup, nslookup_callback callback, void* context,
                                     bool report_end);

// Sends a query for the dotted name and type. NOMEMORY when all slots are in use;
// INVALIDPARAMETER for a name that cannot be written; NOTCONN without a server.
aud_error nslookup_add_query(nslookup* lookup, const char* name, uint16_t type,
                             nslookup_callback callback, void* context, int* slot);
// Frees the slot (ignored when free or out of range).
void nslookup_remove_query(nslookup* lookup, int slot);

// Reads one reply datagram from the source. INVALIDDATA for a message that cannot be read
// or is not an answer to the question asked; RANGE for an id naming no slot; NOTFOUND for
// a stale id, a slot not waiting or another sender than the server; TRUNCATED for a truncated
// reply (the query keeps waiting).
aud_error nslookup_handle_reply(nslookup* lookup, const uint8_t* data, size_t size,
                                const aud_sockaddr* source);

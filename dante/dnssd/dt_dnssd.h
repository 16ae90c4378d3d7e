// The DNS-SD service layer: ties DNS-SD references to the Dante event loop and offers a
// long-lived record query for a service name (its SRV and TXT records, kept per interface), a
// blocking address lookup by multicast DNS and the processing of one answer with a time-out.
// Everything runs on the thread that drives the event loop; callbacks run inside
// DNSServiceProcessResult. Log lines go to the per-thread logger (aud_log_thread_printf).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_time.h"
#include "platform/dnssd/dns_sd.h"

// The layer's own result codes (negative, distinct from aud_error).
enum : int {
    DT_DNSSD_ERR_NOMEMORY = -255,       // the handle
    DT_DNSSD_ERR_QUERY_CREATE = -254,   // a query could not be created
    DT_DNSSD_ERR_QUERY_ADD = -253,      // a query could not be added to the event loop
    DT_DNSSD_ERR_LIST_NOMEMORY = -251,  // a record list
    DT_DNSSD_ERR_NO_SLOT = -249,        // no such record slot
    DT_DNSSD_ERR_EMPTY_DATA = -248,     // empty record data
    DT_DNSSD_ERR_NOT_FOUND = -246,      // not found or timed out
    DT_DNSSD_ERR_FAILURE = -1,
};

struct dt_dnssd {
    aud_event_loop* loop;
    uint32_t shared_flags;  // always 0: the shared mode is not offered
};

struct dt_dnssd_service;
typedef void (*dt_dnssd_service_done)(dt_dnssd_service* service, void* context);

// One reference tied to the event loop.
struct dt_dnssd_service {
    dt_dnssd* handle;
    DNSServiceRef ref;
    uint32_t flags;  // 0 once registered
    dt_dnssd_service_done done;
    void* done_context;
};

// Makes a handle (bit 0 of flags asks for the shared mode, which is refused with a notice and
// a non-shared handle). 0, or DT_DNSSD_ERR_NOMEMORY.
int dnssd_init_shared(aud_event_loop* loop, dt_dnssd** handle, uint32_t flags);
void dt_dnssd_deinit(dt_dnssd* handle);
aud_error dt_dnssd_stop_processing(dt_dnssd* handle);

// Registers the reference's socket with the event loop for reading and fills the record.
aud_error dt_dnssd_add_service(dt_dnssd* handle, DNSServiceRef ref, dt_dnssd_service* service);
// Removes the socket from the event loop; INVALIDSTATE without a handle or event loop.
aud_error dt_dnssd_remove_handler(dt_dnssd_service* service);
// Forgets the callback, removes the socket, deallocates the reference and zeroes the record.
void dt_dnssd_service_close(dt_dnssd_service* service);

DNSServiceErrorType dt_dns_sd_process_result(DNSServiceRef ref);

// Waits for one answer on the reference (0.5 s without a time-out) and processes it: 0, or
// DT_DNSSD_ERR_NOT_FOUND when the time ran out, DT_DNSSD_ERR_FAILURE on a wait error.
int dt_dnssd_sdref_process_one(DNSServiceRef ref, const aud_timeval* timeout);

// The A record of a name by multicast DNS on an interface (0 any): SUCCESS with the address
// in out, NOTFOUND when nobody answered in time, DNSSDFAIL when the query or the wait failed.
aud_error dnssd_gethostbyname_body(const char* name, uint8_t out[4], const aud_timeval* timeout,
                                   uint32_t interface_index, bool force_multicast);

// ---- Record lists: the records of one type, each with the interfaces it was seen on.

struct dt_dnssd_rdata {
    uint16_t length;  // 0 for an empty slot
    uint32_t sequence;
    uint32_t interface_mask;
    uint8_t* data;
};

struct dt_dnssd_rdata_list {
    uint32_t count;     // records held
    uint32_t capacity;  // slots allocated
    uint32_t used;      // slots up to the last one ever filled
    uint32_t sequence;  // of the next record stored
    dt_dnssd_rdata* slots;
};

// Bit n for interface n (1 to 30), bit 31 for any index above 30, bit 0 for the local-only
// index; no bit for index 0.
uint32_t dt_dnssd_interface_bit(uint32_t interface_index);

// Slot of the record with these bytes, -1 when none.
int dt_dnssd_rdata_list_find(const dt_dnssd_rdata_list* list, const void* data, uint16_t length);
// Stores a copy in the first empty slot (else at the end; 4 slots first, then 8 more at a
// time): the slot, DT_DNSSD_ERR_EMPTY_DATA or DT_DNSSD_ERR_LIST_NOMEMORY.
int dt_dnssd_rdata_list_add(dt_dnssd_rdata_list* list, const void* data, uint16_t length,
                            uint32_t interface_mask);
// Empties a slot: 0, DT_DNSSD_ERR_NO_SLOT, or DT_DNSSD_ERR_FAILURE when the list is
// inconsistent.
int dt_dnssd_rdata_list_remove(dt_dnssd_rdata_list* list, uint32_t slot);
void dt_dnssd_rdata_list_clear(dt_dnssd_rdata_list* list);

// ---- The record query of a service name (its SRV and TXT records).

enum : uint32_t {
    DT_DNSSD_QUERY_SRV_ADDED = 0x01,
    DT_DNSSD_QUERY_SRV_REMOVED = 0x02,
    DT_DNSSD_QUERY_TXT_ADDED = 0x10,
    DT_DNSSD_QUERY_TXT_REMOVED = 0x20,
    DT_DNSSD_QUERY_IN_CALLBACK = 0x100,
    DT_DNSSD_QUERY_FREE_PENDING = 0x200,
};

struct dt_dnssd_query;
typedef void (*dt_dnssd_query_callback)(dt_dnssd_query* query, void* context, uint32_t flags);

struct dt_dnssd_query {
    char* name;
    dt_dnssd_service srv;
    dt_dnssd_service txt;
    dt_dnssd_rdata_list srv_records;
    dt_dnssd_rdata_list txt_records;
    uint32_t flags;
    dt_dnssd_query_callback callback;
    void* context;
};

inline constexpr size_t DT_DNSSD_TARGET_SIZE = 72;  // at most 71 characters

struct dt_dnssd_srv {
    char target[DT_DNSSD_TARGET_SIZE];  // dotted, a dot after every label
    uint16_t port;
};

// Starts the SRV and TXT queries of a name; the callback runs once per answer batch that
// changed a list. Null on failure (logged).
dt_dnssd_query* dt_dnssd_query_service(dt_dnssd* handle, const char* name,
                                       dt_dnssd_query_callback callback, void* context);
// Frees the query; inside its own callback the free happens when the callback returns.
void dt_dnssd_query_free(dt_dnssd_query* query);
// Target and port of the first SRV record: INVALIDSTATE unless flags has SRV_ADDED,
// INVALIDPARAMETER without out, NODATA for none, INVALIDDATA for an empty first slot.
aud_error dt_dnssd_query_get_srv(const dt_dnssd_query* query, uint32_t flags, dt_dnssd_srv* out);

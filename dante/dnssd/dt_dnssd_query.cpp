/*
 * Keeps the SRV and TXT records of a service name current and tells the owner when they change.
 * dt_dnssd_query_service opens one long-lived query per type, and both deliver to query_reply with
 * the query as context. query_reply updates the lists and gathers change bits in query->flags
 * until an answer arrives without the more-coming flag; done_step then hands the bits to the
 * callback and clears them. The same flags word marks a running callback and a pending free, which
 * is how a query can be freed from inside its own callback.
 */
#include <cstdlib>
#include <cstring>

#include "dante/dnssd/dt_dnssd.h"
#include "dante/runtime/aud_log_thread.h"
#include "dante/runtime/aud_string.h"

namespace {

void done_step(dt_dnssd_query* query);

// One SRV or TXT answer of a query: kept per interface in the type's list.
void query_reply(DNSServiceRef, DNSServiceFlags flags, uint32_t interface_index,
                 DNSServiceErrorType error, const char* name, uint16_t rrtype, uint16_t,
                 uint16_t rdlen, const void* rdata, uint32_t ttl, void* context) {
    static const char kName[] = "query_reply";
    auto* query = static_cast<dt_dnssd_query*>(context);
    if (error != kDNSServiceErr_NoError) {
        aud_log_thread_printf(AUD_LOG_THREAD_WARNING, "%s: error %d", kName, error);
        return;
    }
    if (rrtype != kDNSServiceType_SRV && rrtype != kDNSServiceType_TXT) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: unexpected RR type %u for %s", kName,
                              static_cast<unsigned>(rrtype), name);
        return;
    }
    const bool srv = rrtype == kDNSServiceType_SRV;
    const char* type_name = srv ? "SRV" : "TXT";
    const bool add = (flags & kDNSServiceFlagsAdd) != 0;
    aud_log_thread_printf(
        AUD_LOG_THREAD_DEBUG, "%s: '%s', type %s (%u), intf %ld, flags 0x%4.4x %u bytes, ttl %u",
        kName, name, type_name, static_cast<unsigned>(rrtype), static_cast<long>(interface_index),
        flags, static_cast<unsigned>(rdlen), ttl);
    if (query == nullptr) {
        aud_log_thread_printf(AUD_LOG_THREAD_CRITICAL, "%s: NULL context", kName);
        return;
    }
    // From here on the two types differ just in the list and the pair of change bits.
    dt_dnssd_rdata_list* list = srv ? &query->srv_records : &query->txt_records;
    const uint32_t added_flag = srv ? DT_DNSSD_QUERY_SRV_ADDED : DT_DNSSD_QUERY_TXT_ADDED;
    const uint32_t removed_flag = srv ? DT_DNSSD_QUERY_SRV_REMOVED : DT_DNSSD_QUERY_TXT_REMOVED;
    const uint32_t bit = dt_dnssd_interface_bit(interface_index);
    // A record is identified by its bytes, so changed data counts as a new record and the old one
    // stays until its own removal arrives.
    const int slot = dt_dnssd_rdata_list_find(list, rdata, rdlen);
    if (slot < 0) {
        if (add) {
            // A new local-only record first takes the local-only bit off the record in slot 0. If
            // no other interface holds that one, its slot is emptied and the new record goes
            // there, into the first free slot, which is the slot dt_dnssd_query_get_srv reads.
            // This replacement raises the added bit but not the removed one.
            if (interface_index == kDNSServiceInterfaceIndexLocalOnly && list->used > 0 &&
                list->slots[0].data != nullptr) {
                list->slots[0].interface_mask &= ~1u;
                if (list->slots[0].interface_mask == 0) dt_dnssd_rdata_list_remove(list, 0);
            }
            const int stored = dt_dnssd_rdata_list_add(list, rdata, rdlen, bit);
            if (stored < 0) {
                aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: failed to add to list: %d", kName,
                                      stored);
            } else {
                query->flags |= added_flag;
            }
        } else {
            aud_log_thread_printf(AUD_LOG_THREAD_INFO,
                                  "%s: remove of non-existent %s record: '%s', len %u", kName,
                                  type_name, name, static_cast<unsigned>(rdlen));
        }
    } else {
        dt_dnssd_rdata& held = list->slots[slot];
        if (held.interface_mask & bit) {
            if (add) {
                aud_log_thread_printf(AUD_LOG_THREAD_DEBUG,
                                      "%s: already seen this %s record: '%s', len %u, intf %ld",
                                      kName, type_name, name, static_cast<unsigned>(rdlen),
                                      static_cast<long>(interface_index));
            } else {
                // A record is dropped when its last interface is gone. Seen on interfaces 1 and 2
                // its mask is 0x6; a removal on 1 leaves 0x4 and reports nothing, and one on 2
                // leaves 0, empties the slot and raises the removed bit.
                held.interface_mask &= ~bit;
                if (held.interface_mask == 0) {
                    const int removed =
                        dt_dnssd_rdata_list_remove(list, static_cast<uint32_t>(slot));
                    if (removed < 0) {
                        aud_log_thread_printf(AUD_LOG_THREAD_ERROR,
                                              "%s: failed to remove from list: %d", kName, removed);
                    } else {
                        query->flags |= removed_flag;
                    }
                }
            }
        } else if (add) {
            // Another interface for known data raises no change bit, so this alone does not cause
            // a callback.
            held.interface_mask |= bit;
            aud_log_thread_printf(
                AUD_LOG_THREAD_DEBUG,
                "%s: seen this %s record on other interface: '%s', len %u, intf %ld", kName,
                type_name, name, static_cast<unsigned>(rdlen), static_cast<long>(interface_index));
        } else {
            aud_log_thread_printf(AUD_LOG_THREAD_INFO,
                                  "%s: remove of non-existent %s record: '%s', len %u, intf %ld",
                                  kName, type_name, name, static_cast<unsigned>(rdlen),
                                  static_cast<long>(interface_index));
        }
    }
    // Must stay the last statement, because done_step may free the query.
    if ((flags & kDNSServiceFlagsMoreComing) == 0) done_step(query);
}

void done_step(dt_dnssd_query* query) {
    static const char kName[] = "query_done";
    if (query->name == nullptr) {
        aud_log_thread_printf(AUD_LOG_THREAD_CRITICAL, "%s: processing query 0x%p with null name",
                              kName, static_cast<void*>(query));
        return;
    }
    if (query->flags != 0 && query->callback != nullptr) {
        // Set before the call so that dt_dnssd_query_free inside the callback merely marks the
        // query, which is still read below. The callback sees this bit too: an added SRV record
        // arrives as 0x101.
        query->flags |= DT_DNSSD_QUERY_IN_CALLBACK;
        query->callback(query, query->context, query->flags);
        query->flags &= ~DT_DNSSD_QUERY_IN_CALLBACK;
    }
    // The callback asked for the free. IN_CALLBACK is clear by now, so the call below really
    // releases the query.
    if (query->flags & DT_DNSSD_QUERY_FREE_PENDING) {
        query->flags = 0;
        dt_dnssd_query_free(query);
    } else {
        query->flags = 0;
    }
}

// Opens one query and ties it to the event loop. On false, nothing of this query stays open;
// callback and context serve the log lines here and are stored by the caller.
bool start_query(dt_dnssd* handle, dt_dnssd_query* query, uint16_t type, dt_dnssd_service* service,
                 dt_dnssd_query_callback callback, void* context) {
    static const char kName[] = "dt_dnssd_query_service";
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        DNSServiceQueryRecord(&ref, kDNSServiceFlagsLongLivedQuery | handle->shared_flags, 0,
                              query->name, type, kDNSServiceClass_IN, query_reply, query);
    if (error != kDNSServiceErr_NoError) {
        aud_log_thread_printf(
            AUD_LOG_THREAD_ERROR, "%s(%p, \"%s\",%u,%p,%p): failed to create query: %d", kName,
            static_cast<void*>(handle), query->name, static_cast<unsigned>(type),
            reinterpret_cast<void*>(callback), context, DT_DNSSD_ERR_QUERY_CREATE);
        return false;
    }
    if (dt_dnssd_add_service(handle, ref, service) != AUD_SUCCESS) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR,
                              "%s(%p, \"%s\",%u,%p,%p): failed to add service as event", kName,
                              static_cast<void*>(handle), query->name, static_cast<unsigned>(type),
                              reinterpret_cast<void*>(callback), context);
        DNSServiceRefDeallocate(ref);
        return false;
    }
    return true;
}

}  // namespace

dt_dnssd_query* dt_dnssd_query_service(dt_dnssd* handle, const char* name,
                                       dt_dnssd_query_callback callback, void* context) {
    static const char kName[] = "dt_dnssd_query_service";
    if (handle == nullptr || name == nullptr || name[0] == '\0') {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: empty service name", kName);
        return nullptr;
    }
    // Zeroed memory lets dt_dnssd_query_free clean up a half-started query: a service with a null
    // reference is skipped on closing.
    auto* query = static_cast<dt_dnssd_query*>(std::calloc(1, sizeof(dt_dnssd_query)));
    const size_t size = std::strlen(name) + 1;
    char* copy = query != nullptr ? static_cast<char*>(std::malloc(size)) : nullptr;
    if (copy == nullptr) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s(\"%s\",%p,%p): failed to allocate memory",
                              kName, name, reinterpret_cast<void*>(callback), context);
        std::free(query);
        return nullptr;
    }
    std::memcpy(copy, name, size);
    query->name = copy;
    // If the TXT query fails, the SRV query is already running and the free below closes it.
    if (!start_query(handle, query, kDNSServiceType_SRV, &query->srv, callback, context) ||
        !start_query(handle, query, kDNSServiceType_TXT, &query->txt, callback, context)) {
        dt_dnssd_query_free(query);
        return nullptr;
    }
    // Setting the callback after both starts loses no answer, since replies run inside
    // DNSServiceProcessResult, later, from the event loop.
    query->callback = callback;
    query->context = context;
    query->flags = 0;
    return query;
}

void dt_dnssd_query_free(dt_dnssd_query* query) {
    if (query == nullptr) return;
    if (query->flags & DT_DNSSD_QUERY_IN_CALLBACK) {
        query->flags |= DT_DNSSD_QUERY_FREE_PENDING;
        // No further calls reach the owner once it has asked for the free; done_step completes it.
        query->callback = nullptr;
        return;
    }
    // Both references go first, because their replies write to the lists and use the query as
    // context.
    dt_dnssd_service_close(&query->srv);
    dt_dnssd_service_close(&query->txt);
    dt_dnssd_rdata_list_clear(&query->srv_records);
    dt_dnssd_rdata_list_clear(&query->txt_records);
    std::free(query->name);
    std::free(query);
}

// Pass the flags the callback received, as query->flags is cleared after it. out is written after
// the last check, so an error leaves it unchanged.
aud_error dt_dnssd_query_get_srv(const dt_dnssd_query* query, uint32_t flags, dt_dnssd_srv* out) {
    if ((flags & DT_DNSSD_QUERY_SRV_ADDED) == 0) return AUD_ERR_INVALIDSTATE;
    if (query == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const dt_dnssd_rdata_list& list = query->srv_records;
    if (list.count == 0) return AUD_ERR_NODATA;
    if (list.used == 0 || list.slots[0].data == nullptr) return AUD_ERR_INVALIDDATA;
    const dt_dnssd_rdata& record = list.slots[0];
    // Priority, weight and port take 2 bytes each and the target starts at byte 6; the shortest
    // target is a single zero byte, hence 7.
    if (record.length < 7) return AUD_ERR_NODATA;
    // The target's labels become dotted text, a dot after every label.
    char target[DT_DNSSD_TARGET_SIZE];
    size_t written = 0;
    size_t offset = 6;
    // For "host" and "local" in an 18-byte record, offset goes 6, 11, 17 and stops at the zero
    // byte, with the 11 characters "host.local." written.
    while (offset < record.length && record.data[offset] != 0) {
        const size_t label = record.data[offset];
        // The limit of 63 also rejects compression pointers, whose first byte is 192 or more. The
        // last test keeps room for the dot and the terminator.
        if (label > 63 || offset + 1 + label > record.length ||
            written + label + 1 >= sizeof target) {
            return AUD_ERR_NODATA;
        }
        std::memcpy(target + written, record.data + offset + 1, label);
        written += label;
        target[written++] = '.';
        offset += label + 1;
    }
    // The data ended without the zero byte that closes a name, so the target is incomplete.
    if (offset >= record.length) return AUD_ERR_NODATA;
    target[written] = '\0';
    aud_strlcpy(out->target, target, sizeof out->target);
    // The port is stored high byte first: 0x11 0x58 gives 4440.
    out->port = static_cast<uint16_t>(record.data[4] << 8 | record.data[5]);
    return AUD_SUCCESS;
}

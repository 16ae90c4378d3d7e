#include "dante/browse/db_adhoc_browse.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dante/browse/db_browse_types.h"
#include "dante/dnssd/dns_message_writer.h"
#include "dante/dnssd/txt_records.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_memory.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/aud_timer.h"
#include "platform/dnssd/dns_sd.h"

namespace {

constexpr uint32_t kSocketTag = 0xFEEDCAFE;
constexpr unsigned kFreeType = DB_BROWSE_DNSSD_TYPE_COUNT;
constexpr size_t kInstanceSize = 64;
// A resolve runs in turns of this part of the resolve time-out (2 s of 30 s). One still
// unanswered at the end of its turn while other instances wait gives its place up and waits
// again, keeping the time it has tried: made-up instances that never answer then hold a device
// that answers behind them for one turn, not for the whole time-out each. One that has tried
// for the whole time-out in all is dropped.
constexpr int64_t kTurnsPerTimeout = 15;
// Instances that wait to resolve, per place for a resolve, at most (69,632 with the program's 17
// places: more than the querier's cache holds). Past it the oldest instance never tried is
// dropped: at a turn of 2 s per place they are more than can be tried in over two hours, and a
// flood of made-up names must not grow the lists without bound.
constexpr size_t kWaitingPerPlace = 4096;
// Instances resolved from the cache in one processing pass at most: made-up names sent with SRV
// and TXT records resolve in passes of this many, each a short step of the loop, the next pass
// queued at once.
constexpr size_t kResolvedFromCachePerPass = 256;

}  // namespace

struct db_adhoc_socket {
    db_adhoc_browse* browse;
    int socket;
    uint32_t tag;
    bool ready;
};

struct db_adhoc_resolve;
using db_adhoc_resolve_list = std::list<db_adhoc_resolve*>;
// Active and pending resolves by network and instance name, so that a withdrawn instance
// finds its resolves without a walk through the lists: a flood of adverts may leave tens of
// thousands pending.
using db_adhoc_resolve_index = std::unordered_multimap<std::string, db_adhoc_resolve*>;

struct db_adhoc_resolve {
    db_adhoc_browse* browse;
    db_adhoc_resolve_list* list;  // the list holding it: active, a waiting list, or free
    db_adhoc_resolve_list::iterator link;
    db_adhoc_resolve_index::iterator indexed;  // while active or waiting
    bool resolving;
    unsigned network;
    unsigned type;
    char name[kInstanceSize];
    DNSServiceRef ref;
    db_adhoc_socket socket;
    aud_timeval deadline;    // the end of the running turn
    aud_timeval turn_start;  // the start of the running turn
    aud_timeval tried;       // the time of the turns before it
    aud_timeval queued;      // when it began to wait (its advert, or the end of its last turn)
};

struct db_adhoc_browse {
    aud_env* env;
    aud_event_loop* loop;
    db_browse_tree* tree;
    uint32_t num_networks;
    uint32_t interface_indexes[2];
    uint32_t network_mask;
    uint32_t localhost;
    aud_timeval resolve_timeout;
    aud_timeval resolve_turn;
    uint32_t state;
    uint32_t types;
    uint32_t type_count;
    uint32_t max_resolves;
    uint32_t localhost_index;
    DNSServiceRef type_refs[DB_BROWSE_DNSSD_TYPE_COUNT];
    db_adhoc_socket type_sockets[DB_BROWSE_DNSSD_TYPE_COUNT];
    // The instances waiting: listed_first: listed before the browse last started, in the order
    // they came (they resolve before all others); cached: whose SRV and TXT records the
    // querier's cache holds (their resolve is answered at once), in arrival order, next, and
    // those left when every place is taken resolved from the cache within the pass; again:
    // announced again while they waited, in that order; pending: never started, in arrival
    // order; retry: gave their place up, oldest first.
    db_adhoc_resolve_list active, listed_first, cached, again, pending, retry, free_list;
    db_adhoc_resolve_index by_name;
    // The instances resolved since the browse started and not withdrawn (network, name, type),
    // and those it had listed before it last started and has not listed again since (however
    // often it was stopped and started meanwhile): a restart, as after a lost link, resolves
    // the devices it listed before the names it never resolved.
    std::unordered_set<std::string> listed, listed_before;
    unsigned next_turn;         // whose turn the next free place is after listed_first (Turn)
    uint32_t dropped;           // instances dropped unresolved because too many waited
    uint32_t dropped_untraced;  // of them, those the trace has not told yet
    aud_timer* resolve_timer;
    aud_timer* start_timer;
    uint32_t deferred;
    // The loop's run time at the pass: the resolves' turns and time-outs count only time in
    // which the loop ran (a hold of the worker reads nothing and is no resolve's time).
    aud_timeval pass_time;
    aud_error pass_error;
    bool tree_changed;
};

namespace {

void logf(db_adhoc_browse* browse, uint32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void logf(db_adhoc_browse* browse, uint32_t level, const char* format, ...) {
    if (browse->env == nullptr || browse->env->log == nullptr) return;
    va_list args;
    va_start(args, format);
    aud_log_vprintf(browse->env->log, level, format, args);
    va_end(args);
}

void handle_socket(int cause, aud_socket socket, unsigned set_index, void* context);
void handle_deferred(int cause, aud_event_loop* loop, uint32_t handle, void* context);
void process_ready_sockets(db_adhoc_browse* browse);

// The value of a TXT key as a terminated text; false when the key is missing.
bool txtValue(uint16_t length, const unsigned char* txt, const char* key, char* out, size_t size) {
    uint8_t valueLength = 0;
    const void* value = TXTRecordGetValuePtr(length, txt, key, &valueLength);
    if (value == nullptr) return false;
    const size_t copied = valueLength < size - 1 ? valueLength : size - 1;
    std::memcpy(out, value, copied);
    out[copied] = '\0';
    return true;
}

bool watch(db_adhoc_browse* browse, db_adhoc_socket* record, DNSServiceRef ref) {
    *record = {browse, DNSServiceRefSockFD(ref), kSocketTag, false};
    return aud_event_loop_set_socket_callback(browse->loop, record->socket, AUD_SOCKET_SET_READ,
                                              handle_socket, record,
                                              AUD_SOCKET_CALLBACK_ADD_OR_REPLACE) == AUD_SUCCESS;
}

void unwatch(db_adhoc_browse* browse, db_adhoc_socket* record) {
    if (record->socket >= 0) {
        aud_event_loop_set_socket_callback(browse->loop, record->socket, AUD_SOCKET_SET_READ,
                                           nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    }
    record->socket = -1;
    record->ready = false;
}

std::string index_key(unsigned network, const char* name) {
    return std::string(1, static_cast<char>(network)) + name;
}

std::string listed_key(unsigned network, const char* name, unsigned type) {
    return index_key(network, name) + static_cast<char>(type);
}

size_t waiting_count(const db_adhoc_browse* browse) {
    return browse->listed_first.size() + browse->cached.size() + browse->again.size() +
           browse->pending.size() + browse->retry.size();
}

// Moves a resolve to the end of a list (constant time; its place stays valid).
void move_to(db_adhoc_resolve_list& to, db_adhoc_resolve* resolve) {
    to.splice(to.end(), *resolve->list, resolve->link);
    resolve->list = &to;
}

void stop_resolving(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    if (!resolve->resolving) return;
    unwatch(browse, &resolve->socket);
    DNSServiceRefDeallocate(resolve->ref);
    resolve->ref = nullptr;
    resolve->resolving = false;
}

void release_resolve(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    if (resolve->list == &browse->free_list) return;
    stop_resolving(browse, resolve);
    resolve->network = 0;
    resolve->type = kFreeType;
    resolve->name[0] = '\0';
    browse->by_name.erase(resolve->indexed);
    move_to(browse->free_list, resolve);
}

// The instance's full name ("<instance>.<type>local.").
std::string fullName(const char* instance, unsigned type) {
    char full[kDNSServiceMaxDomainName];
    if (DNSServiceConstructFullName(full, instance, db_browse_type_table[type].full_type,
                                    "local.") != 0)
        return {};
    return full;
}

// Asks the network to confirm the PTR record that advertised an instance: the record of the
// service type whose data is the instance's full name.
aud_error reconfirm_ptr(db_adhoc_browse* browse, unsigned network, unsigned type,
                        const char* instance) {
    std::string data;
    data.push_back(static_cast<char>(std::strlen(instance)));
    data += instance;
    for (const char* piece :
         {db_browse_type_table[type].service,
          db_browse_type_table[type].transport == 1 ? "_tcp" : "_udp", "local"}) {
        data.push_back(static_cast<char>(std::strlen(piece)));
        data += piece;
    }
    data.push_back('\0');
    std::string record = std::string(db_browse_type_table[type].full_type) + "local.";
    const uint32_t index = network < browse->num_networks ? browse->interface_indexes[network]
                                                          : browse->localhost_index;
    logf(browse, AUD_LOG_DEBUG, "%s: reconfirming PTR '%s'->'%s.%s.%s.%s.'\n",
         "db_adhoc_browse_reconfirm", record.c_str(), instance, db_browse_type_table[type].service,
         db_browse_type_table[type].transport == 1 ? "_tcp" : "_udp", "local");
    const DNSServiceErrorType error = DNSServiceReconfirmRecord(
        0, index, record.c_str(), kDNSServiceType_PTR, kDNSServiceClass_IN,
        static_cast<uint16_t>(data.size()), data.data());
    return error == kDNSServiceErr_NoError ? AUD_SUCCESS : AUD_ERR_DNSSDFAIL;
}

// ---- Resolved and lost handlers, one pair per type.

typedef void (*resolved_fn)(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                            uint16_t length, const unsigned char* txt);
typedef void (*lost_fn)(db_adhoc_browse* browse, unsigned network, const char* name);

void noteTreeError(db_adhoc_browse* browse, int error) {
    if (error != AUD_SUCCESS)
        browse->pass_error = error < 256 ? static_cast<aud_error>(error) : AUD_ERR_NOTFOUND;
}

void media_device_resolved(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                           uint16_t length, const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_media_device_resolved";
    db_adhoc_browse* browse = resolve->browse;
    logf(browse, AUD_LOG_DEBUG, "%s: Resolved media device \"%s port %u\"\n", kName, resolve->name,
         port);
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: NOT adding media device %s with target port of zero\n", kName,
             resolve->name);
        return;
    }
    arc_txt_record record{};
    if (parse_arc_txt_record(&record, txt, length) != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error parsing txt_record for media device \"%s\"\n", kName,
             resolve->name);
    }
    const db_browse_advert advert{host, nullptr, port};
    const int error = db_browse_tree_update_media_device(
        browse->tree, resolve->network, resolve->name, &advert, &record, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error adding media device \"%s\" to tree\n", kName,
             resolve->name);
        noteTreeError(browse, error);
    }
}

void conmon_device_resolved(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                            uint16_t length, const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_conmon_device_resolved";
    db_adhoc_browse* browse = resolve->browse;
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: NOT adding conmon device %s with target port of zero\n", kName,
             resolve->name);
        return;
    }
    cmc_txt_record record{};
    if (parse_cmc_txt_record(&record, txt, length) != AUD_SUCCESS) return;
    logf(browse, AUD_LOG_DEBUG, "%s: Adding conmon device \"%s\" (device_fqdn='%s')\n", kName,
         resolve->name, host);
    const db_browse_advert advert{host, nullptr, port};
    const int error = db_browse_tree_update_conmon_device(
        browse->tree, resolve->network, resolve->name, &advert, &record, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error adding conmon device \"%s\" to tree\n", kName,
             resolve->name);
        noteTreeError(browse, error);
    }
}

// Splits "<channel>@<device>"; false without an at sign.
bool splitChannel(const char* instance, char channel[DB_BROWSE_NAME_SIZE],
                  char device[DB_BROWSE_NAME_SIZE]) {
    const char* at = std::strchr(instance, '@');
    if (at == nullptr) return false;
    const size_t length = static_cast<size_t>(at - instance);
    const size_t kept = length < DB_BROWSE_NAME_SIZE - 1 ? length : DB_BROWSE_NAME_SIZE - 1;
    std::memcpy(channel, instance, kept);
    channel[kept] = '\0';
    aud_strlcpy(device, at + 1, DB_BROWSE_NAME_SIZE);
    return true;
}

void media_channel_resolved(db_adhoc_resolve* resolve, const char*, uint16_t port, uint16_t length,
                            const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_media_channel_resolved";
    db_adhoc_browse* browse = resolve->browse;
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: NOT adding media channel %s with target port of zero\n", kName,
             resolve->name);
        return;
    }
    logf(browse, AUD_LOG_DEBUG, "%s: starting(channel=\"%s\")\n", kName, resolve->name);
    char channel[DB_BROWSE_NAME_SIZE];
    char device[DB_BROWSE_NAME_SIZE];
    if (!splitChannel(resolve->name, channel, device)) {
        logf(browse, AUD_LOG_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n", kName,
             resolve->name);
        return;
    }
    char id[256], rate[256], enc[256];
    if (!txtValue(length, txt, "id", id, sizeof id) || id[0] == '\0') {
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve error: txt record 'id' field missing or empty for channel \"%s\"\n",
             kName, resolve->name);
        return;
    }
    const bool isDefault = TXTRecordContainsKey(length, txt, "default") != 0;
    if (!txtValue(length, txt, "rate", rate, sizeof rate) || rate[0] == '\0') {
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve Error: txt record 'rate' field missing or empty for channel \"%s\"\n",
             kName, resolve->name);
        return;
    }
    if (!txtValue(length, txt, "enc", enc, sizeof enc) || enc[0] == '\0') {
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve Error: txt record 'enc' field missing or empty for channel \"%s\"\n",
             kName, resolve->name);
        return;
    }
    size_t blanks = 0;
    for (const char* p = enc; *p != '\0'; ++p)
        blanks += *p == ' ';
    if (blanks > 7) {
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve error: out of memory while allocating encodings for channel \"%s\"\n",
             kName, resolve->name);
        browse->pass_error = AUD_ERR_NOMEMORY;
        return;
    }
    db_encoding_set encodings{};
    encodings.capacity = DB_ENCODING_MAX;
    for (char* p = enc; *p != '\0';) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(p, &end, 10);
        if (end == p) break;
        db_encoding_set_add(&encodings, static_cast<uint16_t>(value));
        p = end;
    }
    const auto channelId = static_cast<uint16_t>(std::strtoul(id, nullptr, 10));
    const auto sampleRate = static_cast<uint32_t>(std::strtoul(rate, nullptr, 10));
    const int error = isDefault ? db_browse_tree_update_channel(
                                      browse->tree, resolve->network, device, channel, channelId,
                                      sampleRate, &encodings, &browse->tree_changed)
                                : db_browse_tree_update_channel_label(
                                      browse->tree, resolve->network, device, channel, channelId,
                                      sampleRate, &encodings, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        logf(browse, AUD_LOG_ERROR, "%s: Resolve error: failed to add network channel \"%s\": %s\n",
             kName, resolve->name,
             error < 256 ? aud_error_to_string(static_cast<aud_error>(error), text) : "tree error");
        noteTreeError(browse, error);
        return;
    }
    logf(browse, AUD_LOG_DEBUG, "%s: finished\n", kName);
}

// Safe and upgrade mode share their TXT keys but for the mode value's own key.
struct ModeAdvert {
    aud_id64 id;
    uint16_t process;
    uint16_t value;
};

ModeAdvert parseModeAdvert(db_adhoc_resolve* resolve, const char* kName, const char* valueKey,
                           const char* missingId, uint16_t length, const unsigned char* txt) {
    db_adhoc_browse* browse = resolve->browse;
    ModeAdvert advert{};
    char text[256];
    if (txtValue(length, txt, valueKey, text, sizeof text))
        advert.value = static_cast<uint16_t>(std::strtoul(text, nullptr, 10));
    if (!txtValue(length, txt, "id", text, sizeof text) || std::strlen(text) != 16) {
        logf(browse, AUD_LOG_ERROR, missingId, kName, resolve->name);
    } else if (aud_hex_to_bytes(text, advert.id.data, 8) != 8) {
        advert.id = {};
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve Error: txt record 'id' field has insufficient data for conmon device "
             "\"%s\"\n",
             kName, resolve->name);
    }
    if (!txtValue(length, txt, "process", text, sizeof text) || text[0] == '\0') {
        logf(browse, AUD_LOG_ERROR,
             "%s: Resolve Error: txt record 'process' field missing or empty for conmon device "
             "\"%s\"\n",
             kName, resolve->name);
    } else {
        advert.process = static_cast<uint16_t>(std::strtoul(text, nullptr, 10));
    }
    return advert;
}

void safe_mode_device_resolved(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                               uint16_t length, const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_safe_mode_device_resolved";
    db_adhoc_browse* browse = resolve->browse;
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: safe mode advert %s has port zero, discovering anyway\n", kName,
             resolve->name);
    }
    const ModeAdvert advert = parseModeAdvert(resolve, kName, "safe",
                                              "%s: Resolve Error: txt record 'id' field missing or "
                                              "empty for safe mode conmon device \"%s\"\n",
                                              length, txt);
    const int error = db_browse_tree_update_safe_mode_device(
        browse->tree, resolve->network, resolve->name, host, &advert.id, advert.process,
        advert.value, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR,
             "%s: Error adding safe mode device \"%s\" on network %u to tree\n", kName,
             resolve->name, resolve->network);
        noteTreeError(browse, error);
    }
}

void upgrade_mode_device_resolved(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                                  uint16_t length, const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_upgrade_mode_device_resolved";
    db_adhoc_browse* browse = resolve->browse;
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: upgrade mode advert %s has port zero, discovering anyway\n", kName,
             resolve->name);
    }
    const ModeAdvert advert = parseModeAdvert(resolve, kName, "upgr",
                                              "%s: Resolve Error: txt record 'id' field missing or "
                                              "empty for upgrade mode conmon device \"%s\"\n",
                                              length, txt);
    const int error = db_browse_tree_update_upgrade_mode_device(
        browse->tree, resolve->network, resolve->name, host, &advert.id, advert.process,
        advert.value, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR,
             "%s: Error adding upgrade mode device \"%s\" on network %u to tree\n", kName,
             resolve->name, resolve->network);
        noteTreeError(browse, error);
    }
}

void via_device_resolved(db_adhoc_resolve* resolve, const char* host, uint16_t port,
                         uint16_t length, const unsigned char* txt) {
    static const char kName[] = "db_adhoc_browse_via_device_resolved";
    db_adhoc_browse* browse = resolve->browse;
    if (port == 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: Warning: NOT adding media device %s with target port of zero\n", kName,
             resolve->name);
        return;
    }
    aud_id64 id{};
    uint16_t process = 0;
    db_version min{}, current{};
    if (parse_via_txt_record(browse->env, resolve->name, txt, length, &id, &process, &min,
                             &current) != AUD_SUCCESS) {
        return;
    }
    logf(browse, AUD_LOG_DEBUG, "%s: Adding via device \"%s\" (device_fqdn='%s' target_port=%d)\n",
         kName, resolve->name, host, port);
    const db_browse_advert advert{host, nullptr, port};
    const int error =
        db_browse_tree_update_via_device(browse->tree, resolve->network, resolve->name, &advert,
                                         &id, process, &min, &current, &browse->tree_changed);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error adding via device \"%s\" to tree\n", kName,
             resolve->name);
        noteTreeError(browse, error);
    }
}

void media_device_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    db_browse_tree_remove_media_device(browse->tree, network, name, &browse->tree_changed);
}

void media_channel_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    char channel[DB_BROWSE_NAME_SIZE];
    char device[DB_BROWSE_NAME_SIZE];
    if (!splitChannel(name, channel, device)) {
        logf(browse, AUD_LOG_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n",
             "db_adhoc_browse_media_channel_lost", name);
        return;
    }
    db_browse_tree_remove_channel_name(browse->tree, network, device, channel,
                                       &browse->tree_changed);
}

void conmon_device_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    logf(browse, AUD_LOG_DEBUG, "%s: Removing conmon device \"%s\" from network %u\n",
         "db_adhoc_browse_conmon_device_lost", name, network);
    db_browse_tree_remove_conmon_device(browse->tree, network, name, &browse->tree_changed);
}

void safe_mode_device_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    logf(browse, AUD_LOG_DEBUG, "%s: Removing safe mode device \"%s\" from network %u\n",
         "db_adhoc_browse_safe_mode_device_lost", name, network);
    db_browse_tree_remove_safe_mode_device(browse->tree, network, name, &browse->tree_changed);
}

void upgrade_mode_device_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    logf(browse, AUD_LOG_DEBUG, "%s: Removing upgrade mode device \"%s\" from network %u\n",
         "db_adhoc_browse_upgrade_mode_device_lost", name, network);
    db_browse_tree_remove_upgrade_mode_device(browse->tree, network, name, &browse->tree_changed);
}

void via_device_lost(db_adhoc_browse* browse, unsigned network, const char* name) {
    logf(browse, AUD_LOG_DEBUG, "%s: Removing via device \"%s\" from network %u\n",
         "db_adhoc_browse_via_device_lost", name, network);
    db_browse_tree_remove_via_device(browse->tree, network, name, &browse->tree_changed);
}

// By type index, as the type table.
const resolved_fn kResolved[DB_BROWSE_DNSSD_TYPE_COUNT] = {
    media_device_resolved,     media_channel_resolved,       conmon_device_resolved,
    safe_mode_device_resolved, upgrade_mode_device_resolved, via_device_resolved,
};
const lost_fn kLost[DB_BROWSE_DNSSD_TYPE_COUNT] = {
    media_device_lost,     media_channel_lost,       conmon_device_lost,
    safe_mode_device_lost, upgrade_mode_device_lost, via_device_lost,
};

// ---- DNS-SD callbacks and the processing pass.

void dnssd_resolve(DNSServiceRef, DNSServiceFlags, uint32_t interface_index,
                   DNSServiceErrorType error, const char* fullname, const char* host, uint16_t port,
                   uint16_t length, const unsigned char* txt, void* context) {
    static const char kName[] = "db_dnssd_resolve";
    auto* resolve = static_cast<db_adhoc_resolve*>(context);
    db_adhoc_browse* browse = resolve->browse;
    if (error != kDNSServiceErr_NoError) {
        logf(browse, AUD_LOG_ERROR, "%s: Error resolving '%s' using socket %d (dns error=%d)\n",
             kName, resolve->name, resolve->socket.socket, error);
        browse->pass_error = AUD_ERR_DNSSDFAIL;
        release_resolve(browse, resolve);
        return;
    }
    if (resolve->network < browse->num_networks) {
        const uint32_t wanted = browse->interface_indexes[resolve->network];
        if (interface_index != wanted) {
            logf(browse, AUD_LOG_WARNING, "%s: ignoring resolve for %s on interface %u (not %u)",
                 kName, resolve->name, interface_index, wanted);
            return;
        }
    } else if (interface_index != browse->localhost_index) {
        return;
    }
    const uint16_t hostPort = ntohs(port);
    logf(browse, AUD_LOG_DEBUG,
         "%s: Resolved '%s' on network %u using socket %d (device_fqdn=%s port=%d)\n", kName,
         fullname, resolve->network, resolve->socket.socket, host, hostPort);
    kResolved[resolve->type](resolve, host, hostPort, length, txt);
    std::string key = listed_key(resolve->network, resolve->name, resolve->type);
    browse->listed_before.erase(key);
    browse->listed.insert(std::move(key));
    release_resolve(browse, resolve);
}

// A new turn from the pass time: the turn's length, or what is left of the time-out.
void begin_turn(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    const aud_timeval left = aud_timeval_sub(browse->resolve_timeout, resolve->tried);
    resolve->turn_start = browse->pass_time;
    resolve->deadline = aud_timeval_add(
        browse->pass_time,
        aud_timeval_compare(left, browse->resolve_turn) < 0 ? left : browse->resolve_turn);
}

// Starts the DNS-SD resolve of an instance; its socket is not watched yet.
aud_error open_resolve(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    if (resolve->resolving) {
        logf(browse, AUD_LOG_ERROR, "Error resolving %s: already resolving\n", resolve->name);
        return AUD_ERR_INVALIDSTATE;
    }
    const uint32_t index = resolve->network < browse->num_networks
                               ? browse->interface_indexes[resolve->network]
                               : browse->localhost_index;
    const DNSServiceErrorType error = DNSServiceResolve(
        &resolve->ref, 0, index, resolve->name, db_browse_type_table[resolve->type].full_type,
        "local", dnssd_resolve, resolve);
    if (error != kDNSServiceErr_NoError) {
        logf(browse, AUD_LOG_ERROR, "Error resolving %s: %d\n", resolve->name, error);
        return AUD_ERR_DNSSDFAIL;
    }
    resolve->resolving = true;
    return AUD_SUCCESS;
}

aud_error start_resolve(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    const aud_error error = open_resolve(browse, resolve);
    if (error != AUD_SUCCESS) return error;
    watch(browse, &resolve->socket, resolve->ref);
    begin_turn(browse, resolve);
    logf(browse, AUD_LOG_DEBUG, "%s: resolve '%s' initiated using socket %d\n",
         "db_resolve_resolve", resolve->name, resolve->socket.socket);
    return AUD_SUCCESS;
}

// Keeps the instances that wait within their bound: drops the oldest never tried (the one
// just announced stays, for a device announced after a flood), else the one that has waited
// longest for another turn, else the oldest announced again, else the oldest the cache
// answers, else the oldest listed before.
void bound_waiting(db_adhoc_browse* browse) {
    const size_t most = kWaitingPerPlace * browse->max_resolves;
    while (waiting_count(browse) > most) {
        db_adhoc_resolve* oldest = browse->pending.size() > 1 ? browse->pending.front()
                                   : !browse->retry.empty()   ? browse->retry.front()
                                   : !browse->again.empty()   ? browse->again.front()
                                   : !browse->cached.empty()  ? browse->cached.front()
                                                              : browse->listed_first.front();
        release_resolve(browse, oldest);
        ++browse->dropped;
        ++browse->dropped_untraced;
    }
}

// The turns of the free places once the instances listed before have theirs, in this order.
enum Turn : unsigned { kTurnAgain, kTurnNewest, kTurnOldest, kTurns };

// The instance a turn goes to, null when it has none waiting.
db_adhoc_resolve* waiting_for(db_adhoc_browse* browse, unsigned turn) {
    const db_adhoc_resolve_list& pending = browse->pending;
    const db_adhoc_resolve_list& retry = browse->retry;
    switch (turn) {
        case kTurnAgain:
            return browse->again.empty() ? nullptr : browse->again.front();
        case kTurnNewest:
            return pending.empty() ? nullptr : pending.back();
        default:
            if (retry.empty()) return pending.empty() ? nullptr : pending.front();
            if (pending.empty()) return retry.front();
            return aud_timeval_compare(retry.front()->queued, pending.front()->queued) < 0
                       ? retry.front()
                       : pending.front();
    }
}

// The instance whose resolve starts next: one the browse listed before it last started first
// (a device: only an instance that answered was listed), then one whose SRV and TXT records the
// querier's cache holds (a device's advert carries them; its resolve is answered at once, so it
// waits behind no instance whose resolve must wait for the network, wherever it came among
// them; made-up names come without them). Then the free places go in turn to the
// instance announced again longest ago, to the newest instance not tried yet (a device
// announced after a flood of made-up instances gets a place at once) and to the one, tried or
// not, that has waited longest (so that no instance waits for ever). Announced again is no
// precedence of its own: made-up names that a flood repeats are announced again too, and would
// otherwise keep a device announced once from its turn for as long as the repeats go on.
db_adhoc_resolve* next_waiting(db_adhoc_browse* browse) {
    if (!browse->listed_first.empty()) return browse->listed_first.front();
    if (!browse->cached.empty()) return browse->cached.front();
    for (unsigned skipped = 0; skipped < kTurns; ++skipped) {
        const unsigned turn = browse->next_turn;
        browse->next_turn = (turn + 1) % kTurns;
        if (db_adhoc_resolve* resolve = waiting_for(browse, turn)) return resolve;
    }
    return nullptr;
}

// Resolves an instance whose SRV and TXT records the querier's cache held when it was reported,
// within the pass and without a place: DNS-SD owes the answer of such a resolve once it has
// started, so it is taken at once, and the callback writes the tree and releases the resolve.
// When nothing was owed (the cache let the records go since) the resolve is stopped and the
// instance waits as the newest one not tried yet.
aud_error resolve_from_cache(db_adhoc_browse* browse, db_adhoc_resolve* resolve) {
    const aud_error error = open_resolve(browse, resolve);
    if (error != AUD_SUCCESS) {
        release_resolve(browse, resolve);
        return error;
    }
    logf(browse, AUD_LOG_DEBUG, "%s: resolve '%s' initiated from the cache\n", "db_resolve_resolve",
         resolve->name);
    if (DNSServiceProcessResult(resolve->ref) != kDNSServiceErr_NoError) {
        release_resolve(browse, resolve);
        return AUD_ERR_DNSSDFAIL;
    }
    if (resolve->list == &browse->free_list) return AUD_SUCCESS;  // answered (or failed)
    logf(browse, AUD_LOG_DEBUG, "%s: resolve '%s' not answered by the cache, waiting\n",
         "db_resolve_resolve", resolve->name);
    stop_resolving(browse, resolve);
    resolve->queued = browse->pass_time;
    move_to(browse->pending, resolve);
    return AUD_SUCCESS;
}

aud_error start_resolves(db_adhoc_browse* browse) {
    aud_error last = AUD_SUCCESS;
    bool started = false;
    while (browse->active.size() < browse->max_resolves) {
        db_adhoc_resolve* resolve = next_waiting(browse);
        if (resolve == nullptr) break;
        const aud_error error = start_resolve(browse, resolve);
        if (error == AUD_SUCCESS) {
            move_to(browse->active, resolve);
            started = true;
        } else {
            last = error;
            release_resolve(browse, resolve);
        }
    }
    // Every place is taken: those the cache answers do not wait for one. A place frees only at
    // the end of a turn, which runs on the loop's run time: in a worker short of CPU a turn of
    // 2 s lasts half a minute and more.
    for (size_t resolved = 0; !browse->cached.empty(); ++resolved) {
        if (resolved == kResolvedFromCachePerPass) {
            if (browse->deferred == 0)
                aud_event_loop_defer(browse->loop, &browse->deferred, handle_deferred, browse);
            break;
        }
        const aud_error error = resolve_from_cache(browse, browse->cached.front());
        if (error == AUD_SUCCESS) {
            started = true;
        } else {
            last = error;
        }
    }
    return started ? AUD_SUCCESS : last;
}

void dnssd_browse(DNSServiceRef, DNSServiceFlags flags, uint32_t interface_index,
                  DNSServiceErrorType error, const char* name, const char* type, const char* domain,
                  void* context) {
    static const char kName[] = "db_dnssd_browse";
    auto* browse = static_cast<db_adhoc_browse*>(context);
    if (error != kDNSServiceErr_NoError) {
        logf(browse, AUD_LOG_WARNING, "%s: browse %s.%s.%s failed: %d\n", kName, name, type, domain,
             error);
        browse->pass_error = AUD_ERR_DNSSDFAIL;
        return;
    }
    // An advert of this host on the loopback interface never becomes a network's interface:
    // it belongs to the slot "other" (or is ignored without the local-host flag).
    const bool on_localhost =
        browse->localhost_index != 0 && interface_index == browse->localhost_index;
    unsigned network = UINT32_MAX;
    for (unsigned n = 0; n < browse->num_networks && n < 2; ++n) {
        if ((browse->network_mask & (1u << n)) == 0) continue;
        if (browse->interface_indexes[n] == 0 && !on_localhost) {
            browse->interface_indexes[n] = interface_index;
            logf(browse, AUD_LOG_WARNING,
                 "%s: No interface index filter defined for network %u, setting interface index to "
                 "%d\n",
                 kName, n, interface_index);
            network = n;
            break;
        }
        if (browse->interface_indexes[n] == interface_index) {
            network = n;
            break;
        }
    }
    if (network == UINT32_MAX && browse->localhost && on_localhost) {
        network = browse->num_networks;
    }
    if (network == UINT32_MAX) {
        logf(browse, AUD_LOG_DEBUG,
             "%s: Ignoring advertisement %s.%s.%s flags=0x%08x on invalid interface index %d",
             kName, name, type, domain, flags, interface_index);
        return;
    }
    logf(browse, AUD_LOG_DEBUG,
         "%s: name=\"%s\" type=\"%s\" domain=\"%s\" flags=0x%08x intf=%u (net=%u)\n", kName, name,
         type, domain, flags, interface_index, network);
    unsigned row = 0;
    while (row < DB_BROWSE_DNSSD_TYPE_COUNT &&
           std::strcmp(db_browse_type_table[row].full_type, type) != 0)
        ++row;
    if (row == DB_BROWSE_DNSSD_TYPE_COUNT) {
        logf(browse, AUD_LOG_WARNING, "%s: unknown service type %s\n", kName, type);
        return;
    }
    if (name[0] == '\0' || std::strlen(name) >= db_browse_type_table[row].name_limit) {
        logf(browse, AUD_LOG_WARNING, "%s: Ignoring invalid name \"%s\" for service type %s\n",
             kName, name, type);
        return;
    }
    if (flags & kDNSServiceFlagsAdd) {
        // A device listed before the browse last started resolves first, until it is listed
        // again (a second restart before that does not forget it); one whose resolve the
        // querier's cache answers comes next.
        const bool listed_before = browse->listed_before.count(listed_key(network, name, row)) != 0;
        const uint32_t index = network < browse->num_networks ? browse->interface_indexes[network]
                                                              : browse->localhost_index;
        const auto cached = [&] {
            return DNSServiceResolveIsCached(index, name, db_browse_type_table[row].full_type,
                                             "local") != 0;
        };
        // Announced again: an instance waiting for its turn takes the turns of those announced
        // again (or resolves first, listed before, or next, answered by the cache); one
        // resolving goes on.
        const auto [same, end] = browse->by_name.equal_range(index_key(network, name));
        for (auto it = same; it != end; ++it) {
            db_adhoc_resolve* waiting = it->second;
            if (waiting->type != row) continue;
            const bool waits = waiting->list == &browse->pending ||
                               waiting->list == &browse->retry || waiting->list == &browse->again;
            if (waits && !listed_before && cached()) {
                waiting->queued = browse->pass_time;
                move_to(browse->cached, waiting);
            } else if (waiting->list == &browse->pending || waiting->list == &browse->retry) {
                waiting->queued = browse->pass_time;
                move_to(listed_before ? browse->listed_first : browse->again, waiting);
            }
            return;
        }
        db_adhoc_resolve_list& queue = listed_before ? browse->listed_first
                                       : cached()    ? browse->cached
                                                     : browse->pending;
        db_adhoc_resolve* resolve = nullptr;
        if (!browse->free_list.empty()) {
            resolve = browse->free_list.front();
            move_to(queue, resolve);
        } else {
            resolve = new (std::nothrow) db_adhoc_resolve{};
            if (resolve == nullptr) {
                browse->pass_error = AUD_ERR_NOMEMORY;
                return;
            }
            resolve->browse = browse;
            resolve->socket.socket = -1;
            resolve->list = &queue;
            resolve->link = queue.insert(queue.end(), resolve);
        }
        resolve->network = network;
        resolve->type = row;
        resolve->tried = {};
        resolve->queued = browse->pass_time;
        aud_strlcpy(resolve->name, name, sizeof resolve->name);
        resolve->indexed = browse->by_name.emplace(index_key(network, resolve->name), resolve);
        logf(browse, AUD_LOG_DEBUG, "%s: scheduling resolve for browse type: %s\n", kName, type);
        bound_waiting(browse);
        return;
    }
    kLost[row](browse, network, name);
    browse->listed.erase(listed_key(network, name, row));
    browse->listed_before.erase(listed_key(network, name, row));
    // Every resolve of that instance name on that network, whatever its type and list.
    const auto [first, last] = browse->by_name.equal_range(index_key(network, name));
    std::vector<db_adhoc_resolve*> withdrawn;
    for (auto it = first; it != last; ++it)
        withdrawn.push_back(it->second);
    for (db_adhoc_resolve* resolve : withdrawn)
        release_resolve(browse, resolve);
}

void handle_deferred(int cause, aud_event_loop*, uint32_t, void* context) {
    auto* browse = static_cast<db_adhoc_browse*>(context);
    browse->deferred = 0;
    if (cause == AUD_CAUSE_FIRED) process_ready_sockets(browse);
}

void handle_socket(int cause, aud_socket, unsigned set_index, void* context) {
    auto* record = static_cast<db_adhoc_socket*>(context);
    if (record == nullptr || record->tag != kSocketTag || cause != 0 ||
        set_index != AUD_SOCKET_SET_READ)
        return;
    record->ready = true;
    db_adhoc_browse* browse = record->browse;
    if (browse->deferred == 0)
        aud_event_loop_defer(browse->loop, &browse->deferred, handle_deferred, browse);
}

void handle_resolve_timer(int cause, aud_timer* timer) {
    if (cause == 0)
        process_ready_sockets(static_cast<db_adhoc_browse*>(aud_timer_get_context(timer)));
}

void handle_start_timer(int cause, aud_timer* timer) {
    if (cause == 0)
        db_adhoc_browse_start_continue(static_cast<db_adhoc_browse*>(aud_timer_get_context(timer)));
}

aud_error run_pass(db_adhoc_browse* browse) {
    static const char kName[] = "db_adhoc_browse_process_ready_sockets";
    aud_event_loop_run_time(browse->loop, &browse->pass_time);
    browse->pass_error = AUD_SUCCESS;
    browse->tree_changed = false;
    // Resolves whose sockets are ready (a callback may release any resolve: walk a copy).
    const std::list<db_adhoc_resolve*> active = browse->active;
    for (db_adhoc_resolve* resolve : active) {
        if (!resolve->resolving || !resolve->socket.ready) continue;
        logf(browse, AUD_LOG_DEBUG, "%s: processing resolve %p (type=%d name=%s sdref=%p s=%u)\n",
             kName, static_cast<void*>(resolve), resolve->type, resolve->name,
             static_cast<void*>(resolve->ref), resolve->socket.socket);
        resolve->socket.ready = false;
        const DNSServiceErrorType error = DNSServiceProcessResult(resolve->ref);
        logf(browse, AUD_LOG_DEBUG, "%s: processed resolve %p with err %d\n", kName,
             static_cast<void*>(resolve), error);
        if (error != kDNSServiceErr_NoError) return AUD_ERR_DNSSDFAIL;
        if (browse->pass_error != AUD_SUCCESS) return browse->pass_error;
    }
    // Resolves at the end of their turn: one that has tried for the whole time-out is dropped
    // and its PTR record reconfirmed with the network, type and name it had; one with time left
    // gives its place to an instance that waits, or else goes on with a new turn.
    const std::list<db_adhoc_resolve*> running = browse->active;
    size_t waiting = waiting_count(browse);
    for (db_adhoc_resolve* resolve : running) {
        if (aud_timeval_compare(resolve->deadline, browse->pass_time) > 0) continue;
        resolve->tried = aud_timeval_add(resolve->tried,
                                         aud_timeval_sub(browse->pass_time, resolve->turn_start));
        if (aud_timeval_compare(resolve->tried, browse->resolve_timeout) < 0) {
            if (waiting == 0) {
                begin_turn(browse, resolve);
                continue;
            }
            --waiting;
            logf(browse, AUD_LOG_DEBUG, "%s: resolve '%s' unanswered, waiting for another turn\n",
                 kName, resolve->name);
            stop_resolving(browse, resolve);
            resolve->queued = browse->pass_time;
            move_to(browse->retry, resolve);
            continue;
        }
        const unsigned network = resolve->network;
        const unsigned type = resolve->type;
        char name[kInstanceSize];
        aud_strlcpy(name, resolve->name, sizeof name);
        logf(browse, AUD_LOG_NOTICE,
             "%s: Resolve %s/%s (%s) timed out, removing and reconfirming\n", kName,
             db_browse_type_table[type].label, name, fullName(name, type).c_str());
        release_resolve(browse, resolve);
        reconfirm_ptr(browse, network, type, name);
    }
    for (unsigned row = 0; row < DB_BROWSE_DNSSD_TYPE_COUNT; ++row) {
        db_adhoc_socket& record = browse->type_sockets[row];
        if (browse->type_refs[row] == nullptr || !record.ready) continue;
        logf(browse, AUD_LOG_DEBUG, "%s: processing %s socket %d\n", kName,
             db_browse_type_table[row].label, record.socket);
        record.ready = false;
        if (DNSServiceProcessResult(browse->type_refs[row]) != kDNSServiceErr_NoError)
            return AUD_ERR_DNSSDFAIL;
        if (browse->pass_error != AUD_SUCCESS) return browse->pass_error;
    }
    // Only now, with every result of the pass sorted into the waiting lists: a device listed
    // before takes a place before made-up names reported ahead of it in the same pass.
    start_resolves(browse);
    for (db_adhoc_resolve* resolve : browse->free_list)
        delete resolve;
    browse->free_list.clear();
    if (browse->tree_changed) db_browse_tree_notify_network_changed(browse->tree);
    if (!browse->active.empty()) {
        aud_timeval next = browse->active.front()->deadline;
        for (const db_adhoc_resolve* resolve : browse->active) {
            if (aud_timeval_compare(resolve->deadline, next) < 0) next = resolve->deadline;
        }
        // The timer runs on the clock: the run time plus the holds so far (a later hold only
        // makes it fire early, and the pass then starts it again).
        next = aud_timeval_add(next, aud_event_loop_held(browse->loop));
        aud_timer_start(browse->resolve_timer, &next, nullptr);
    }
    return AUD_SUCCESS;
}

void process_ready_sockets(db_adhoc_browse* browse) {
    const aud_error error = run_pass(browse);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        logf(browse, AUD_LOG_ERROR, "Error processing fdset: %s\n",
             aud_error_to_string(error, text));
    }
    // One line per pass, not per instance: a flood drops thousands.
    if (browse->dropped_untraced != 0) {
        logf(browse, AUD_LOG_WARNING,
             "%s: %u instances dropped unresolved: more than %zu waited to resolve\n",
             "db_adhoc_browse_process_ready_sockets", browse->dropped_untraced,
             kWaitingPerPlace * browse->max_resolves);
        browse->dropped_untraced = 0;
    }
}

void stop_types(db_adhoc_browse* browse) {
    for (unsigned row = 0; row < DB_BROWSE_DNSSD_TYPE_COUNT; ++row) {
        if (browse->type_refs[row] == nullptr) continue;
        logf(browse, AUD_LOG_DEBUG, "%s: Stopping browsing for type %s using socket %d\n",
             "db_adhoc_browse_stop", db_browse_type_table[row].full_type,
             browse->type_sockets[row].socket);
        unwatch(browse, &browse->type_sockets[row]);
        DNSServiceRefDeallocate(browse->type_refs[row]);
        browse->type_refs[row] = nullptr;
    }
}

}  // namespace

aud_error db_adhoc_browse_new(aud_env* env, uint32_t types, db_browse_tree* tree,
                              db_adhoc_browse** out) {
    static const char kName[] = "db_adhoc_browse_new";
    if (env == nullptr || tree == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (env->log != nullptr) {
        aud_log_printf(env->log, AUD_LOG_DEBUG, "%s: creating new browse (types=0x%08x)\n", kName,
                       types);
    }
    uint32_t count = 0;
    for (const auto& row : db_browse_type_table)
        count += (types & row.bit) != 0;
    if (count == 0) return AUD_ERR_INVALIDPARAMETER;
    auto* browse = new (std::nothrow) db_adhoc_browse{};
    if (browse == nullptr) return AUD_ERR_NOMEMORY;
    browse->env = env;
    browse->loop = env->loop;
    browse->tree = tree;
    browse->types = types;
    browse->type_count = count;
    browse->max_resolves = 16;
    for (auto& record : browse->type_sockets)
        record.socket = -1;
    aud_errbuf text;
    aud_error error =
        aud_timer_new(browse->loop, handle_resolve_timer, browse, &browse->resolve_timer);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error initialising timer : %s (%d)", kName,
             aud_error_to_string(error, text), static_cast<int>(error));
        delete browse;
        return error;
    }
    error = aud_timer_new(browse->loop, handle_start_timer, browse, &browse->start_timer);
    if (error != AUD_SUCCESS) {
        logf(browse, AUD_LOG_ERROR, "%s: Error initialising startup timer : %s (%d)", kName,
             aud_error_to_string(error, text), static_cast<int>(error));
        aud_timer_delete(browse->resolve_timer);
        delete browse;
        return error;
    }
    aud_interface loopback{};
    if (aud_interface_find_loopback(&loopback) == AUD_SUCCESS) {
        browse->localhost_index = loopback.index;
        logf(browse, AUD_LOG_DEBUG, "%s: Found localhost interface with index %d\n", kName,
             loopback.index);
    } else {
        logf(browse, AUD_LOG_WARNING, "%s: Error getting localhost interface index: %d\n", kName,
             0);
    }
    *out = browse;
    return AUD_SUCCESS;
}

void db_adhoc_browse_delete(db_adhoc_browse* browse) {
    if (browse == nullptr) return;
    db_adhoc_browse_stop(browse, false);
    aud_timer_delete(browse->resolve_timer);
    aud_timer_delete(browse->start_timer);
    if (browse->deferred != 0)
        aud_event_loop_cancel_deferred(browse->loop, browse->deferred, handle_deferred, browse);
    delete browse;
}

aud_error db_adhoc_browse_start_config(db_adhoc_browse* browse,
                                       const db_browse_network_config* config,
                                       uint32_t start_delay) {
    if (browse == nullptr || config == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->state != DB_ADHOC_STOPPED) return AUD_ERR_INVALIDSTATE;
    db_browse_tree_clear(browse->tree, false);
    browse->listed_before.merge(browse->listed);
    browse->listed.clear();
    browse->num_networks = config->num_networks;
    browse->interface_indexes[0] = config->interface_indexes[0];
    browse->interface_indexes[1] = config->interface_indexes[1];
    browse->network_mask = config->network_mask;
    browse->localhost = config->localhost;
    browse->resolve_timeout =
        aud_timeval_normalised({static_cast<int32_t>(config->resolve_timeout_seconds),
                                static_cast<int32_t>(config->resolve_timeout_microseconds)});
    const int64_t turn = std::max<int64_t>(
        (browse->resolve_timeout.tv_sec * int64_t{1000000} + browse->resolve_timeout.tv_usec) /
            kTurnsPerTimeout,
        1);
    browse->resolve_turn = {static_cast<int32_t>(turn / 1000000),
                            static_cast<int32_t>(turn % 1000000)};
    logf(browse, AUD_LOG_INFO, "%s: starting browse on %d interfaces: %u,%u\n",
         "db_adhoc_browse_start_config", static_cast<int>(browse->num_networks),
         browse->interface_indexes[0], browse->interface_indexes[1]);
    browse->state = DB_ADHOC_STARTING;
    aud_timer_cancel(browse->start_timer);
    if (start_delay == 0) return db_adhoc_browse_start_continue(browse);
    const aud_timeval delay{static_cast<int32_t>(start_delay), 0};
    return aud_timer_start(browse->start_timer, nullptr, &delay);
}

aud_error db_adhoc_browse_start_continue(db_adhoc_browse* browse) {
    static const char kName[] = "db_adhoc_browse_start_continue";
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->state != DB_ADHOC_STARTING) {
        logf(browse, AUD_LOG_ERROR, "Not in start-delay state");
        return AUD_ERR_INVALIDSTATE;
    }
    for (unsigned row = 0; row < DB_BROWSE_DNSSD_TYPE_COUNT; ++row) {
        if ((browse->types & db_browse_type_table[row].bit) == 0) continue;
        const DNSServiceErrorType error =
            DNSServiceBrowse(&browse->type_refs[row], 0, 0, db_browse_type_table[row].full_type,
                             "local", dnssd_browse, browse);
        if (error != kDNSServiceErr_NoError) {
            browse->type_refs[row] = nullptr;
            db_adhoc_browse_stop(browse, false);
            logf(browse, AUD_LOG_ERROR, "Error starting %s (%s) browse (dnssd err=%d)\n",
                 db_browse_type_table[row].label, db_browse_type_table[row].full_type, error);
            return AUD_ERR_DNSSDFAIL;
        }
        watch(browse, &browse->type_sockets[row], browse->type_refs[row]);
        logf(browse, AUD_LOG_DEBUG, "%s: Started browsing for type %s (%s) using socket %d\n",
             kName, db_browse_type_table[row].full_type, db_browse_type_table[row].label,
             browse->type_sockets[row].socket);
    }
    browse->state = DB_ADHOC_BROWSING;
    return AUD_SUCCESS;
}

void db_adhoc_browse_stop(db_adhoc_browse* browse, bool notify) {
    if (browse == nullptr) return;
    if (browse->state == DB_ADHOC_BROWSING || browse->state == DB_ADHOC_STARTING)
        stop_types(browse);
    while (!browse->active.empty())
        release_resolve(browse, browse->active.front());
    while (!browse->listed_first.empty())
        release_resolve(browse, browse->listed_first.front());
    while (!browse->cached.empty())
        release_resolve(browse, browse->cached.front());
    while (!browse->again.empty())
        release_resolve(browse, browse->again.front());
    while (!browse->pending.empty())
        release_resolve(browse, browse->pending.front());
    while (!browse->retry.empty())
        release_resolve(browse, browse->retry.front());
    for (db_adhoc_resolve* resolve : browse->free_list)
        delete resolve;
    browse->free_list.clear();
    aud_timer_cancel(browse->resolve_timer);
    aud_timer_cancel(browse->start_timer);
    db_browse_tree_clear(browse->tree, notify);
    browse->state = DB_ADHOC_STOPPED;
}

uint32_t db_adhoc_browse_get_state(const db_adhoc_browse* browse) {
    return browse == nullptr ? DB_ADHOC_STOPPED : browse->state;
}

uint32_t db_adhoc_browse_get_waiting(const db_adhoc_browse* browse) {
    return browse == nullptr ? 0 : static_cast<uint32_t>(waiting_count(browse));
}

uint32_t db_adhoc_browse_get_dropped(const db_adhoc_browse* browse) {
    return browse == nullptr ? 0 : browse->dropped;
}

aud_error db_adhoc_browse_set_max_sockets(db_adhoc_browse* browse, uint32_t n) {
    if (browse == nullptr || n < browse->type_count + 1) return AUD_ERR_INVALIDPARAMETER;
    const uint32_t resolves = n - browse->type_count;
    if (resolves == browse->max_resolves) return AUD_SUCCESS;
    if (browse->state == DB_ADHOC_BROWSING) return AUD_ERR_INVALIDSTATE;
    browse->max_resolves = resolves;
    return AUD_SUCCESS;
}

aud_error db_adhoc_browse_send_query(db_adhoc_browse* browse, uint32_t types) {
    static const char kName[] = "send_on_interfaces";
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Built anew for the types of this call.
    uint8_t buffer[256];
    dns_message message;
    dns_message_init(&message, buffer, sizeof buffer);
    if (types == 0 || (types & DB_BROWSE_TYPE_MEDIA_DEVICE)) {
        dns_message_add_question(&message, kDNSServiceType_PTR, "_netaudio-arc._udp", "local",
                                 nullptr);
    }
    if (types == 0 || (types & DB_BROWSE_TYPE_CONMON_DEVICE)) {
        dns_message_add_question(&message, kDNSServiceType_PTR, "_netaudio-cmc._udp.local",
                                 nullptr);
    }
    if (message.position == 12) return AUD_ERR_INVALIDPARAMETER;

    aud_interface* list = nullptr;
    unsigned count = 0;
    aud_error error = aud_interface_list_with_env(browse->env, &list, &count);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        logf(browse, AUD_LOG_ERROR, "%s: failed to get interface list: %s (%d)", kName,
             aud_error_to_string(error, text), static_cast<int>(error));
        return error;
    }
    aud_sockaddr any{};
    aud_sockaddr_from_addr(&any, 0, 5353);
    aud_sockaddr group{};
    aud_sockaddr_from_addr(&group, htonl(0xE00000FB), 5353);
    for (unsigned network = 0; network < browse->num_networks && network < 2; ++network) {
        if ((browse->network_mask & (1u << network)) == 0) continue;
        const uint32_t index = browse->interface_indexes[network];
        const aud_interface* entry = nullptr;
        for (unsigned i = 0; i < count && entry == nullptr; ++i) {
            if (list[i].index == index) entry = &list[i];
        }
        aud_socket socket = AUD_SOCKET_INVALID;
        size_t length = message.position;
        error = entry == nullptr ? AUD_ERR_NOTFOUND : aud_socket_open_udp(&socket, AF_INET);
        if (error == AUD_SUCCESS) error = aud_socket_set_reuse_address(socket, 1);
        if (error == AUD_SUCCESS) error = aud_socket_bind(socket, &any);
        if (error == AUD_SUCCESS) error = aud_socket_set_multicast_interface(socket, entry);
        if (error == AUD_SUCCESS) error = aud_socket_sendto(socket, buffer, &length, &group);
        aud_socket_close(&socket);
        if (error != AUD_SUCCESS) {
            aud_errbuf text;
            logf(browse, AUD_LOG_WARNING, "%s: send on interface %u (#%u) failed: %s (%d)", kName,
                 index, network, aud_error_to_string(error, text), static_cast<int>(error));
        }
    }
    aud_free(list);
    return AUD_SUCCESS;
}

aud_error db_adhoc_browse_reconfirm_device(db_adhoc_browse* browse, const db_browse_device* device,
                                           uint32_t kinds, bool with_channels) {
    if (browse == nullptr || device == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Type rows in the order media, conmon, safe mode, upgrade mode, via.
    static const unsigned kDeviceRows[] = {0, 2, 3, 4, 5};
    const unsigned slots = browse->num_networks < 2 ? browse->num_networks : 2;
    for (unsigned network = 0; network <= slots; ++network) {
        const unsigned slot = network < slots ? network : DB_BROWSE_SLOT_OTHER;
        uint32_t present = device->network_kinds[slot];
        if (kinds != 0) present &= kinds;
        if (present == 0) continue;
        if (network < slots && browse->interface_indexes[network] == 0) return AUD_ERR_INVALIDSTATE;
        for (const unsigned row : kDeviceRows) {
            if ((present & db_browse_type_table[row].bit) == 0) continue;
            const aud_error error = reconfirm_ptr(browse, network, row, device->name);
            if (error != AUD_SUCCESS) return error;
        }
    }
    if (!with_channels) return AUD_SUCCESS;
    constexpr unsigned kChannelRow = 1;
    for (const db_browse_channel* channel : device->channels) {
        const auto reconfirmNode = [&](const char* name, const uint32_t* networkKinds) {
            for (unsigned network = 0; network <= slots; ++network) {
                const unsigned slot = network < slots ? network : DB_BROWSE_SLOT_OTHER;
                if ((networkKinds[slot] & DB_BROWSE_TYPE_MEDIA_CHANNEL) == 0) continue;
                const std::string instance = std::string(name) + "@" + device->name;
                const aud_error error =
                    reconfirm_ptr(browse, network, kChannelRow, instance.c_str());
                if (error != AUD_SUCCESS) return error;
            }
            return AUD_SUCCESS;
        };
        aud_error error = reconfirmNode(channel->name, channel->network_kinds);
        for (const db_browse_label* label : channel->labels) {
            if (error == AUD_SUCCESS) error = reconfirmNode(label->name, label->network_kinds);
        }
        if (error != AUD_SUCCESS) return error;
    }
    return AUD_SUCCESS;
}

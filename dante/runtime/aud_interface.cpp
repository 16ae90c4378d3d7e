/*
 * Builds a sorted snapshot of the network interfaces. The entries of getifaddrs are first merged
 * by name into small records that borrow its memory, then each record is expanded into a zeroed
 * aud_interface with facts from sysfs, the resolver configuration and the route table. Both list
 * functions share one builder and differ only in the environment used for logging. The find
 * functions take a new snapshot on each call, copy one entry out and free the list.
 */
#include "dante/runtime/aud_interface.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_interface_sysfs.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_memory.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/aud_system_error.h"
#include "dante/runtime/aud_utf16.h"

namespace {

constexpr const char* kOperation = "aud_interface_list_with_env__inner";
constexpr const char* kSysfsNet = "/sys/class/net";
constexpr const char* kResolverConf = "/etc/resolv.conf";
constexpr const char* kRouteTable = "/proc/net/route";
constexpr size_t kSystemTextSize = 16384;

// One interface as gathered from getifaddrs, in the system's order.
struct Gathered {
    // The pointers here refer into the getifaddrs list, so a record is valid only until
    // freeifaddrs.
    const char* name;
    unsigned flags;
    const uint8_t* mac;  // null when the interface has no 6-byte hardware address
    const sockaddr_in* address;
    const sockaddr_in* netmask;
};

// A null address gives a zeroed result, which is how an entry shows that it has no address.
aud_sockaddr ipv4_of(const sockaddr_in* address) {
    aud_sockaddr result{};
    if (address != nullptr) aud_sockaddr_from_addr(&result, address->sin_addr.s_addr, 0);
    return result;
}

// The interfaces of getifaddrs by name, at most `capacity`; returns how many.
size_t gather(const ifaddrs* all, Gathered* out, size_t capacity) {
    size_t count = 0;
    // getifaddrs reports one entry per address, so a name can recur: a packet entry and an IPv4
    // entry for eth0 end up in one record. The first hardware address and the first IPv4 address
    // win, and later ones are ignored.
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        size_t i = 0;
        while (i < count && std::strcmp(out[i].name, entry->ifa_name) != 0)
            ++i;
        if (i == count) {
            // build_list passes the number of getifaddrs entries as capacity, so there a free slot
            // is always left for a new name.
            if (count == capacity) continue;
            out[count++] = Gathered{entry->ifa_name, entry->ifa_flags, nullptr, nullptr, nullptr};
        }
        Gathered& g = out[i];
        const sockaddr* address = entry->ifa_addr;
        // The record already exists at this point, so an interface without any address is still
        // listed.
        if (address == nullptr) continue;
        if (address->sa_family == AF_PACKET && g.mac == nullptr) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
            if (link->sll_halen >= 6) g.mac = link->sll_addr;
        } else if (address->sa_family == AF_INET && g.address == nullptr) {
            g.address = reinterpret_cast<const sockaddr_in*>(address);
            // The mask comes from the same entry as the address, which keeps the two a matching
            // pair. It may be null; fill_entry handles that.
            g.netmask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
        }
    }
    return count;
}

// Expects entry to be zeroed: fields for which nothing is found are not written and must already
// read as "none".
void fill_entry(aud_env* env, const Gathered& g, const char* resolver_text, const char* route_text,
                aud_interface& entry) {
    aud_log* log = aud_env_get_log(env);
    char folder[512];
    aud_format(folder, sizeof folder, "%s/%s", kSysfsNet, g.name);

    aud_multibyte_to_wide(entry.name, g.name, AUD_INTERFACE_NAME_SIZE - 1);
    char alias[AUD_INTERFACE_DESCRIPTION_SIZE];
    aud_sysfs_interface_alias(folder, alias, sizeof alias);
    // An unreadable or empty alias leaves alias[0] zero, and the interface name is used instead.
    aud_multibyte_to_wide(entry.description, alias[0] != '\0' ? alias : g.name,
                          AUD_INTERFACE_DESCRIPTION_SIZE);
    aud_strlcpy(entry.adapter_name, g.name, sizeof entry.adapter_name);

    entry.index = if_nametoindex(g.name);
    // Only 16 bits are kept, so index 65537 becomes 1 and no longer identifies the interface; the
    // warning below reports this when an environment was given.
    entry.pktinfo_index = entry.index & 0xFFFF;
    if (entry.pktinfo_index != entry.index && env != nullptr) {
        aud_log_printf(log, AUD_LOG_WARNING,
                       "%s: Possible windows interface index corruption: interface %s claims to "
                       "have index %d.Setting pktinfo_index to %d.\n",
                       kOperation, g.name, entry.index, entry.pktinfo_index);
    }
    entry.kind = aud_sysfs_interface_kind(folder, g.flags);
    if (g.mac != nullptr) std::memcpy(entry.mac, g.mac, sizeof entry.mac);
    if (g.address != nullptr) {
        entry.address = ipv4_of(g.address);
        entry.netmask = ipv4_of(g.netmask);
        if (g.netmask == nullptr) aud_sockaddr_from_addr(&entry.netmask, 0xFFFFFFFFu, 0);
    }
    entry.up = aud_sysfs_interface_up(folder, g.flags) ? 1 : 0;
    entry.loopback = (g.flags & IFF_LOOPBACK) ? 1 : 0;
    entry.multicast = (g.flags & IFF_MULTICAST) ? 1 : 0;

    // The resolver's name server and domain serve every interface that can reach them.
    if (!entry.loopback && g.address != nullptr) {
        uint32_t server = 0;
        aud_resolver_parse(resolver_text, &server, entry.dns_suffix, sizeof entry.dns_suffix);
        if (server != 0) aud_sockaddr_from_addr(&entry.dns_server, server, 0);
    }
    // The route table is searched by interface name, so unlike the name server the gateway is
    // specific to this interface.
    uint32_t gateway = 0;
    if (aud_route_default_gateway(route_text, g.name, &gateway)) {
        aud_sockaddr_from_addr(&entry.gateway, gateway, 0);
    }

    if (entry.up) {
        uint32_t speed = 0;
        const aud_error error = aud_sysfs_interface_speed(folder, &speed);
        // The 64-bit product avoids overflow, and the logged value is capped: 1000 Mbit/s shows as
        // 1000000000, but 10000 Mbit/s exceeds 32 bits and shows as 4294967295. The stored
        // link_speed stays in Mbit/s.
        const uint64_t bits = static_cast<uint64_t>(speed) * 1000000u;
        const unsigned shown = bits > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(bits);
        aud_log_printf(log, AUD_LOG_DEBUG, "%s: UP=%u TX=%u RX=%u\n", kOperation, entry.up, shown,
                       shown);
        // A missing speed is not fatal. aud_sysfs_interface_speed has set speed to 0 by then, and
        // that is what gets stored.
        if (error != AUD_SUCCESS) {
            aud_errbuf text;
            aud_log_printf(log, AUD_LOG_WARNING,
                           "%s: Error using GetIfEntry to get link speed for interface %u: %s\n",
                           kOperation, entry.index, aud_error_to_string(error, text));
        }
        entry.link_speed = speed;
    }
}

// The outputs are cleared before any work, so a failure after the null check leaves a null list
// and a count of 0. From the allocations on, every path runs through the same release code at the
// end.
aud_error build_list(aud_env* env, aud_interface** list, unsigned* count) {
    if (list == nullptr || count == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *list = nullptr;
    *count = 0;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return aud_error_from_system_call(errno);
    size_t capacity = 0;
    // Several entries can share a name, so this count is an upper bound for the number of
    // interfaces.
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next)
        ++capacity;
    if (capacity == 0) {
        freeifaddrs(all);
        return AUD_SUCCESS;
    }
    auto* gathered = static_cast<Gathered*>(std::calloc(capacity, sizeof(Gathered)));
    auto* resolver_text = static_cast<char*>(std::malloc(kSystemTextSize));
    auto* route_text = static_cast<char*>(std::malloc(kSystemTextSize));
    aud_interface* entries = nullptr;
    // Stays in force unless the list is completed; the frees below accept the null pointers of
    // failed allocations.
    aud_error result = AUD_ERR_NOMEMORY;
    if (gathered != nullptr && resolver_text != nullptr && route_text != nullptr) {
        const size_t found = gather(all, gathered, capacity);
        // An unreadable file counts as an empty text: the entries then lack name server or
        // gateway, but the list is still built. Each file is read once and shared by all entries.
        if (aud_read_text_file(kResolverConf, resolver_text, kSystemTextSize) < 0)
            resolver_text[0] = '\0';
        if (aud_read_text_file(kRouteTable, route_text, kSystemTextSize) < 0) route_text[0] = '\0';
        entries = static_cast<aud_interface*>(std::calloc(found, sizeof(aud_interface)));
        if (entries != nullptr) {
            for (size_t i = 0; i < found; ++i) {
                fill_entry(env, gathered[i], resolver_text, route_text, entries[i]);
            }
            // The index breaks ties between interfaces of one kind, so the order does not depend
            // on getifaddrs.
            std::sort(entries, entries + found, [](const aud_interface& a, const aud_interface& b) {
                return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
            });
            *list = entries;
            *count = static_cast<unsigned>(found);
            result = AUD_SUCCESS;
        }
    }
    std::free(route_text);
    std::free(resolver_text);
    std::free(gathered);
    // Must come after fill_entry has run for every record, since names and addresses are read from
    // this memory.
    freeifaddrs(all);
    return result;
}

}  // namespace

aud_error aud_interface_list(aud_interface** list, unsigned* count) {
    return build_list(nullptr, list, count);
}

aud_error aud_interface_list_with_env(aud_env* env, aud_interface** list, unsigned* count) {
    return build_list(env, list, count);
}

namespace {

// Copies the first entry that match accepts into *entry (optional); NOTFOUND when none.
template <typename Match>
aud_error find_first(aud_interface* entry, Match match) {
    aud_interface* list = nullptr;
    unsigned count = 0;
    const aud_error error = aud_interface_list(&list, &count);
    if (error != AUD_SUCCESS) return error;
    aud_error result = AUD_ERR_NOTFOUND;
    for (unsigned i = 0; i < count; ++i) {
        if (match(list[i])) {
            // The entry is copied by value before the list is freed. When several entries match,
            // the sort order decides which one is first.
            if (entry != nullptr) *entry = list[i];
            result = AUD_SUCCESS;
            break;
        }
    }
    aud_free(list);
    return result;
}

}  // namespace

// With a null entry this only tests whether the index exists.
aud_error aud_interface_find_by_index(aud_interface* entry, uint32_t index) {
    return find_first(entry, [index](const aud_interface& e) { return e.index == index; });
}

aud_error aud_interface_find_loopback(aud_interface* entry) {
    if (entry == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Every interface with the loopback flag gets the same kind, so the match is the one with the
    // lowest index.
    return find_first(entry, [](const aud_interface& e) { return e.loopback != 0; });
}

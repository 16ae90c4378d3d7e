/*
 * Turns SAP announcements received by multicast into SDP entries of the browse tree and removes
 * them when they are withdrawn or fall silent. The event loop calls onReadable, which passes each
 * datagram through db_sap_browse_handle_datagram to handle. There the entries vector, which
 * records what this browse put in the tree, decides whether the datagram is new, a repeat, an
 * update or a deletion. db_sap_browse_expire drops entries not renewed in time and sets the timer
 * for the next one due, so it runs after accepted datagrams as well as from the timer.
 */
#include "dante/browse/db_sap_browse.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "dante/browse/sap_header.h"
#include "dante/browse/sdp.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_timer.h"

namespace {

constexpr const char* kOpen = "db_sap_browse_open";
constexpr size_t kBufferSize = 1500;

// Hash and origin together identify an announcement; session ID and origin identify the session
// behind it, whose hash may change when its description does. The origin is part of both because
// different senders may use the same hash or ID.
struct SapEntry {
    aud_timeval last_seen;  // renewed by every repeat of the announcement
    uint16_t hash;
    uint64_t session_id;
    uint64_t session_version;
    uint32_t origin;  // IPv4, network order
};

}  // namespace

struct db_sap_browse {
    aud_env* env;
    db_browse_tree* tree;
    std::vector<SapEntry> entries;
    aud_socket socket;
    uint8_t buffer[kBufferSize];
    aud_timer* timer;
    uint16_t port;
    // Null means the system clock.
    db_sap_clock_fn clock;
};

namespace {

// Every time stamp and every age check goes through here, so that both sides of a comparison come
// from the same clock.
aud_timeval now(const db_sap_browse* browse) {
    if (browse->clock != nullptr) return browse->clock();
    aud_timeval t{};
    aud_clock_now(&t);
    return t;
}

// Lowercase hex without leading zeros: 0x00AB becomes "ab". A 16-bit hash needs at most four
// digits and the terminator, so the buffer always suffices.
void entryName(uint16_t hash, char (&name)[8]) {
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(hash));
}

// Removes the entry's tree entry (gone already when the tree was cleared) and the entry.
void removeEntry(db_sap_browse* browse, std::vector<SapEntry>::iterator entry, bool notify,
                 bool* changed) {
    char name[8];
    entryName(entry->hash, name);
    const db_browse_node_changed_fn saved = browse->tree->node_changed;
    // Only node reports are silenced, and the saved callback is restored below whether or not a
    // tree entry was found.
    if (!notify) browse->tree->node_changed = nullptr;
    for (size_t i = 0; i < browse->tree->sdps.size(); ++i) {
        const db_browse_sdp* sdp = browse->tree->sdps[i];
        // The name alone is not enough, since two senders with the same hash share it; the origin
        // picks the right one.
        if (sdp->source == DB_BROWSE_TYPE_SAP && sdp->name == name &&
            sdp_get_session(sdp->description)->origin.unicast_address == entry->origin) {
            db_browse_tree_remove_sdp(browse->tree, DB_BROWSE_TYPE_SAP, name, sdp->description,
                                      changed);
            // The removal changes the list being walked, so the loop must not continue after it.
            break;
        }
    }
    browse->tree->node_changed = saved;
    browse->entries.erase(entry);
}

void onReadable(int, aud_socket socket, unsigned, void* context) {
    auto* browse = static_cast<db_sap_browse*>(context);
    size_t size = sizeof browse->buffer;
    const aud_error error = aud_socket_recv(socket, browse->buffer, &size);
    if (error != AUD_SUCCESS) {
        aud_log_printf(browse->env->log, AUD_LOG_ERROR,
                       "%s: failed to get aes67 socket data - errno - %d\n",
                       "db_sap_browse_process", static_cast<int>(error));
        return;
    }
    // An empty datagram holds nothing to parse and only serves as an occasion to expire old
    // entries.
    if (size == 0) {
        db_sap_browse_expire(browse);
        return;
    }
    if (db_sap_browse_handle_datagram(browse, browse->buffer, size) == AUD_SUCCESS)
        db_sap_browse_expire(browse);
}

void onTimer(int, aud_timer* timer) {
    db_sap_browse_expire(static_cast<db_sap_browse*>(aud_timer_get_context(timer)));
}

// Adds the description to the tree under the hash's name; on success the tree owns it.
bool addToTree(db_sap_browse* browse, uint16_t hash, sdp* description, bool* changed) {
    char name[8];
    entryName(hash, name);
    return db_browse_tree_add_sdp(browse->tree, DB_BROWSE_TYPE_SAP, name, description, changed) ==
           AUD_SUCCESS;
}

// Applies one datagram to entries and tree. SUCCESS means that it was well formed, not that
// anything changed: an outdated version or a deletion of an unknown session is also a success.
aud_error handle(db_sap_browse* browse, const uint8_t* data, size_t length, bool* changed) {
    sap_header header{};
    aud_error error = parse_sap_header(data, length, &header);
    if (error != AUD_SUCCESS) return error;
    sdp* description = nullptr;
    error = sdp_from_text(header.sdp, header.sdp_length, &description);
    if (error != AUD_SUCCESS) return error;
    const sdp_session* session = sdp_get_session(description);
    // Without an origin there is no session ID, version or address to match against the entries.
    if (!(session->flags & SDP_SESSION_ORIGIN)) {
        sdp_delete(description);
        return AUD_ERR_INVALIDDATA;
    }
    const sdp_origin& origin = session->origin;
    auto& entries = browse->entries;
    const aud_timeval seen = now(browse);
    // Tracks who owns the description. It becomes true only when the tree has taken it; on the
    // other paths, such as repeats, deletions, old versions and a failed add, it is freed at the
    // end.
    bool stored = false;

    auto same = std::find_if(entries.begin(), entries.end(), [&](const SapEntry& e) {
        return e.hash == header.hash && e.origin == origin.unicast_address;
    });
    if (same != entries.end()) {
        // A repeat of a known announcement keeps the session alive.
        if (header.deletion) {
            removeEntry(browse, same, true, changed);
        } else {
            same->last_seen = seen;
        }
    } else {
        // The hash is unknown, but the session may be known under an earlier hash, which makes
        // this a changed announcement.
        auto session_entry = std::find_if(entries.begin(), entries.end(), [&](const SapEntry& e) {
            return e.session_id == origin.session_id && e.origin == origin.unicast_address;
        });
        // Holds copies of the values, taken before addToTree hands over the description that
        // origin points into.
        const SapEntry fresh{seen, header.hash, origin.session_id, origin.session_version,
                             origin.unicast_address};
        if (session_entry != entries.end()) {
            // With version 5 stored, a datagram with version 4 is ignored, while 5 or 6 replaces
            // the entry or, as a deletion, removes it.
            if (session_entry->session_version <= origin.session_version) {
                if (header.deletion) {
                    removeEntry(browse, session_entry, true, changed);
                } else if (addToTree(browse, header.hash, description, changed)) {
                    // The old entry's tree entry was replaced in place by the new one.
                    *session_entry = fresh;
                    stored = true;
                }
            }
        } else if (!header.deletion && addToTree(browse, header.hash, description, changed)) {
            entries.push_back(fresh);
            stored = true;
        }
    }
    if (!stored) sdp_delete(description);
    return AUD_SUCCESS;
}

}  // namespace

aud_error db_sap_browse_new(aud_env* env, db_browse_tree* tree, db_sap_browse** out) {
    if (env == nullptr || tree == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* browse = new (std::nothrow) db_sap_browse{};
    if (browse == nullptr) return AUD_ERR_NOMEMORY;
    browse->env = env;
    browse->tree = tree;
    // Set explicitly because the zeroed struct would otherwise hold 0, and db_sap_browse_open
    // creates a socket only when this one is invalid.
    browse->socket = AUD_SOCKET_INVALID;
    browse->port = DB_SAP_PORT;
    const aud_error error =
        aud_timer_new(aud_env_get_event_loop(env), onTimer, browse, &browse->timer);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(env->log, AUD_LOG_ERROR, "%s: Error initialising timer : %s (%d)\n",
                       "db_sap_browse_new", aud_error_to_string(error, text),
                       static_cast<int>(error));
        // A missing timer is not fatal. The browse still works, but old entries then go only when
        // a datagram or a call to db_sap_browse_open triggers the expiry, so other code checks the
        // timer for null.
        browse->timer = nullptr;
    }
    *out = browse;
    return AUD_SUCCESS;
}

// Closing first removes the remaining entries from the tree without node reports, so the tree must
// still exist at this point.
void db_sap_browse_delete(db_sap_browse* browse) {
    if (browse == nullptr) return;
    db_sap_browse_close(browse, false);
    if (browse->timer != nullptr) aud_timer_delete(browse->timer);
    delete browse;
}

aud_error db_sap_browse_open(db_sap_browse* browse, uint32_t interface_index, const char* group) {
    if (browse == nullptr || group == nullptr || interface_index == 0)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log* log = browse->env->log;
    uint32_t groupAddress = 0;
    if (aud_inet_addr(group, &groupAddress) != AUD_SUCCESS || !aud_ipv4_is_multicast(groupAddress))
        return AUD_ERR_INVALIDPARAMETER;
    aud_sockaddr local{};
    // Binds to any local address; the interface is chosen by the multicast join below.
    aud_sockaddr_any(&local, AF_INET, browse->port);
    if (!aud_socket_is_valid(browse->socket)) {
        const aud_error error = aud_socket_open_udp(&browse->socket, AF_INET);
        if (error != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s: failed to create aes67 udp socket\n", kOpen);
            return error;
        }
    }
    // Must come before the bind to have an effect on it. It lets other programs on the host share
    // the port, and a failure is only logged because the bind may still succeed.
    aud_error error = aud_socket_set_reuse_address(browse->socket, 1);
    if (error != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_WARNING,
                       "%s: failed to setopt for reusing aes67 sap address : erronum (%d)\n", kOpen,
                       static_cast<int>(error));
    }
    error = aud_socket_bind(browse->socket, &local);
    if (error != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s: failed to listen bind() for aes67\n", kOpen);
        return error;
    }
    aud_interface interface {};
    error = aud_interface_find_by_index(&interface, interface_index);
    if (error != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s: failed to get active interface index : %d\n", kOpen,
                       static_cast<int>(interface_index));
        return AUD_ERR_NODEV;
    }
    error = aud_socket_join_multicast(browse->socket, groupAddress, &interface);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log, AUD_LOG_ERROR,
                       "%s: failed to add membership to interface index %d, %s (%d)\n", kOpen,
                       static_cast<int>(interface_index), aud_error_to_string(error, text),
                       static_cast<int>(error));
        return error;
    }
    // Registered last, so that onReadable is not called for a socket whose bind or join failed.
    error = aud_event_loop_set_socket_callback(aud_env_get_event_loop(browse->env), browse->socket,
                                               AUD_SOCKET_SET_READ, onReadable, browse,
                                               AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    if (error != AUD_SUCCESS) return error;
    db_sap_browse_expire(browse);
    return AUD_SUCCESS;
}

void db_sap_browse_close(db_sap_browse* browse, bool notify) {
    if (browse == nullptr) return;
    if (aud_socket_is_valid(browse->socket)) {
        // The callback is withdrawn while the socket is still valid, so that the event loop does
        // not keep watching a closed one.
        aud_event_loop_set_socket_callback(aud_env_get_event_loop(browse->env), browse->socket,
                                           AUD_SOCKET_SET_READ, nullptr, nullptr,
                                           AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        aud_socket_close(&browse->socket);
    }
    if (browse->timer != nullptr) aud_timer_cancel(browse->timer);
    bool changed = false;
    // removeEntry erases the first entry each time, so the loop takes a fresh begin() on every
    // pass and ends when none are left.
    while (!browse->entries.empty())
        removeEntry(browse, browse->entries.begin(), notify, &changed);
}

aud_error db_sap_browse_handle_datagram(db_sap_browse* browse, const uint8_t* data, size_t length) {
    if (browse == nullptr || data == nullptr) return AUD_ERR_INVALIDPARAMETER;
    bool changed = false;
    // Every failure of handle, whatever its cause, is reported to the caller as INVALIDDATA.
    if (handle(browse, data, length, &changed) != AUD_SUCCESS) {
        aud_log_printf(browse->env->log, AUD_LOG_ERROR, "%s: failed to parse SAP + SDP packet\n",
                       "db_sap_browse_process");
        return AUD_ERR_INVALIDDATA;
    }
    if (changed) db_browse_tree_notify_network_changed(browse->tree);
    return AUD_SUCCESS;
}

void db_sap_browse_expire(db_sap_browse* browse) {
    if (browse == nullptr) return;
    // Read once, so that all entries and the timer delay are measured against the same moment.
    const aud_timeval current = now(browse);
    const aud_timeval lifetime{DB_SAP_LIFETIME_SECONDS, 0};
    bool changed = false;
    for (auto entry = browse->entries.begin(); entry != browse->entries.end();) {
        // An entry whose age equals the lifetime exactly is already removed.
        if (aud_timeval_compare(aud_timeval_sub(current, entry->last_seen), lifetime) >= 0) {
            // The erase invalidates the iterator, so the position is kept as an index. After
            // removing index 1 of three entries, the former third one sits at index 1 and is
            // looked at next.
            const auto index = entry - browse->entries.begin();
            removeEntry(browse, entry, true, &changed);
            entry = browse->entries.begin() + index;
        } else {
            ++entry;
        }
    }
    if (changed) db_browse_tree_notify_network_changed(browse->tree);
    if (browse->timer == nullptr) return;
    if (browse->entries.empty()) {
        aud_timer_cancel(browse->timer);
        return;
    }
    // Fire when the oldest entry is due.
    aud_timeval oldest = browse->entries.front().last_seen;
    for (const SapEntry& e : browse->entries)
        if (aud_timeval_compare(e.last_seen, oldest) < 0) oldest = e.last_seen;
    // If the oldest entry was last seen 10 seconds ago, the delay is the lifetime less 10 seconds.
    // Renewed entries move the due time, which is why it is worked out again on every call.
    aud_timeval delay = aud_timeval_sub(aud_timeval_add(oldest, lifetime), current);
    if (delay.tv_sec < 0) delay = {0, 0};
    aud_timer_start(browse->timer, nullptr, &delay);
}

uint32_t db_sap_browse_get_entry_count(const db_sap_browse* browse) {
    return browse != nullptr ? static_cast<uint32_t>(browse->entries.size()) : 0;
}

// Read only by db_sap_browse_open, so a later change does not affect a socket that is already
// bound.
void db_sap_browse_set_port(db_sap_browse* browse, uint16_t port) {
    if (browse != nullptr) browse->port = port;
}

// Set it before entries exist: their last_seen values keep the old clock's time and would be
// compared with the new one.
void db_sap_browse_set_clock(db_sap_browse* browse, db_sap_clock_fn clock) {
    if (browse != nullptr) browse->clock = clock;
}

// Socket registrations of the event loop.
#include <cstdlib>

#include "dante/runtime/aud_event_loop_internal.h"

namespace {

bool set_contains(const aud_socket_set& set, aud_socket socket) {
    for (uint32_t i = 0; i < set.count; ++i) {
        if (set.sockets[i] == socket) return true;
    }
    return false;
}

// Takes the socket out of the set; the later sockets move down one place.
void set_remove(aud_socket_set& set, aud_socket socket) {
    // Order is kept by shifting: removing 7 from {5, 7, 9} gives {5, 9} with count 2. Only the
    // first match is removed, which is enough because a socket is entered at most once per set.
    for (uint32_t i = 0; i < set.count; ++i) {
        if (set.sockets[i] == socket) {
            for (uint32_t j = i + 1; j < set.count; ++j)
                set.sockets[j - 1] = set.sockets[j];
            --set.count;
            return;
        }
    }
}

aud_socket_entry* find_entry(aud_socket_sets* sets, unsigned set_index, aud_socket socket) {
    auto& set = sets->sets[set_index];
    // The watched array and the entry list hold the same sockets, so a miss in the small array
    // saves walking the list. Entries marked REMOVED are still in both and are found here too.
    if (!set_contains(set.watched, socket)) return nullptr;
    for (aud_list_node* node = set.entries.head; node != nullptr; node = node->next) {
        auto* entry = static_cast<aud_socket_entry*>(node->item);
        if (entry->socket == socket) return entry;
    }
    return nullptr;
}

void free_entry(aud_socket_sets* sets, aud_socket_entry* entry) {
    aud_list_remove(&entry->node);
    // Unlinking the node and dropping the socket from the watched array belong together; doing
    // only one would break the match find_entry relies on. Both need the entry's fields, so the
    // free comes last.
    set_remove(sets->sets[entry->set_index].watched, entry->socket);
    std::free(entry);
}

void remove_entry(aud_socket_sets* sets, aud_socket_entry* entry) {
    // During dispatch the entry is only marked, because the running walk may be standing on it or
    // hold it as its successor. The bit for its set (set 2 gives mask 4) tells
    // aud_event_loop_settle where to free it.
    if (sets->processing) {
        entry->state = AUD_SOCKET_ENTRY_REMOVED;
        sets->settle_mask |= 1u << entry->set_index;
    } else {
        free_entry(sets, entry);
    }
}

}  // namespace

aud_socket_sets* aud_socket_sets_create() {
    // Zeroed memory is the starting state: empty lists, watched counts of 0, no dispatch running
    // and nothing to settle.
    return static_cast<aud_socket_sets*>(std::calloc(1, sizeof(aud_socket_sets)));
}

void aud_socket_sets_destroy(aud_socket_sets* sets) {
    if (sets == nullptr) return;
    for (auto& set : sets->sets) {
        // Takes the head again on each pass until the list is empty. Callbacks are not told, and
        // the watched arrays need no update because they go with the block freed at the end.
        while (set.entries.head != nullptr) {
            auto* entry = static_cast<aud_socket_entry*>(set.entries.head->item);
            aud_list_remove(&entry->node);
            std::free(entry);
        }
    }
    std::free(sets);
}

aud_error aud_event_loop_set_socket_callback(aud_event_loop* loop, aud_socket socket,
                                             unsigned set_index, aud_socket_callback callback,
                                             void* context, int mode) {
    if (loop == nullptr || loop->sockets == nullptr || socket == AUD_SOCKET_INVALID ||
        set_index >= AUD_SOCKET_SET_COUNT || mode < AUD_SOCKET_CALLBACK_ADD_OR_REPLACE ||
        mode > AUD_SOCKET_CALLBACK_ADD) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    aud_socket_sets* sets = loop->sockets;
    auto& set = sets->sets[set_index];
    aud_socket_entry* entry = find_entry(sets, set_index, socket);

    // The socket was removed during dispatch but its entry has not been freed yet. To the caller
    // it counts as absent: replacing gives NOTFOUND, removing again succeeds, and adding reuses
    // the entry instead of making a second one for the same socket.
    if (entry != nullptr && entry->state == AUD_SOCKET_ENTRY_REMOVED) {
        if (mode == AUD_SOCKET_CALLBACK_REPLACE) return AUD_ERR_NOTFOUND;
        if (callback == nullptr) return AUD_SUCCESS;
        entry->callback = callback;
        entry->context = context;
        // Not ACTIVE at once, so the revived registration gets no callback until the next settle.
        entry->state = AUD_SOCKET_ENTRY_ADDED;
        sets->settle_mask |= 1u << set_index;
        return AUD_SUCCESS;
    }
    if (entry != nullptr) {
        // ADD refuses an existing registration even when callback is null; in the other modes a
        // null callback means removal.
        if (mode == AUD_SOCKET_CALLBACK_ADD) return AUD_ERR_ALREADY;
        if (callback == nullptr) {
            remove_entry(sets, entry);
        } else {
            entry->callback = callback;
            entry->context = context;
        }
        return AUD_SUCCESS;
    }
    if (mode == AUD_SOCKET_CALLBACK_REPLACE) return AUD_ERR_NOTFOUND;
    if (callback == nullptr) return AUD_SUCCESS;
    // A socket that cannot be watched is refused rather than registered without effect.
    if (set.watched.count >= AUD_SOCKET_SET_CAPACITY) return AUD_ERR_NOBUFS;

    entry = static_cast<aud_socket_entry*>(std::calloc(1, sizeof(aud_socket_entry)));
    if (entry == nullptr) return AUD_ERR_NOMEMORY;
    entry->owner = sets;
    entry->socket = socket;
    entry->set_index = set_index;
    entry->callback = callback;
    entry->context = context;
    // The list links nodes, not entries; this back pointer is how every walk gets from a node to
    // its entry.
    entry->node.item = entry;
    if (sets->processing) {
        // The new entry goes to the tail of the list, where a dispatch of the same set can still
        // reach it. The ADDED state makes that walk skip it, so a callback cannot cause its new
        // registration to fire in the same pass.
        entry->state = AUD_SOCKET_ENTRY_ADDED;
        sets->settle_mask |= 1u << set_index;
    } else {
        entry->state = AUD_SOCKET_ENTRY_ACTIVE;
    }
    aud_list_push_back(&set.entries, &entry->node);
    // Stays within the array because of the capacity check above. List and array must grow
    // together for find_entry to work.
    set.watched.sockets[set.watched.count++] = socket;
    return AUD_SUCCESS;
}

void aud_event_loop_copy_watched(const aud_event_loop* loop,
                                 aud_socket_set sets[AUD_SOCKET_SET_COUNT]) {
    if (loop == nullptr || loop->sockets == nullptr || sets == nullptr) return;
    for (unsigned index = 0; index < AUD_SOCKET_SET_COUNT; ++index) {
        const aud_socket_set& watched = loop->sockets->sets[index].watched;
        aud_socket_set& target = sets[index];
        for (uint32_t i = 0; i < watched.count; ++i) {
            // Sockets are merged into what the caller's sets already hold, without duplicates, so
            // the counts must be initialised before the call. When a target set is full, the
            // remaining sockets of that set are left out.
            if (target.count >= AUD_SOCKET_SET_CAPACITY) break;
            if (!set_contains(target, watched.sockets[i])) {
                target.sockets[target.count++] = watched.sockets[i];
            }
        }
    }
}

void aud_event_loop_dispatch_set(aud_event_loop* loop, unsigned set_index, aud_socket_set* ready) {
    if (loop == nullptr || loop->sockets == nullptr || ready == nullptr ||
        set_index >= AUD_SOCKET_SET_COUNT) {
        return;
    }
    aud_socket_sets* sets = loop->sockets;
    // From here until the walk ends, removals are only marked and additions wait as ADDED, which
    // lets callbacks change registrations, their own included.
    sets->processing = true;
    aud_list_node* next = nullptr;
    for (aud_list_node* node = sets->sets[set_index].entries.head; node != nullptr; node = next) {
        // Callbacks only mark entries while processing, so the successor stays linked.
        next = node->next;
        auto* entry = static_cast<aud_socket_entry*>(node->item);
        // The state is read when the walk arrives, so an entry removed by an earlier callback in
        // this pass is skipped even though its socket was ready.
        if (entry->state != AUD_SOCKET_ENTRY_ACTIVE || !set_contains(*ready, entry->socket)) {
            continue;
        }
        // Each dispatched socket is taken out of the caller's set before its callback runs. What
        // is left in ready afterwards had no active entry here.
        set_remove(*ready, entry->socket);
        entry->callback(AUD_CAUSE_FIRED, entry->socket, set_index, entry->context);
    }
    sets->processing = false;
}

// Applies the changes put off during dispatch, and so has to run between dispatches, not from a
// callback: it frees entries without looking at processing, and a walk in progress may still hold
// one of them.
void aud_event_loop_settle(aud_event_loop* loop) {
    if (loop == nullptr || loop->sockets == nullptr) return;
    aud_socket_sets* sets = loop->sockets;
    for (unsigned index = 0; index < AUD_SOCKET_SET_COUNT; ++index) {
        if (!(sets->settle_mask & (1u << index))) continue;
        aud_list_node* next = nullptr;
        for (aud_list_node* node = sets->sets[index].entries.head; node != nullptr; node = next) {
            // Read before free_entry can release the node.
            next = node->next;
            auto* entry = static_cast<aud_socket_entry*>(node->item);
            if (entry->state == AUD_SOCKET_ENTRY_ADDED) {
                entry->state = AUD_SOCKET_ENTRY_ACTIVE;
            } else if (entry->state == AUD_SOCKET_ENTRY_REMOVED) {
                free_entry(sets, entry);
            }
        }
    }
    sets->settle_mask = 0;
}

uint32_t aud_event_loop_watched_count(const aud_event_loop* loop, unsigned set_index) {
    if (loop == nullptr || loop->sockets == nullptr || set_index >= AUD_SOCKET_SET_COUNT) return 0;
    // Entries marked REMOVED still count until the next settle, as they also do for the capacity
    // check.
    return loop->sockets->sets[set_index].watched.count;
}

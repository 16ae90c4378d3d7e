/*
 * Keeps domain records in one heap array that travels with its count and capacity; an all-zero
 * list is a valid empty one. Growth goes through the reserve function, after which the callers
 * write the entries and raise the count themselves. A complete list is copied over the old entries
 * in place, while a partial one is merged into a second array that then replaces the first. A
 * pointer into the entries, such as a find result, must not be kept across a call that grows,
 * merges or frees the list.
 */
#include "dante/domain/dante_domain_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

aud_error dante_domain_list_reserve(dante_domain_list* list, size_t n) {
    if (list == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (n <= list->capacity) return AUD_SUCCESS;
    // Doubling keeps repeated appends cheap: with capacity 4, asking for 5 gives 8, while asking
    // for 10 gives 10.
    const size_t capacity = std::max(n, 2 * list->capacity);
    // The result goes to a local first, because a failed realloc leaves the old block valid and
    // still owned by the list.
    auto* entries =
        static_cast<dante_domain*>(std::realloc(list->entries, capacity * sizeof(dante_domain)));
    if (entries == nullptr) return AUD_ERR_NOMEMORY;
    // realloc leaves the added tail undefined, and the ad-hoc entry keeps some of what its slot
    // held, so the tail must start as zeros.
    std::memset(entries + list->capacity, 0, (capacity - list->capacity) * sizeof(dante_domain));
    list->entries = entries;
    list->capacity = capacity;
    return AUD_SUCCESS;
}

aud_error dante_domain_list_reset_with_adhoc(dante_domain_list* list, size_t n) {
    const aud_error result = dante_domain_list_reserve(list, n + 1);
    if (result != AUD_SUCCESS) return result;
    list->count = 1;
    dante_domain_set_adhoc(&list->entries[0]);
    return AUD_SUCCESS;
}

const dante_domain* dante_domain_list_find(const dante_domain_list* list, const uint8_t* uuid) {
    if (list == nullptr || uuid == nullptr) return nullptr;
    for (size_t i = 0; i < list->count; ++i) {
        if (dante_domain_uuid_compare(list->entries[i].uuid, uuid) == 0) return &list->entries[i];
    }
    return nullptr;
}

void dante_domain_list_free(dante_domain_list* list) {
    if (list == nullptr) return;
    std::free(list->entries);
    *list = dante_domain_list{};
}

aud_error dante_domain_list_append(dante_domain_list* list, const dante_domain& record) {
    // A null list asks for 0 entries, so that the reserve call can reject it before anything here
    // reads it.
    const aud_error result = dante_domain_list_reserve(list, list != nullptr ? list->count + 1 : 0);
    if (result != AUD_SUCCESS) return result;
    list->entries[list->count++] = record;
    return AUD_SUCCESS;
}

aud_error dante_domain_list_apply_complete(dante_domain_list* list,
                                           const dante_domain_list* received, bool* changed) {
    if (list == nullptr || received == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_error result = dante_domain_list_reserve(list, received->count);
    if (result != AUD_SUCCESS) return result;
    // Equal counts are also what makes reading the old entry at the same index valid in the loop
    // below.
    bool differs = list->count != received->count;
    for (size_t i = 0; i < received->count; ++i) {
        // The comparison has to come before the copy, which overwrites the old entry.
        if (!differs && !dante_domain_equal(list->entries[i], received->entries[i])) differs = true;
        list->entries[i] = received->entries[i];
    }
    list->count = received->count;
    if (changed != nullptr) *changed = differs;
    return AUD_SUCCESS;
}

aud_error dante_domain_list_merge(dante_domain_list* list, const dante_domain_list* received,
                                  uint16_t first, uint16_t last, bool* changed) {
    if (list == nullptr || received == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Built aside, so that running out of memory leaves the list untouched.
    dante_domain_list merged{};
    // Each old entry and each received entry lands in the result at most once, so this room is
    // enough for all the unchecked writes below.
    aud_error result = dante_domain_list_reserve(&merged, list->count + received->count);
    if (result != AUD_SUCCESS) return result;
    // Marks received entries already paired, so entries sharing an id16 are matched one to one in
    // order. For example, ids 1, 2, 5 merged with received 2, 4 over the range 2 to 6 give 1, 2,
    // 4: 1 is outside, 2 is replaced, 5 is removed and 4 is appended.
    std::vector<bool> used(received->count, false);
    bool differs = false;
    for (size_t i = 0; i < list->count; ++i) {
        const dante_domain& entry = list->entries[i];
        if (entry.id16 < first || entry.id16 > last) {
            merged.entries[merged.count++] = entry;
            continue;
        }
        // The received count serves as "no match", being one past the last valid index.
        size_t match = received->count;
        for (size_t j = 0; j < received->count; ++j) {
            if (!used[j] && received->entries[j].id16 == entry.id16) {
                match = j;
                break;
            }
        }
        if (match == received->count) {
            differs = true;  // removed
            continue;
        }
        used[match] = true;
        if (!dante_domain_equal(entry, received->entries[match])) differs = true;
        merged.entries[merged.count++] = received->entries[match];
    }
    for (size_t j = 0; j < received->count; ++j) {
        if (used[j] || received->entries[j].id16 == 0) continue;
        merged.entries[merged.count++] = received->entries[j];
        differs = true;
    }
    // The merged array changes owner by the plain struct copy that follows, so it must not be
    // freed here.
    dante_domain_list_free(list);
    *list = merged;
    if (changed != nullptr) *changed = differs;
    return AUD_SUCCESS;
}

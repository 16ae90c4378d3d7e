// A growable list of domains, as the Domain Manager client keeps the domains the user may
// work in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/domain/dante_domain.h"
#include "dante/runtime/aud_error.h"

struct dante_domain_list {
    dante_domain* entries;
    size_t count;
    size_t capacity;
};

// Grows the list to hold at least n entries: to max(n, twice the capacity), the new entries
// zeroed. NOMEMORY leaves the list as it was.
aud_error dante_domain_list_reserve(dante_domain_list* list, size_t n);

// Makes room for n + 1 entries and leaves one: the ad-hoc pseudo-domain (its access and
// clock subdomain keep what the entry held).
aud_error dante_domain_list_reset_with_adhoc(dante_domain_list* list, size_t n);

// The entry with the uuid, or null.
const dante_domain* dante_domain_list_find(const dante_domain_list* list, const uint8_t* uuid);

// Appends a copy of the record. NOMEMORY leaves the list as it was.
aud_error dante_domain_list_append(dante_domain_list* list, const dante_domain& record);

// Makes the list a copy of the received complete list. *changed (optional) tells whether
// the count or any entry differs from before. NOMEMORY leaves the list as it was.
aud_error dante_domain_list_apply_complete(dante_domain_list* list,
                                           const dante_domain_list* received, bool* changed);

// Merges one part of a list sent in parts, covering the ids [first, last]: an entry with an
// id16 outside the range stays; one inside is replaced by the received entry of the same
// id16 (each received entry is used once) or removed when there is none. Received entries
// not used are appended in their order, except those with id16 0. *changed (optional)
// tells whether anything was removed, appended or replaced by a different record.
// NOMEMORY leaves the list as it was.
aud_error dante_domain_list_merge(dante_domain_list* list, const dante_domain_list* received,
                                  uint16_t first, uint16_t last, bool* changed);

// Frees the entries; the list is empty afterwards.
void dante_domain_list_free(dante_domain_list* list);

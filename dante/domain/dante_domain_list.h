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

// Frees the entries; the list is empty afterwards.
void dante_domain_list_free(dante_domain_list* list);

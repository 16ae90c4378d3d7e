// The packed domain list (frame type 3): one DDP packet whose first record carries a list
// part, complete or covering a range of domain ids, with its items.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/domain/dante_domain_list.h"
#include "dante/runtime/aud_error.h"

struct ddm_domain_list_range {
    bool present;  // the part covers [first, last] only (a range with last id 0 is absent)
    uint16_t first;
    uint16_t last;
};

// Reads the packet into the staging list, which is reset to the received items: with the
// ad-hoc pseudo-domain first only when the part has no range. An item that cannot be read
// ends the items (those before it are kept); an item whose name has 128 characters or more,
// or that has no name, is skipped. Every fault writes its line to the standard error
// stream. INVALIDDATA when the packet or its first record cannot be read (the staging list
// is then untouched); NOMEMORY.
aud_error ddm_domain_list_packet_read(const uint8_t* packet, size_t length,
                                      dante_domain_list* staging, ddm_domain_list_range* range);

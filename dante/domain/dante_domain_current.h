// The current domain of the Domain Manager client and the two words the runtime hands to
// every component: its policy flags and capability mask. They follow every received domain
// list, and a domain the user selects.
#pragma once

#include <cstdint>

#include "dante/domain/dante_domain.h"
#include "dante/domain/dante_domain_list.h"
#include "dante/runtime/aud_error.h"

struct dante_domain_current {
    dante_domain record;
    uint32_t policy_flags;     // 0 until a domain list or a selection gives them
    uint32_t capability_mask;  // likewise
};

// What a change of the current domain asks of the client.
struct dante_domain_current_change {
    bool domain_changed;  // another domain became current (the client's change flag 0x4)
    bool notify_owner;    // the owner's domain-changed hook is to be called once
};

// Makes the record current. A record of another domain replaces the current one; for the
// same domain only a change of access is told to the owner, the stored record staying.
dante_domain_current_change dante_domain_current_make(dante_domain_current* current,
                                                      const dante_domain& record);

// Follows a newly received list: when the current domain is still listed its access, policy
// flags and capability mask are taken from the list; otherwise the ad-hoc pseudo-domain
// (the entry with id16 0xFFFF) becomes current, or the all-zero record when the list has
// none.
dante_domain_current_change dante_domain_current_check(dante_domain_current* current,
                                                       const dante_domain_list* list);

// Makes the listed domain with the uuid current and takes its policy flags and capability
// mask at once, so the runtime works under the selected domain's rules from this moment.
// NOTFOUND (nothing changes) when no entry has the uuid.
aud_error dante_domain_current_select(dante_domain_current* current, const dante_domain_list* list,
                                      const uint8_t* uuid, dante_domain_current_change* change);

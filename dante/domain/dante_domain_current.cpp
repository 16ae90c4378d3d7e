/*
 * Tracks which domain is current and the access, policy flags and capability mask that apply. A
 * new list or a selection is looked up by uuid; the result tells the caller whether the domain
 * changed and whether to notify the owner. The two words beside the record are updated by
 * take_rules, separately from the record itself.
 */
#include "dante/domain/dante_domain_current.h"

namespace {

// The all-zero uuid stands for no domain.
bool is_zero_uuid(const uint8_t* uuid) {
    for (size_t i = 0; i < DANTE_DOMAIN_UUID_SIZE; ++i) {
        if (uuid[i] != 0) return false;
    }
    return true;
}

// Takes the entry's access and the two words; true when anything differed.
bool take_rules(dante_domain_current* current, const dante_domain& entry) {
    bool taken = false;
    if (entry.access != current->record.access) {
        current->record.access = entry.access;
        taken = true;
    }
    if (entry.policy_flags != current->policy_flags) {
        current->policy_flags = entry.policy_flags;
        taken = true;
    }
    if (entry.capability_mask != current->capability_mask) {
        current->capability_mask = entry.capability_mask;
        taken = true;
    }
    return taken;
}

}  // namespace

dante_domain_current_change dante_domain_current_make(dante_domain_current* current,
                                                      const dante_domain& record) {
    if (dante_domain_uuid_compare(record.uuid, current->record.uuid) != 0) {
        current->record = record;
        return {true, true};
    }
    // The new access is only reported here, not stored; take_rules stores it for callers that have
    // a list entry.
    return {false, record.access != current->record.access};
}

dante_domain_current_change dante_domain_current_check(dante_domain_current* current,
                                                       const dante_domain_list* list) {
    // With no current domain the lookup is skipped, and the search for the ad-hoc entry follows.
    const dante_domain* entry = is_zero_uuid(current->record.uuid)
                                    ? nullptr
                                    : dante_domain_list_find(list, current->record.uuid);
    // Still listed: the domain stays, and the owner is told when one of the three rules differs.
    if (entry != nullptr) return {false, take_rules(current, *entry)};
    for (size_t i = 0; i < list->count; ++i) {
        if (list->entries[i].id16 == DANTE_DOMAIN_ID16_ADHOC) {
            return dante_domain_current_make(current, list->entries[i]);
        }
    }
    return dante_domain_current_make(current, dante_domain{});
}

aud_error dante_domain_current_select(dante_domain_current* current, const dante_domain_list* list,
                                      const uint8_t* uuid, dante_domain_current_change* change) {
    if (current == nullptr || list == nullptr || uuid == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const dante_domain* entry = dante_domain_list_find(list, uuid);
    if (entry == nullptr) return AUD_ERR_NOTFOUND;
    dante_domain_current_change made = dante_domain_current_make(current, *entry);
    // Must follow the call above, which does not touch the two words. A difference in them
    // notifies the owner even if the same domain is selected again.
    if (take_rules(current, *entry)) made.notify_owner = true;
    if (change != nullptr) *change = made;
    return AUD_SUCCESS;
}

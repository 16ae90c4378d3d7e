/*
 * Manages a fixed table of request slots, from claiming one through matching its response to
 * ending it by answer, timeout or drop. Claiming clears the slot, so the caller fills in number
 * and callback afterwards. Serials taken from the table tell successive holders of one slot apart.
 */
#include "dante/conmon/conmon_request.h"

conmon_request_slot* conmon_request_alloc(conmon_request_table* table, uint8_t kind,
                                          const aud_timeval& now) {
    // Starting at step 1 tries the last allocated slot last: with last at 9 the order is 0, 1, up
    // to 9. A freed id is thus not handed out again at once while others are free.
    for (unsigned step = 1; step <= CONMON_REQUEST_SLOT_COUNT; ++step) {
        unsigned index = (table->last + step) % CONMON_REQUEST_SLOT_COUNT;
        conmon_request_slot& slot = table->slots[index];
        if (slot.in_use) continue;
        conmon_request_claim(table, &slot, kind, now);
        table->last = index;
        return &slot;
    }
    return nullptr;
}

void conmon_request_claim(conmon_request_table* table, conmon_request_slot* slot, uint8_t kind,
                          const aud_timeval& now) {
    *slot = conmon_request_slot{};
    slot->in_use = true;
    slot->kind = kind;
    // The counter lives in the table because the slot's own serial has just been cleared.
    slot->serial = ++table->serial;
    slot->since = now;
}

void conmon_request_free(conmon_request_slot* slot) {
    slot->in_use = false;
}

conmon_request_slot* conmon_request_find(conmon_request_table* table, uint8_t kind,
                                         uint16_t number) {
    for (conmon_request_slot& slot : table->slots) {
        if (slot.in_use && slot.kind == kind && slot.number == number) return &slot;
    }
    return nullptr;
}

unsigned conmon_request_free_count(const conmon_request_table* table) {
    unsigned free_slots = 0;
    for (const conmon_request_slot& slot : table->slots) {
        if (!slot.in_use) ++free_slots;
    }
    return free_slots;
}

bool conmon_request_is_pending(const conmon_request_table* table, const conmon_request_slot* slot) {
    for (const conmon_request_slot& candidate : table->slots) {
        // The id is compared as an address and not dereferenced. An old id whose slot was taken
        // again still gives true, for the newer request.
        if (&candidate == slot) return candidate.in_use;
    }
    return false;
}

void conmon_request_end(conmon_client* client, conmon_request_slot* slot, aud_error result) {
    // The slot stays in use until the callback returns, so no request made inside the
    // callback takes it.
    uint32_t serial = slot->serial;
    if (slot->callback != nullptr) slot->callback(client, slot, result);
    // A callback that merely freed the slot leaves the serial unchanged, and freeing again changes
    // nothing.
    if (slot->serial == serial) conmon_request_free(slot);
}

void conmon_request_drop_all(conmon_request_table* table, uint8_t kind) {
    for (conmon_request_slot& slot : table->slots) {
        if (slot.in_use && slot.kind == kind) conmon_request_free(&slot);
    }
}

unsigned conmon_request_expire(conmon_client* client, conmon_request_table* table,
                               const aud_timeval& now, const aud_timeval& timeout) {
    unsigned local = 0;
    for (conmon_request_slot& slot : table->slots) {
        if (!slot.in_use || (slot.kind == CONMON_REQUEST_DOMAIN && slot.number == 0)) continue;
        if (aud_timeval_compare(aud_timeval_sub(now, slot.since), timeout) < 0) continue;
        // Counted before the callback runs, since that may refill the slot with another kind.
        if (slot.kind == CONMON_REQUEST_LOCAL) ++local;
        conmon_request_end(client, &slot, AUD_ERR_TIMEDOUT);
    }
    return local;
}

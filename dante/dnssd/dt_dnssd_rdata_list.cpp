/*
 * Keeps a growing array of copied record data blocks, one per slot, each with a sequence number
 * and an interface mask. A slot is free when its data pointer is null, so adding reuses holes left
 * by removal and an entry's index stays the same for its whole life. The scans run over the used
 * part of the array, which does not shrink on removal, while the count tracks the live entries.
 */
#include <cstdlib>
#include <cstring>

#include "dante/dnssd/dt_dnssd.h"
#include "dante/runtime/aud_log_thread.h"

// Index 0 gives an empty mask. Indexes 1 to 30 have their own bit, so 3 gives 0x8, and the higher
// ones share bit 31.
uint32_t dt_dnssd_interface_bit(uint32_t interface_index) {
    if (interface_index == 0) return 0;
    // Must come before the range test: the local-only index is a very large unsigned value that
    // would otherwise land on bit 31 instead of bit 0.
    if (interface_index == kDNSServiceInterfaceIndexLocalOnly) return 1u;
    if (interface_index > 30) return 1u << 31;
    return 1u << interface_index;
}

int dt_dnssd_rdata_list_find(const dt_dnssd_rdata_list* list, const void* data, uint16_t length) {
    for (uint32_t i = 0; i < list->used; ++i) {
        const dt_dnssd_rdata& slot = list->slots[i];
        if (slot.data != nullptr && slot.length == length &&
            std::memcmp(slot.data, data, length) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Stores a private copy and returns its slot index, or an error code. Equal data is not looked for
// here; dt_dnssd_rdata_list_find does that.
int dt_dnssd_rdata_list_add(dt_dnssd_rdata_list* list, const void* data, uint16_t length,
                            uint32_t interface_mask) {
    if (data == nullptr || length == 0) return DT_DNSSD_ERR_EMPTY_DATA;
    uint32_t slot = 0;
    while (slot < list->used && list->slots[slot].data != nullptr)
        ++slot;
    if (slot == list->capacity) {
        // Capacity runs 0, 4, 12, 20 and so on. Growing can move the array, so pointers to slots
        // do not survive an add.
        const uint32_t capacity = list->capacity == 0 ? 4 : list->capacity + 8;
        auto* grown = static_cast<dt_dnssd_rdata*>(
            std::realloc(list->slots, capacity * sizeof(dt_dnssd_rdata)));
        // The old array is still owned by the list and unchanged at this point, because the
        // members are assigned after the check.
        if (grown == nullptr) return DT_DNSSD_ERR_LIST_NOMEMORY;
        std::memset(grown + list->capacity, 0,
                    (capacity - list->capacity) * sizeof(dt_dnssd_rdata));
        list->slots = grown;
        list->capacity = capacity;
    }
    auto* copy = static_cast<uint8_t*>(std::malloc(length));
    if (copy == nullptr) return DT_DNSSD_ERR_LIST_NOMEMORY;
    std::memcpy(copy, data, length);
    list->slots[slot] = {length, list->sequence++, interface_mask, copy};
    // Grows the used part when the entry was appended; a refilled hole already lies inside it.
    if (slot == list->used) ++list->used;
    ++list->count;
    return static_cast<int>(slot);
}

int dt_dnssd_rdata_list_remove(dt_dnssd_rdata_list* list, uint32_t slot) {
    if (slot >= list->used || list->slots[slot].data == nullptr) return DT_DNSSD_ERR_NO_SLOT;
    if (list->count == 0) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: data consistency error.",
                              "dt_dnssd_rdata_list_remove");
        return DT_DNSSD_ERR_FAILURE;
    }
    std::free(list->slots[slot].data);
    // Zeroing makes the data pointer null, which marks the slot as free for the next add.
    list->slots[slot] = {};
    --list->count;
    return 0;
}

void dt_dnssd_rdata_list_clear(dt_dnssd_rdata_list* list) {
    for (uint32_t i = 0; i < list->used; ++i)
        std::free(list->slots[i].data);
    std::free(list->slots);
    *list = {};
}

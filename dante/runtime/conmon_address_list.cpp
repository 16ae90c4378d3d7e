/*
 * Compares two address lists field by field, with a null list sorting before a non-null one and
 * two nulls being equal.
 */
#include "dante/runtime/conmon_address_list.h"

int conmon_address_list_compare(const conmon_address_list* a, const conmon_address_list* b) {
    if (a == b) return 0;
    if (a == nullptr) return -1;
    if (b == nullptr) return 1;
    // Both counts have 16 bits, so the difference cannot overflow an int.
    if (a->count != b->count) return static_cast<int>(a->count) - static_cast<int>(b->count);
    // Keeps a larger stored count from reading past the array.
    const uint16_t count = a->count < CONMON_MAX_NETWORKS ? a->count : CONMON_MAX_NETWORKS;
    for (uint16_t i = 0; i < count; ++i) {
        // Address and port are compared even when both entries are invalid.
        const bool valid_a = (a->valid_mask >> i) & 1;
        const bool valid_b = (b->valid_mask >> i) & 1;
        if (valid_a != valid_b) return valid_a ? 1 : -1;
        const uint32_t address_a = a->addresses[i].address;
        const uint32_t address_b = b->addresses[i].address;
        if (address_a != address_b) return address_a < address_b ? -1 : 1;
        if (a->addresses[i].port != b->addresses[i].port) {
            return a->addresses[i].port < b->addresses[i].port ? -1 : 1;
        }
    }
    return 0;
}

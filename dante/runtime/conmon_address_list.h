// The ConMon address list (a channel's own unicast addresses, one per Dante network) and
// its ordering.
#pragma once

#include <cstdint>

inline constexpr uint16_t CONMON_MAX_NETWORKS = 2;

struct conmon_address {
    uint32_t address;  // IPv4, network order
    uint16_t port;
};

struct conmon_address_list {
    uint16_t count;
    uint16_t valid_mask;  // bit i: entry i is valid
    conmon_address addresses[CONMON_MAX_NETWORKS];
};

// Orders two lists: different counts give their difference; otherwise entry by entry the
// valid bit (set sorts after clear), the address as an unsigned number, then the port;
// -1 or 1 at the first difference, 0 when equal. Counts beyond the entries held are
// compared only up to CONMON_MAX_NETWORKS entries.
int conmon_address_list_compare(const conmon_address_list* a, const conmon_address_list* b);

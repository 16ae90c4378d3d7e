// The network configuration of the Dante browse: which networks are browsed, on which
// interfaces, and how long a resolve may take.
#pragma once

#include <cstdint>

// Seven 32-bit words, in order.
struct db_browse_network_config {
    uint32_t num_networks;          // 1 or 2
    uint32_t interface_indexes[2];  // 0: not known yet (taken from the first advert seen)
    uint32_t network_mask;          // bit n: network n is used
    uint32_t localhost;             // non-zero: adverts on the local host interface go to "other"
    uint32_t resolve_timeout_seconds;
    uint32_t resolve_timeout_microseconds;
};

// The defaults: one network, interfaces not known, every network used, local host taken,
// resolves time out after 30 s.
void db_browse_network_config_init(db_browse_network_config* config);

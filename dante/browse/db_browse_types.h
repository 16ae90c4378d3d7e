// The six DNS-SD browse types of the Dante browse; a row's index is its bit number in the
// browse-types mask.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr unsigned DB_BROWSE_DNSSD_TYPE_COUNT = 6;

struct db_browse_type_row {
    uint32_t bit;
    const char* label;      // for log lines
    uint32_t transport;     // 0 UDP, 1 TCP
    const char* service;    // "_netaudio-arc"
    const char* full_type;  // "_netaudio-arc._udp."
    size_t name_limit;      // instance names this long or longer are ignored
};

extern const db_browse_type_row db_browse_type_table[DB_BROWSE_DNSSD_TYPE_COUNT];

/*
 * Constant table that ties each browse type's bit to its log label, transport, DNS-SD names and
 * name limit.
 */
#include "dante/browse/db_browse_types.h"

// Row order matters: row 5 carries 0x20, which is 1 << 5.
const db_browse_type_row db_browse_type_table[DB_BROWSE_DNSSD_TYPE_COUNT] = {
    {0x01, "media device", 0, "_netaudio-arc", "_netaudio-arc._udp.", 32},
    {0x02, "media channel", 0, "_netaudio-chan", "_netaudio-chan._udp.", 64},
    {0x04, "conmon device", 0, "_netaudio-cmc", "_netaudio-cmc._udp.", 32},
    {0x08, "safe mode", 0, "_dante-safe", "_dante-safe._udp.", 32},
    {0x10, "upgrade mode", 0, "_dante-upgr", "_dante-upgr._udp.", 32},
    {0x20, "via device", 1, "_netaudio-via", "_netaudio-via._tcp.", 32},
};

#pragma once

// Writes packed domain lists (frame type 3) as a Domain Manager sends them: one DDP packet
// whose first record holds the list part, its item table and the items with their texts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackedDomainItem {
    uint16_t flags = 0x1 | 0x2 | 0x4 | 0x8;  // uuid, name, id16, access
    uint8_t uuid[16] = {};
    std::string name;
    uint16_t id16 = 0;
    uint16_t access = 0;
    uint8_t clockSubdomain[16] = {};
    std::string role;
    uint16_t policyFlags = 0;
    // Capabilities: the byte count and the two arrays, written as the three-offset form
    // (flags 0x40 | 0x80 | 0x100) or as the 10-byte record (flag 0x20).
    uint16_t capabilityCount = 0;
    uint8_t validCaps[4] = {};
    uint8_t caps[4] = {};
};

struct PackedDomainRange {
    uint16_t first;
    uint16_t last;
};

// The packet; empty when it does not fit in one DDP message.
std::vector<uint8_t> writePackedDomainList(const std::vector<PackedDomainItem>& items,
                                           std::optional<PackedDomainRange> range = {});

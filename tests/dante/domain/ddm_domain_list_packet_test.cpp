/*
 * Builds packed domain lists from item descriptions, reads them back through one helper and
 * compares the entries, the range and the result code. The cases run from defaults for absent
 * fields, through optional fields, to items that are skipped and packets that are refused. A list
 * without a range gets the ad-hoc entry at index 0, so the packet's own items start at index 1
 * there.
 */
#include "dante/domain/ddm_domain_list_packet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "peers/ddm/packed_domain_list.h"

namespace {

// The low byte of the id doubles as the last uuid byte, so items with different ids below 256 also
// differ in uuid.
PackedDomainItem named(uint16_t id16, const std::string& name) {
    PackedDomainItem item;
    item.uuid[15] = static_cast<uint8_t>(id16);
    item.id16 = id16;
    item.name = name;
    return item;
}

// Owns the list that a read fills and frees it at the end of the scope, also when an ASSERT leaves
// the test early. The result has no initial value, so read() must run before it is looked at.
struct Read {
    aud_error result;
    dante_domain_list list{};
    ddm_domain_list_range range{};
    ~Read() { dante_domain_list_free(&list); }
};

void read(const std::vector<uint8_t>& packet, Read* out) {
    out->result =
        ddm_domain_list_packet_read(packet.data(), packet.size(), &out->list, &out->range);
}

// Access decides what the item leaves unstated: read-write sets bits 30 and 31 on top of bit 0,
// read-only leaves bit 0 alone.
TEST(DdmDomainListPacket, AppliesTheDocumentedDefaultsToAnItemWithoutCapabilities) {
    PackedDomainItem readWrite = named(1, "Studio");
    readWrite.access = DANTE_DOMAIN_ACCESS_READ_WRITE;
    PackedDomainItem readOnly = named(2, "Foyer");
    readOnly.access = DANTE_DOMAIN_ACCESS_READ_ONLY;
    Read r;
    read(writePackedDomainList({readWrite, readOnly}), &r);
    ASSERT_EQ(r.result, AUD_SUCCESS);
    EXPECT_FALSE(r.range.present);
    ASSERT_EQ(r.list.count, 3u);  // the ad-hoc pseudo-domain first
    EXPECT_EQ(r.list.entries[0].id16, DANTE_DOMAIN_ID16_ADHOC);
    EXPECT_STREQ(r.list.entries[1].name, "Studio");
    EXPECT_EQ(r.list.entries[1].capability_mask, 0xC0000001u);  // bits 0, 30, 31
    EXPECT_EQ(r.list.entries[1].policy_flags, 2u);              // 0x4, translated
    EXPECT_EQ(r.list.entries[2].capability_mask, 1u);
}

TEST(DdmDomainListPacket, ReadsEveryOptionalField) {
    PackedDomainItem full = named(9, "Hall");
    full.flags = 0x7FF & ~0x20;  // every field, capabilities as three offsets
    full.access = DANTE_DOMAIN_ACCESS_READ_ONLY;
    std::memcpy(full.clockSubdomain, "0123456789ABCDEF", 16);  // no room for a terminator
    full.role = std::string(200, 'r');
    full.policyFlags = 0x2;
    full.capabilityCount = 1;
    // Capabilities 0 and 2 are marked valid, and only 0 is set. Capability n lands at mask bit n +
    // 1, so 0 gives 0x2 and 2 leaves 0x8 clear.
    full.validCaps[0] = 0x05;
    full.caps[0] = 0x01;
    PackedDomainItem record = named(10, "Gallery");
    record.flags |= 0x20;
    record.access = DANTE_DOMAIN_ACCESS_READ_WRITE;
    record.capabilityCount = 4;
    record.validCaps[3] = 0x10;  // capability 28 known and clear
    Read r;
    read(writePackedDomainList({full, record}, PackedDomainRange{1, 10}), &r);
    ASSERT_EQ(r.result, AUD_SUCCESS);
    ASSERT_TRUE(r.range.present);
    EXPECT_EQ(r.range.first, 1);
    EXPECT_EQ(r.range.last, 10);
    ASSERT_EQ(r.list.count, 2u);  // a part with a range has no ad-hoc entry
    const dante_domain& hall = r.list.entries[0];
    EXPECT_STREQ(hall.clock_subdomain, "0123456789ABCDE");
    EXPECT_EQ(std::strlen(hall.role), 127u);
    EXPECT_EQ(hall.policy_flags, 4u);
    // Bytes 1 to 3 of the arrays keep their defaults (valid FF FF 1F, capability 0).
    EXPECT_EQ(hall.capability_mask, 0x1u | 0x2u);
    // Capability 28 clears mask bit 29 (0x20000000); those not marked valid follow the read-write
    // access and are set.
    EXPECT_EQ(r.list.entries[1].capability_mask, 0xDFFFFFFFu);
}

// A missing or 128-character name costs only that item, while an unreadable offset ends the list;
// the read still succeeds.
TEST(DdmDomainListPacket, SkipsUnnamedAndOverlongItemsAndStopsAtAnUnreadableOne) {
    PackedDomainItem unnamed = named(3, "");
    unnamed.flags &= ~0x2;
    std::vector<uint8_t> packet = writePackedDomainList(
        {named(1, "a"), named(2, std::string(128, 'x')), unnamed, named(4, "d"), named(5, "e")});
    ASSERT_FALSE(packet.empty());
    // Point the last item's offset past the record: the items before it stay.
    const size_t table = 8 + 8 + 4 + 8;  // header, record header, id area, list part
    // 28 + 4 + 2 * 4 = 40, the first byte of the fifth two-byte offset.
    packet[table + 4 + 2 * 4] = 0xFF;
    Read r;
    read(packet, &r);
    ASSERT_EQ(r.result, AUD_SUCCESS);
    ASSERT_EQ(r.list.count, 3u);
    EXPECT_STREQ(r.list.entries[1].name, "a");
    EXPECT_STREQ(r.list.entries[2].name, "d");
}

TEST(DdmDomainListPacket, RefusesAPacketOrRecordItCannotRead) {
    const std::vector<uint8_t> good = writePackedDomainList({named(1, "a")});
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {0, 8, 0},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),   // no record
        std::vector<uint8_t>(good.begin(), good.begin() + 24),  // record without its list part
    };
    for (const auto& packet : bad) {
        Read r;
        read(packet, &r);
        EXPECT_EQ(r.result, AUD_ERR_INVALIDDATA);
        // Not even the ad-hoc entry is left behind by a refused packet.
        EXPECT_EQ(r.list.count, 0u);
    }
}

}  // namespace

/*
 * Builds a domain list packet in one buffer of 65535 bytes. The body of the single record holds
 * flags, an offset to a table and, if asked, the range; the table holds the item count and one
 * offset per item. Each item is a fixed block whose texts and capability arrays are added behind
 * it and reached by offsets too. When the builder has no room for a piece, the result is an empty
 * vector, never a partial list.
 */
#include "peers/ddm/packed_domain_list.h"

#include <cstring>

#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_byte_order.h"

namespace {

constexpr uint16_t kListOpcode = 0x1200;
constexpr size_t kItemSize = 56;

// Fixed fields are written whatever the flags say; only the texts and capabilities depend on them,
// so an offset stays unset when its flag is clear.
bool writeItem(ddp_record_builder* record, uint8_t* offsetField, const PackedDomainItem& in) {
    uint8_t* item = ddp_record_alloc_block(record, offsetField, kItemSize);
    if (item == nullptr) return false;
    ddp_put_u16(item, in.flags);
    std::memcpy(item + 2, in.uuid, sizeof in.uuid);
    ddp_put_u16(item + 20, in.id16);
    ddp_put_u16(item + 22, in.access);
    std::memcpy(item + 24, in.clockSubdomain, sizeof in.clockSubdomain);
    ddp_put_u16(item + 52, in.policyFlags);
    if ((in.flags & 0x2) && ddp_record_add_string(record, item + 18, in.name.c_str()) == nullptr) {
        return false;
    }
    if ((in.flags & 0x200) &&
        ddp_record_add_string(record, item + 48, in.role.c_str()) == nullptr) {
        return false;
    }
    // All three bits are needed for this form, and it wins over 0x20: flags 0x1E0 write the three
    // fields and no 10-byte record.
    if ((in.flags & 0x1C0) == 0x1C0) {
        ddp_put_u16(item + 42, in.capabilityCount);
        if (ddp_record_add_block(record, item + 44, 4, in.validCaps) == nullptr ||
            ddp_record_add_block(record, item + 46, 4, in.caps) == nullptr) {
            return false;
        }
    } else if (in.flags & 0x20) {
        uint8_t capability[10] = {};
        ddp_put_u16(capability, in.capabilityCount);
        std::memcpy(capability + 2, in.validCaps, 4);
        std::memcpy(capability + 6, in.caps, 4);
        if (ddp_record_add_block(record, item + 40, sizeof capability, capability) == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> writePackedDomainList(const std::vector<PackedDomainItem>& items,
                                           std::optional<PackedDomainRange> range) {
    std::vector<uint8_t> buffer(0xFFFF);
    ddp_builder builder{};
    ddp_record_builder record{};
    if (ddp_builder_init(&builder, buffer.data(), 0xFFFF) != AUD_SUCCESS ||
        ddp_message_add_response_id(&builder, &record, kListOpcode, 0) != AUD_SUCCESS ||
        ddp_record_add_body(&record, 8) != AUD_SUCCESS) {
        return {};
    }
    uint8_t* body = record.body;
    uint16_t flags = 0x1;
    if (range) {
        flags |= 0x2;
        ddp_put_u16(body + 4, range->first);
        ddp_put_u16(body + 6, range->last);
    }
    ddp_put_u16(body, flags);
    // The offsets start at byte 4, two bytes each: two items take 8 bytes, with offsets at 4 and
    // 6.
    uint8_t* table = ddp_record_alloc_block(&record, body + 2, 4 + 2 * items.size());
    if (table == nullptr) return {};
    ddp_put_u16(table, static_cast<uint16_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        if (!writeItem(&record, table + 4 + 2 * i, items[i])) return {};
    }
    buffer.resize(builder.used);
    return buffer;
}

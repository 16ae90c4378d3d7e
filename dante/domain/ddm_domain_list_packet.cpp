/*
 * Turns one packed domain list into staging entries. The packet is opened in two steps, the flags,
 * range and item table are taken from the first record's body, and the staging list is sized
 * before the first item is decoded. Items are then reached one by one through the offsets in the
 * table; each is built in a local domain and stored only when it was read whole. Policy flags and
 * capability masks go through the same translators as the JSON form of the list, so both forms
 * give comparable domains.
 */
#include "dante/domain/ddm_domain_list_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dante/domain/ddm_message.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_reader.h"

namespace {

constexpr char kProcess[] = "dapi_domain_handler_process_domain_list";

// List part flags.
constexpr uint16_t LIST_HAS_ITEMS = 0x1;
constexpr uint16_t LIST_HAS_RANGE = 0x2;

// Item flags.
enum : uint16_t {
    ITEM_UUID = 0x1,
    ITEM_NAME = 0x2,
    ITEM_ID16 = 0x4,
    ITEM_ACCESS = 0x8,
    ITEM_SUBDOMAIN = 0x10,
    ITEM_CAPABILITY_RECORD = 0x20,
    // The count and both array fields come as a set: unless all three bits are present, the fields
    // at 42, 44 and 46 are ignored.
    ITEM_CAPABILITY_ARRAYS = 0x40 | 0x80 | 0x100,
    ITEM_ROLE = 0x200,
    ITEM_POLICY = 0x400,
};

constexpr size_t kCapabilityBytes = 4;
// Becomes 0x2, because ddm_policy_flags_translate swaps bits 1 and 2.
constexpr uint16_t kDefaultPolicyFlags = 0x4;  // before translation
// One bit for each of the 29 capabilities (8 + 8 + 8 + 5). With zeroed caps beside it, an item
// without capability fields ends with mask bits 1 to 29 clear.
constexpr uint8_t kDefaultValidCaps[kCapabilityBytes] = {0xFF, 0xFF, 0xFF, 0x1F};

// The bytes an item must have so that every field its flags announce lies inside it.
size_t item_size(uint16_t flags) {
    // The flag word at 0, the UUID from 2 and the name offset at 18 make 20 bytes, required
    // whatever the flags say. Fields have fixed places, so only the furthest announced one counts:
    // flags 0x204 need 22 for the id16 and 50 for the role, giving 50.
    size_t size = 20;
    const auto need = [&](uint16_t flag, size_t end) {
        if ((flags & flag) == flag) size = std::max(size, end);
    };
    need(ITEM_ID16, 22);
    need(ITEM_ACCESS, 24);
    need(ITEM_SUBDOMAIN, 40);
    need(ITEM_CAPABILITY_RECORD, 42);
    need(ITEM_CAPABILITY_ARRAYS, 48);
    need(ITEM_ROLE, 50);
    need(ITEM_POLICY, 56);
    return size;
}

// kSkipped drops one item and the list goes on; kUnreadable ends the list.
enum class ItemResult { kRead, kSkipped, kUnreadable };

ItemResult read_item(const ddp_record_reader* record, uint16_t offset, dante_domain* domain) {
    // The item's size depends on its flags, so they are fetched alone first. The second fetch
    // covers the whole item, which is what lets the reads at fixed offsets below go without checks
    // of their own.
    const uint8_t* flags_field = ddp_packet_get_data(record, offset, 2);
    if (flags_field == nullptr) return ItemResult::kUnreadable;
    const uint16_t flags = ddp_get_u16(flags_field);
    const uint8_t* item = ddp_packet_get_data(record, offset, item_size(flags));
    if (item == nullptr) return ItemResult::kUnreadable;

    *domain = dante_domain{};
    if (flags & ITEM_UUID) std::memcpy(domain->uuid, item + 2, DANTE_DOMAIN_UUID_SIZE);
    if (flags & ITEM_ID16) domain->id16 = ddp_get_u16(item + 20);
    if (flags & ITEM_ACCESS) domain->access = ddp_get_u16(item + 22);
    if (flags & ITEM_SUBDOMAIN) {
        // Copied raw, but always terminated: the field holds at most 15 characters.
        std::memcpy(domain->clock_subdomain, item + 24, DANTE_DOMAIN_CLOCK_SUBDOMAIN_SIZE - 1);
    }
    // The item holds only the offset of the text. A role that is too long is cut, and its last
    // byte stays as the reset above left it; a name that is too long drops the item instead.
    if (flags & ITEM_ROLE) {
        const char* role = ddp_packet_get_string(record, ddp_get_u16(item + 48));
        if (role == nullptr) return ItemResult::kUnreadable;
        std::strncpy(domain->role, role, DANTE_DOMAIN_ROLE_SIZE - 1);
    }
    const uint16_t policy = (flags & ITEM_POLICY) ? ddp_get_u16(item + 52) : kDefaultPolicyFlags;
    domain->policy_flags = ddm_policy_flags_translate(policy);

    uint8_t valid[kCapabilityBytes];
    uint8_t caps[kCapabilityBytes] = {};
    std::memcpy(valid, kDefaultValidCaps, sizeof valid);
    if ((flags & ITEM_CAPABILITY_ARRAYS) == ITEM_CAPABILITY_ARRAYS) {
        // A count below four replaces only the front of the defaults. With n = 2, valid keeps
        // 0xFF, 0x1F at its end and caps keeps zeros, so mask bits 17 to 29 are cleared.
        const size_t n = std::min<size_t>(kCapabilityBytes, ddp_get_u16(item + 42));
        if (n != 0) {
            const uint8_t* first = ddp_record_get_data_at(record, item + 44, n);
            const uint8_t* second = ddp_record_get_data_at(record, item + 46, n);
            if (first == nullptr || second == nullptr) return ItemResult::kUnreadable;
            std::memcpy(valid, first, n);
            std::memcpy(caps, second, n);
        }
    } else if (flags & ITEM_CAPABILITY_RECORD) {
        // Two bytes of count, four valid bytes, four caps bytes: the caps start at 6 even when the
        // count is smaller.
        const uint8_t* capability = ddp_record_get_data_at(record, item + 40, 10);
        if (capability == nullptr) return ItemResult::kUnreadable;
        const size_t n = std::min<size_t>(kCapabilityBytes, ddp_get_u16(capability));
        // Unlike the arrays, a short record does not fall back on the defaults. With n = 2 the
        // last 13 capabilities are unknown: mask bits 17 to 28 follow the access value, and bit 29
        // is cleared because of the final argument below.
        std::memset(valid, 0, sizeof valid);
        std::memcpy(valid, capability + 2, n);
        std::memcpy(caps, capability + 6, n);
    }
    domain->capability_mask =
        ddm_capability_mask(domain->access, valid, caps, kCapabilityBytes, true);

    // Every stored domain has a name: an item without one names nothing the user could pick.
    const char* name =
        (flags & ITEM_NAME) ? ddp_packet_get_string(record, ddp_get_u16(item + 18)) : nullptr;
    if (name == nullptr) {
        std::fprintf(stderr, "%s: Domain item without a name was skipped.\n", kProcess);
        return ItemResult::kSkipped;
    }
    const size_t length = std::strlen(name);
    if (length >= DANTE_DOMAIN_NAME_SIZE) {
        std::fprintf(stderr, "%s: Domain label was longer than expected and was truncated.\n",
                     kProcess);
        return ItemResult::kSkipped;
    }
    std::memcpy(domain->name, name, length + 1);
    return ItemResult::kRead;
}

}  // namespace

aud_error ddm_domain_list_packet_read(const uint8_t* packet, size_t length,
                                      dante_domain_list* staging, ddm_domain_list_range* range) {
    if (staging == nullptr || range == nullptr) return AUD_ERR_INVALIDPARAMETER;
    ddp_packet_reader reader{};
    if (packet == nullptr || ddp_packet_init_reader(&reader, packet, length) != AUD_SUCCESS) {
        std::fprintf(stderr, "%s: Failed to read domain list packet.\n", kProcess);
        return AUD_ERR_INVALIDDATA;
    }
    ddp_record_reader record{};
    aud_error result = ddp_packet_reader_init_checked(&reader, &record, packet, length);
    // Flags, table reference, first id and last id take two bytes each; the reads from body below
    // rely on these 8 bytes.
    if (result == AUD_SUCCESS && (record.body == nullptr || record.body_length < 8)) {
        result = AUD_ERR_INVALIDDATA;
    }
    if (result != AUD_SUCCESS) {
        std::fprintf(stderr, "%s: Failed to read domain list message: %s (%d)\n", kProcess,
                     aud_error_get_message(result), static_cast<int>(result));
        return AUD_ERR_INVALIDDATA;
    }
    const uint8_t* body = record.body;
    const uint16_t list_flags = ddp_get_u16(body);
    *range = ddm_domain_list_range{};
    if ((list_flags & LIST_HAS_RANGE) && ddp_get_u16(body + 6) != 0) {
        *range = {true, ddp_get_u16(body + 4), ddp_get_u16(body + 6)};
    }
    const uint8_t* table = nullptr;
    uint16_t count = 0;
    // A part without items, or with a table that cannot be reached, goes on with a count of 0 and
    // succeeds without received items.
    if (list_flags & LIST_HAS_ITEMS) {
        table = ddp_record_get_data_at(&record, body + 2, 4);
        if (table != nullptr) count = ddp_get_u16(table);
    }
    const auto table_offset = static_cast<uint16_t>(table != nullptr ? table - record.record : 0);
    // Room only for the items whose offsets lie inside the record: a count the record cannot
    // hold never sizes the staging list.
    const size_t listed = table != nullptr ? (record.record_length - table_offset - 4u) / 2u : 0;
    const size_t room = std::min<size_t>(count, listed);
    result = range->present ? dante_domain_list_reserve(staging, room)
                            : dante_domain_list_reset_with_adhoc(staging, room);
    if (result != AUD_SUCCESS) return result;
    // The loop appends at staging->count, so a ranged part must start from zero. Without a range,
    // the count left by the reset stands and the items follow the ad-hoc entry.
    if (range->present) staging->count = 0;

    for (uint16_t i = 0; i < count; ++i) {
        // The offsets start 4 bytes into the table. The sum is kept wider than 16 bits because a
        // cast could wrap to the record's start: table offset 65520 with i = 6 gives 65536, which
        // would become 0.
        const size_t position = size_t{table_offset} + 4 + 2 * size_t{i};
        const uint8_t* entry =
            position <= 0xFFFF ? ddp_packet_get_data(&record, static_cast<uint16_t>(position), 2)
                               : nullptr;
        dante_domain domain;
        const ItemResult read = entry != nullptr ? read_item(&record, ddp_get_u16(entry), &domain)
                                                 : ItemResult::kUnreadable;
        if (read == ItemResult::kUnreadable) {
            std::fprintf(stderr, "%s: Failed to read domain item in message.\n", kProcess);
            break;
        }
        if (read == ItemResult::kRead) staging->entries[staging->count++] = domain;
    }
    return AUD_SUCCESS;
}

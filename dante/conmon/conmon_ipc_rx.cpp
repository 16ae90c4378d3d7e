/*
 * Builds and reads the response and event datagrams that carry receive status lists, received
 * ConMon messages and device or DNS domain names. The opcode fixes the status that goes with it,
 * and builders and readers take that pairing from the same helpers or constants. Status entries
 * have a fixed size per protocol version, so an entry is found by multiplication; a client reads
 * the list's count first and then fetches entries by index. Received messages are returned as
 * pointers into the datagram, while names and status entries are copied out. Nothing is remembered
 * between calls.
 */
#include "dante/conmon/conmon_ipc_rx.h"

#include <cstring>

#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_fields.h"
#include "dante/conmon/conmon_ipc_layout.h"
#include "dante/conmon/conmon_message.h"

namespace layout = conmon_ipc_layout;

namespace {

bool is_old(uint16_t version) {
    return version < CONMON_IPC_VERSION_PORTS;
}

// Must be paired with entry_size_of for the same version; mixing the two layouts would misplace
// the entries.
size_t first_entry_of(uint16_t version) {
    return is_old(version) ? layout::RX_LIST_OLD_FIRST_ENTRY : layout::RX_LIST_FIRST_ENTRY;
}

size_t entry_size_of(uint16_t version) {
    return is_old(version) ? layout::RX_ENTRY_OLD_SIZE : layout::RX_ENTRY_SIZE;
}

// Expects one of the two list opcodes: anything but SUBSCRIBE comes out as an event, so the list
// builder rejects other opcodes beforehand.
uint16_t rx_list_status_for(uint16_t opcode) {
    return opcode == CONMON_IPC_OPCODE_SUBSCRIBE ? CONMON_IPC_STATUS_RESPONSE
                                                 : CONMON_IPC_STATUS_EVENT;
}

// Accepts a list in either of its two roles. The extra size test applies to the SUBSCRIBE response
// only: one that is just a head has no count to read and is not taken as a list.
bool is_rx_list(const uint8_t* datagram, size_t size) {
    return (size > CONMON_IPC_HEAD_SIZE &&
            conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_SUBSCRIBE,
                                  CONMON_IPC_STATUS_RESPONSE) == AUD_SUCCESS) ||
           conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_RX_STATUS,
                                 CONMON_IPC_STATUS_EVENT) == AUD_SUCCESS;
}

// Writes one entry in the layout of the version. Fields up to the receive status are common to all
// layouts, and what follows depends on the version. read_rx_entry mirrors this step by step, so a
// change here needs the same change there.
void write_rx_entry(uint8_t* entry, uint16_t version, const conmon_ipc_rx_status_entry& in) {
    entry[layout::RX_ENTRY_FLAGS] = in.flags;
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_CHANNEL_TYPE, in.channel_type);
    conmon_ipc_put_name(entry + layout::RX_ENTRY_DEVICE_NAME, CONMON_IPC_NAME_SIZE, in.device_name);
    std::memcpy(entry + layout::RX_ENTRY_DEVICE_ID, in.device_id.data, 8);
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_PROCESS_ID, in.process_id);
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_STATUS, in.rx_status);
    // An old entry ends here. Writing on would run into the next entry, or past the end of the
    // list for the last one.
    if (is_old(version)) return;
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_PORT, in.local_port);
    // Versions that have ports but no connection counts leave these two bytes unwritten; the
    // address fields keep the same offsets either way.
    if (version >= CONMON_IPC_VERSION_CONNECTIONS) {
        entry[layout::RX_ENTRY_CONNECTIONS_AVAILABLE] = in.connections_available;
        entry[layout::RX_ENTRY_CONNECTIONS_ACTIVE] = in.connections_active;
    }
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_ADDRESS_COUNT, in.addresses.count);
    conmon_ipc_put_u16(entry + layout::RX_ENTRY_ADDRESS_MASK, in.addresses.valid_mask);
    // Both address pairs are written whatever count and valid_mask say, because the entry has a
    // fixed size. The address is copied as raw bytes, without a byte order conversion, and the
    // port follows at offset 4 of the pair.
    for (size_t i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        uint8_t* pair = entry + layout::RX_ENTRY_ADDRESSES + i * layout::RX_ENTRY_ADDRESS_PAIR_SIZE;
        std::memcpy(pair, &in.addresses.addresses[i].address, 4);
        conmon_ipc_put_u16(pair + 4, in.addresses.addresses[i].port);
    }
}

// The entry is emptied first, so fields that the sender's version lacks read as 0 and nothing
// remains from an earlier use of the struct.
void read_rx_entry(const uint8_t* entry, uint16_t version, conmon_ipc_rx_status_entry* out) {
    *out = conmon_ipc_rx_status_entry{};
    out->flags = entry[layout::RX_ENTRY_FLAGS];
    out->channel_type = conmon_ipc_get_u16(entry + layout::RX_ENTRY_CHANNEL_TYPE);
    conmon_ipc_get_name(entry + layout::RX_ENTRY_DEVICE_NAME, CONMON_IPC_NAME_SIZE,
                        CONMON_IPC_NAME_SIZE, out->device_name, sizeof out->device_name);
    std::memcpy(out->device_id.data, entry + layout::RX_ENTRY_DEVICE_ID, 8);
    out->process_id = conmon_ipc_get_u16(entry + layout::RX_ENTRY_PROCESS_ID);
    out->rx_status = conmon_ipc_get_u16(entry + layout::RX_ENTRY_STATUS);
    if (is_old(version)) return;
    out->local_port = conmon_ipc_get_u16(entry + layout::RX_ENTRY_PORT);
    if (version >= CONMON_IPC_VERSION_CONNECTIONS) {
        out->connections_available = entry[layout::RX_ENTRY_CONNECTIONS_AVAILABLE];
        out->connections_active = entry[layout::RX_ENTRY_CONNECTIONS_ACTIVE];
    }
    // Count and mask are kept as received. The loop below is bounded by CONMON_MAX_NETWORKS and
    // not by this count, so it stays within the address array.
    out->addresses.count = conmon_ipc_get_u16(entry + layout::RX_ENTRY_ADDRESS_COUNT);
    out->addresses.valid_mask = conmon_ipc_get_u16(entry + layout::RX_ENTRY_ADDRESS_MASK);
    for (size_t i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        const uint8_t* pair =
            entry + layout::RX_ENTRY_ADDRESSES + i * layout::RX_ENTRY_ADDRESS_PAIR_SIZE;
        std::memcpy(&out->addresses.addresses[i].address, pair, 4);
        out->addresses.addresses[i].port = conmon_ipc_get_u16(pair + 4);
    }
}

// The name field size of a name message, 0 for another opcode.
size_t name_field_size(uint16_t opcode) {
    switch (opcode) {
        case CONMON_IPC_OPCODE_DEVICE_NAME:
        case CONMON_IPC_OPCODE_DEVICE_NAME_CHANGED:
            return CONMON_IPC_NAME_SIZE;
        case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME:
            return CONMON_IPC_DNS_DOMAIN_NAME_SIZE;
        // The 0 also serves as the test for "not a name message" in both conmon_ipc_name_build and
        // conmon_ipc_name_read.
        default:
            return 0;
    }
}

// The device name is sent as a response; the changed name and the DNS domain name are events.
uint16_t name_status_for(uint16_t opcode) {
    return opcode == CONMON_IPC_OPCODE_DEVICE_NAME ? CONMON_IPC_STATUS_RESPONSE
                                                   : CONMON_IPC_STATUS_EVENT;
}

}  // namespace

aud_error conmon_ipc_rx_status_list_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                          uint16_t opcode, uint16_t subscription_list,
                                          const conmon_ipc_rx_status_entry* entries, uint16_t count,
                                          size_t* length) {
    // A null entry array is accepted with a count of 0, which builds an empty list ending at the
    // first entry's offset.
    if (length == nullptr || (entries == nullptr && count != 0) ||
        (opcode != CONMON_IPC_OPCODE_SUBSCRIBE && opcode != CONMON_IPC_OPCODE_RX_STATUS)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    size_t first = first_entry_of(version);
    // Widening count to size_t before multiplying keeps the product out of int arithmetic. Three
    // entries give first + 3 * the entry size.
    size_t size = first + size_t{count} * entry_size_of(version);
    aud_error result = conmon_ipc_message_start(buffer, capacity, version, opcode,
                                                rx_list_status_for(opcode), size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_u16(buffer + layout::RX_LIST_COUNT, count);
    // The old layout has no place for this flag, so the value is dropped. The reader reports 1 for
    // such a list, even if 0 was passed here.
    if (!is_old(version)) {
        conmon_ipc_put_u16(buffer + layout::RX_LIST_SUBSCRIPTION_FLAG, subscription_list);
    }
    for (size_t i = 0; i < count; ++i) {
        write_rx_entry(buffer + first + i * entry_size_of(version), version, entries[i]);
    }
    *length = size;
    return AUD_SUCCESS;
}

// Reads only the list's own fields. The entries are fetched one at a time with
// conmon_ipc_rx_status_entry_read, for indexes below the count returned here.
aud_error conmon_ipc_rx_status_list_read(const uint8_t* datagram, size_t size,
                                         conmon_ipc_rx_status_list* list) {
    if (list == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (!is_rx_list(datagram, size)) return AUD_ERR_INVALIDDATA;
    list->count = conmon_ipc_get_u16(datagram + layout::RX_LIST_COUNT);
    list->subscription_list =
        is_old(conmon_ipc_get_version(datagram))
            ? 1
            : conmon_ipc_get_u16(datagram + layout::RX_LIST_SUBSCRIPTION_FLAG);
    return AUD_SUCCESS;
}

aud_error conmon_ipc_rx_status_entry_read(const uint8_t* datagram, size_t size, uint16_t index,
                                          conmon_ipc_rx_status_entry* entry) {
    conmon_ipc_rx_status_list list{};
    if (entry == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The whole datagram is checked again on each call, so an entry can be read without reading
    // the list first.
    aud_error result = conmon_ipc_rx_status_list_read(datagram, size, &list);
    if (result != AUD_SUCCESS) return result;
    // With a count of 2, indexes 0 and 1 are valid and 2 gives INVALIDPARAMETER, which a caller
    // can tell from the INVALIDDATA of a bad datagram. The index is held against the count only;
    // that the counted entries lie within the datagram rests on the check in is_rx_list.
    if (index >= list.count) return AUD_ERR_INVALIDPARAMETER;
    uint16_t version = conmon_ipc_get_version(datagram);
    read_rx_entry(datagram + first_entry_of(version) + size_t{index} * entry_size_of(version),
                  version, entry);
    return AUD_SUCCESS;
}

aud_error conmon_ipc_rx_message_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                      bool named, const conmon_ipc_rx_message* message,
                                      size_t* length) {
    // The embedded message is checked before its length is used for the size and the copy. A
    // message that fails counts as a bad argument, not as bad data.
    if (message == nullptr || length == nullptr ||
        conmon_message_check(message->message, message->message_length) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    size_t offset = named ? layout::RX_NAMED_MESSAGE : layout::RX_MESSAGE;
    size_t size = offset + message->message_length;
    uint16_t opcode = named ? CONMON_IPC_OPCODE_RX_MESSAGE_NAMED : CONMON_IPC_OPCODE_RX_MESSAGE;
    aud_error result =
        conmon_ipc_message_start(buffer, capacity, version, opcode, CONMON_IPC_STATUS_EVENT, size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_u16(buffer + layout::RX_CHANNEL_TYPE, message->channel_type);
    conmon_ipc_put_u16(buffer + layout::RX_DIRECTION, message->direction);
    // Each form carries one field that the other lacks: the named form drops domain_context and
    // the plain form drops sender_name, both without an error.
    if (named) {
        conmon_ipc_put_name(buffer + layout::RX_NAMED_SENDER_NAME, CONMON_IPC_NAME_SIZE,
                            message->sender_name);
    } else {
        // Only the low two bits are sent, so 6 goes out as 2. The reader applies the same mask and
        // ignores the upper bits of the byte.
        buffer[layout::RX_DOMAIN_CONTEXT] = message->domain_context & 0x3;
    }
    std::memcpy(buffer + offset, message->message, message->message_length);
    *length = size;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_rx_message_read(const uint8_t* datagram, size_t size,
                                     conmon_ipc_rx_message* message) {
    if (message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    bool named = false;
    // The named opcode is passed first, so the flag is true for the named form and selects the
    // right message offset below.
    if (conmon_ipc_check_either_kind(datagram, size, CONMON_IPC_OPCODE_RX_MESSAGE_NAMED,
                                     CONMON_IPC_OPCODE_RX_MESSAGE, CONMON_IPC_STATUS_EVENT,
                                     &named) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    conmon_ipc_rx_message result{};
    result.channel_type = conmon_ipc_get_u16(datagram + layout::RX_CHANNEL_TYPE);
    result.direction = conmon_ipc_get_u16(datagram + layout::RX_DIRECTION);
    if (named) {
        conmon_ipc_get_name(datagram + layout::RX_NAMED_SENDER_NAME, CONMON_IPC_NAME_SIZE,
                            CONMON_IPC_NAME_SIZE, result.sender_name, sizeof result.sender_name);
        // In both forms the message stays in the datagram and is not copied, so the datagram
        // buffer must outlive the result.
        result.message = datagram + layout::RX_NAMED_MESSAGE;
    } else {
        result.domain_context = datagram[layout::RX_DOMAIN_CONTEXT] & 0x3;
        result.message = datagram + layout::RX_MESSAGE;
    }
    // Calculated from the embedded message's head, so bytes in the datagram after the message are
    // not counted.
    result.message_length = static_cast<uint16_t>(conmon_message_get_body_size(result.message) +
                                                  CONMON_MESSAGE_HEAD_SIZE);
    *message = result;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_name_build(uint8_t* buffer, size_t capacity, uint16_t version, uint16_t opcode,
                                const char* name, size_t* length) {
    size_t field = name_field_size(opcode);
    if (field == 0 || length == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The whole field is sent however short the name is, so the size depends on the opcode alone.
    size_t size = layout::NAME_FIELD + field;
    aud_error result =
        conmon_ipc_message_start(buffer, capacity, version, opcode, name_status_for(opcode), size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_name(buffer + layout::NAME_FIELD, field, name);
    *length = size;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_name_read(const uint8_t* datagram, size_t size, char* out, size_t out_size) {
    if (out == nullptr || out_size == 0) return AUD_ERR_INVALIDPARAMETER;
    // The opcode is read before the full check, because it selects the field size and the expected
    // status. This test makes sure there is a head to read it from.
    if (datagram == nullptr || size < CONMON_IPC_HEAD_SIZE) return AUD_ERR_INVALIDDATA;
    uint16_t opcode = conmon_ipc_get_opcode(datagram);
    size_t field = name_field_size(opcode);
    // The check gets the datagram's own opcode, so the opcode comparison cannot fail. The field
    // size is what rejects opcodes that carry no name, and it must be tested first.
    if (field == 0 ||
        conmon_ipc_check_kind(datagram, size, opcode, name_status_for(opcode)) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    // Three limits apply to the copy: the bytes left in the datagram, the field size for the
    // opcode and the caller's buffer, which may be smaller than the field.
    conmon_ipc_get_name(datagram + layout::NAME_FIELD, size - layout::NAME_FIELD, field, out,
                        out_size);
    return AUD_SUCCESS;
}

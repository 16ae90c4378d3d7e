// Rx entries and tables, and applying the rx status lists of the ConMon service to them.
#include <cstring>

#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/runtime/aud_string.h"

namespace {

struct status_row {
    uint16_t status;
    const char* name;
};

// Searched from the top by conmon_rx_status_to_string, so the rows need no order; a status without
// a row has no text.
constexpr status_row STATUS_NAMES[] = {
    {CONMON_RX_STATUS_NONE, "none"},
    {CONMON_RX_STATUS_PREPARING, "preparing"},
    {CONMON_RX_STATUS_UNRESOLVED, "unresolved"},
    {CONMON_RX_STATUS_RESOLVED, "resolved"},
    {CONMON_RX_STATUS_UNICAST, "unicast"},
    {CONMON_RX_STATUS_MULTICAST, "multicast"},
    {CONMON_RX_STATUS_DOMAIN, "domain"},
    {CONMON_RX_STATUS_COMMS_ERROR, "comms error"},
    {CONMON_RX_STATUS_NO_CONNECTION, "no connection"},
    {CONMON_RX_STATUS_INVALID_REPLY, "invalid reply"},
    {CONMON_RX_STATUS_POLICY, "policy"},
    {CONMON_RX_STATUS_TX_NO_CHANNEL, "tx no channel"},
};

constexpr uint32_t IN_USE_FIELDS =
    CONMON_RX_FIELD_CHANNEL_TYPE | CONMON_RX_FIELD_DEVICE_NAME | CONMON_RX_FIELD_PORT;

// One identifying bit is enough to count as used. An entry whose mask holds nothing but status, id
// or address bits counts as free.
bool in_use(const conmon_rx_entry& entry) {
    return (entry.field_mask & IN_USE_FIELDS) != 0;
}

// The subscription entry of the channel type and name (ignoring case) with port 0.
conmon_rx_entry* find_subscription(conmon_rx_table* table, uint16_t channel_type,
                                   const char* name) {
    // The in_use test comes first because a zeroed slot has port 0 and an empty name, and would
    // otherwise match a list entry of channel type 0 with an empty name.
    for (conmon_rx_entry& entry : table->entries) {
        if (in_use(entry) && entry.channel_type == channel_type && entry.port == 0 &&
            aud_strcasecmp(entry.device_name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// Compares pointers, not contents, so a subscription that occurs twice in one list is reported
// once. The array holds pointers into the table, and a reader sees the state after the last
// update.
void note_change(conmon_rx_changes* changes, const conmon_rx_entry* entry) {
    for (unsigned i = 0; i < changes->count; ++i) {
        if (changes->entries[i] == entry) return;
    }
    if (changes->count < CONMON_RX_TABLE_SIZE) changes->entries[changes->count++] = entry;
}

// Brings a subscription entry up to date with an entry of the list; true when anything
// changed.
bool update_entry(conmon_rx_entry* entry, const conmon_ipc_rx_status_entry& in) {
    // The snapshot covers the whole struct, so a change of a mask bit counts as much as a change
    // of a value.
    conmon_rx_entry before = *entry;
    if (in.flags & CONMON_IPC_RX_ENTRY_HAS_IDS) {
        entry->device_id = in.device_id;
        entry->process_id = in.process_id;
        entry->field_mask |= CONMON_RX_FIELD_IDS;
    } else {
        // Ids missing from the list entry are wiped together with their mask bit, so old ids do
        // not outlive the status they came with. The addresses below follow the same rule.
        entry->device_id = aud_id64{};
        entry->process_id = 0;
        entry->field_mask &= ~CONMON_RX_FIELD_IDS;
    }
    if (in.flags & CONMON_IPC_RX_ENTRY_HAS_ADDRESSES) {
        entry->addresses = in.addresses;
        entry->field_mask |= CONMON_RX_FIELD_ADDRESSES;
    } else {
        entry->addresses = conmon_address_list{};
        entry->field_mask &= ~CONMON_RX_FIELD_ADDRESSES;
    }
    entry->status = in.rx_status;
    if (entry->connections_available != in.connections_available) {
        entry->connections_available = in.connections_available;
        entry->connections_active &= in.connections_available;
    }
    entry->connections_active = in.connections_active;
    return std::memcmp(&before, entry, sizeof before) != 0;
}

// Unlike update_entry, this also takes the identity (channel type, name, port) from the list. It
// starts from a zeroed entry, so ids or addresses that are not flagged stay zero with their mask
// bits clear.
void fill_full_entry(conmon_rx_entry* entry, const conmon_ipc_rx_status_entry& in) {
    *entry = conmon_rx_entry{};
    entry->field_mask = CONMON_RX_FIELD_CHANNEL_TYPE | CONMON_RX_FIELD_DEVICE_NAME |
                        CONMON_RX_FIELD_PORT | CONMON_RX_FIELD_STATUS;
    entry->channel_type = in.channel_type;
    aud_strlcpy(entry->device_name, in.device_name, sizeof entry->device_name);
    entry->port = in.local_port;
    entry->status = in.rx_status;
    entry->connections_available = in.connections_available;
    entry->connections_active = in.connections_active;
    if (in.flags & CONMON_IPC_RX_ENTRY_HAS_IDS) {
        entry->device_id = in.device_id;
        entry->process_id = in.process_id;
        entry->field_mask |= CONMON_RX_FIELD_IDS;
    }
    if (in.flags & CONMON_IPC_RX_ENTRY_HAS_ADDRESSES) {
        entry->addresses = in.addresses;
        entry->field_mask |= CONMON_RX_FIELD_ADDRESSES;
        for (uint16_t i = 0; i < CONMON_MAX_NETWORKS; ++i) {
            aud_sockaddr_from_addr(&entry->socket_addresses[i], in.addresses.addresses[i].address,
                                   in.addresses.addresses[i].port);
        }
    }
}

}  // namespace

// Null for a status that is not in the table, so check the result before printing it.
const char* conmon_rx_status_to_string(uint16_t status) {
    for (const status_row& row : STATUS_NAMES) {
        if (row.status == status) return row.name;
    }
    return nullptr;
}

// The getters accept a null entry and then return zero (null for the name), which for the numbers
// cannot be told from a stored zero.
uint16_t conmon_rx_entry_get_channel_type(const conmon_rx_entry* entry) {
    return entry != nullptr ? entry->channel_type : 0;
}

// Points into the entry itself: the text changes with the entry and must not be used after the
// table is gone.
const char* conmon_rx_entry_get_device_name(const conmon_rx_entry* entry) {
    return entry != nullptr ? entry->device_name : nullptr;
}

uint16_t conmon_rx_entry_get_status(const conmon_rx_entry* entry) {
    return entry != nullptr ? entry->status : 0;
}

uint8_t conmon_rx_entry_get_connections_available(const conmon_rx_entry* entry) {
    return entry != nullptr ? entry->connections_available : 0;
}

uint8_t conmon_rx_entry_get_connections_active(const conmon_rx_entry* entry) {
    return entry != nullptr ? entry->connections_active : 0;
}

// The fixed number of slots, not the number in use; a walk over the table also meets free slots.
uint16_t conmon_rx_table_get_count(const conmon_rx_table* table) {
    return table != nullptr ? CONMON_RX_TABLE_SIZE : 0;
}

const conmon_rx_entry* conmon_rx_table_get_entry(const conmon_rx_table* table, uint16_t index) {
    return table != nullptr && index < CONMON_RX_TABLE_SIZE ? &table->entries[index] : nullptr;
}

// A full list replaces the client's full table and notes no changes; a subscription list updates
// matching entries and notes them in changes. That count is added to and not reset here, so the
// caller must start it at 0.
aud_error conmon_client_process_rx_status(conmon_client* client, const uint8_t* datagram,
                                          size_t size, conmon_rx_changes* changes) {
    conmon_ipc_rx_status_list list{};
    aud_error result = conmon_ipc_rx_status_list_read(datagram, size, &list);
    if (result != AUD_SUCCESS) return result;
    if (list.subscription_list == 0) {
        // A full rx status list: kept only by a client that asked for full lists.
        if (!client->full_list) return AUD_SUCCESS;
        *client->full_list_table = conmon_rx_table{};
        // The position in the list is also the slot. Entries beyond the table are dropped, and an
        // unreadable one ends the loop with the earlier slots kept and the rest zeroed.
        for (uint16_t i = 0; i < list.count && i < CONMON_RX_TABLE_SIZE; ++i) {
            conmon_ipc_rx_status_entry in{};
            if (conmon_ipc_rx_status_entry_read(datagram, size, i, &in) != AUD_SUCCESS) break;
            fill_full_entry(&client->full_list_table->entries[i], in);
        }
        return AUD_SUCCESS;
    }
    for (uint16_t i = 0; i < list.count; ++i) {
        conmon_ipc_rx_status_entry in{};
        if (conmon_ipc_rx_status_entry_read(datagram, size, i, &in) != AUD_SUCCESS) break;
        // Only subscriptions this client made are kept: the status of any other name (a push
        // that crossed an unsubscribe, or one nobody asked for) is ignored.
        conmon_rx_entry* entry =
            find_subscription(client->subscriptions, in.channel_type, in.device_name);
        if (entry == nullptr) continue;
        // Read before the next line sets the bit. It lets a first status be reported even when its
        // values equal those already in the entry.
        bool first_status = (entry->field_mask & CONMON_RX_FIELD_STATUS) == 0;
        entry->field_mask |= CONMON_RX_FIELD_STATUS;
        // update_entry has to stand on the left: with the operands swapped, a first status would
        // short-circuit the test and the entry would not be updated.
        if (update_entry(entry, in) || first_status) note_change(changes, entry);
    }
    return AUD_SUCCESS;
}

// Passes on what conmon_client_process_rx_status collected, in one call for the whole list; an
// empty collection makes no call.
void conmon_client_notify_rx_status(conmon_client* client, const conmon_rx_changes* changes) {
    if (changes->count == 0 || client->rx_status_callback == nullptr) return;
    client->rx_status_callback(client, changes->count, changes->entries);
}

/*
 * Builds and reads the two messages that carry network interfaces: the CONNECT response and the
 * NETWORKS event. The version chooses between two layouts, with 88-byte entries below 0x1200 and
 * 36-byte entries from there on, and the entry helpers convert between either form and
 * conmon_network_interface. Builders compute the full size, let conmon_ipc_message_start test and
 * clear the buffer, then fill in the fixed fields and the entries. Readers first run
 * conmon_ipc_check_kind, and their unchecked reads at fixed offsets depend on it having passed.
 */
#include "dante/conmon/conmon_ipc_networks.h"

#include <cstring>

#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_fields.h"
#include "dante/conmon/conmon_ipc_layout.h"

namespace layout = conmon_ipc_layout;

namespace {

// Builders and readers must share this threshold with the datagram checks: 0x11FF selects the old
// layout and 0x1200 the new one.
bool is_old(uint16_t version) {
    return version < CONMON_IPC_VERSION_SERVER_INFO;
}

size_t entry_size_of(uint16_t version) {
    return is_old(version) ? layout::INTERFACE_OLD_SIZE : layout::INTERFACE_SIZE;
}

// Copies the four bytes as they lie, with no byte-order conversion, so an address keeps the order
// the sender stored it in.
void copy_address(uint32_t* address, const uint8_t* from) {
    std::memcpy(address, from, sizeof *address);
}

// Clears the output first, because the old form has no flags, gateway or DNS server; those stay
// zero for an old entry. The first 64 bytes of an old entry are skipped. The caller must know that
// the entry's 88 or 36 bytes can be read.
void read_entry(const uint8_t* entry, bool old, conmon_network_interface* out) {
    *out = conmon_network_interface{};
    if (old) {
        out->interface_index = conmon_ipc_get_u32(entry + layout::INTERFACE_OLD_INDEX);
        std::memcpy(out->mac, entry + layout::INTERFACE_OLD_MAC, sizeof out->mac);
        out->link_state = conmon_ipc_get_u16(entry + layout::INTERFACE_OLD_LINK_STATE);
        out->link_figure = conmon_ipc_get_u32(entry + layout::INTERFACE_OLD_LINK_FIGURE);
        copy_address(&out->address, entry + layout::INTERFACE_OLD_ADDRESS);
        copy_address(&out->netmask, entry + layout::INTERFACE_OLD_NETMASK);
        return;
    }
    out->interface_index = conmon_ipc_get_u32(entry + layout::INTERFACE_INDEX);
    out->flags = conmon_ipc_get_u32(entry + layout::INTERFACE_FLAGS);
    out->link_state = conmon_ipc_get_u16(entry + layout::INTERFACE_LINK_STATE);
    std::memcpy(out->mac, entry + layout::INTERFACE_MAC, sizeof out->mac);
    out->link_figure = conmon_ipc_get_u32(entry + layout::INTERFACE_LINK_FIGURE);
    copy_address(&out->address, entry + layout::INTERFACE_ADDRESS);
    copy_address(&out->netmask, entry + layout::INTERFACE_NETMASK);
    copy_address(&out->gateway, entry + layout::INTERFACE_GATEWAY);
    copy_address(&out->dns_server, entry + layout::INTERFACE_DNS_SERVER);
}

// The counterpart of read_entry, and the two must use the same offsets. Writing the old form drops
// flags, gateway and DNS server, and leaves the first 64 bytes of the entry as they were, which is
// zero after conmon_ipc_message_start. The link state is narrowed to 16 bits in both forms.
void write_entry(uint8_t* entry, bool old, const conmon_network_interface& in) {
    if (old) {
        conmon_ipc_put_u32(entry + layout::INTERFACE_OLD_INDEX, in.interface_index);
        std::memcpy(entry + layout::INTERFACE_OLD_MAC, in.mac, sizeof in.mac);
        conmon_ipc_put_u16(entry + layout::INTERFACE_OLD_LINK_STATE,
                           static_cast<uint16_t>(in.link_state));
        conmon_ipc_put_u32(entry + layout::INTERFACE_OLD_LINK_FIGURE, in.link_figure);
        std::memcpy(entry + layout::INTERFACE_OLD_ADDRESS, &in.address, 4);
        std::memcpy(entry + layout::INTERFACE_OLD_NETMASK, &in.netmask, 4);
        return;
    }
    conmon_ipc_put_u32(entry + layout::INTERFACE_INDEX, in.interface_index);
    conmon_ipc_put_u32(entry + layout::INTERFACE_FLAGS, in.flags);
    conmon_ipc_put_u16(entry + layout::INTERFACE_LINK_STATE, static_cast<uint16_t>(in.link_state));
    std::memcpy(entry + layout::INTERFACE_MAC, in.mac, sizeof in.mac);
    conmon_ipc_put_u32(entry + layout::INTERFACE_LINK_FIGURE, in.link_figure);
    std::memcpy(entry + layout::INTERFACE_ADDRESS, &in.address, 4);
    std::memcpy(entry + layout::INTERFACE_NETMASK, &in.netmask, 4);
    std::memcpy(entry + layout::INTERFACE_GATEWAY, &in.gateway, 4);
    std::memcpy(entry + layout::INTERFACE_DNS_SERVER, &in.dns_server, 4);
}

// Reads the first two of `count` entries of `entry_size` bytes from `first`; entries
// smaller than the form's fields are left empty. The datagram checks have made sure that
// the entries read lie inside the datagram.
void read_entries(const uint8_t* datagram, bool old, size_t count, size_t entry_size, size_t first,
                  conmon_network_info* networks) {
    *networks = conmon_network_info{};
    // A larger count is cut to the size of the interfaces array, so surplus entries are dropped
    // without an error.
    networks->interface_count =
        static_cast<uint16_t>(count < CONMON_MAX_NETWORKS ? count : CONMON_MAX_NETWORKS);
    // The count set above stays, so a caller can see interfaces counted whose fields are all zero.
    if (entry_size < (old ? layout::INTERFACE_OLD_SIZE : layout::INTERFACE_SIZE)) return;
    for (size_t i = 0; i < networks->interface_count; ++i) {
        // Steps by the entry size given, not by the size of the known form. With first 324 and
        // entry size 40, the second entry is read at 364 and the last four bytes of each entry are
        // ignored.
        read_entry(datagram + first + i * entry_size, old, &networks->interfaces[i]);
    }
}

}  // namespace

// Two interfaces give 56 + 2 * 88 = 232 bytes in the old layout and 324 + 2 * 36 = 396 in the new
// one. *length is written only on success. A null buffer or too little capacity is caught by
// conmon_ipc_message_start, whose error is returned unchanged.
aud_error conmon_ipc_connect_response_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                            const conmon_ipc_connect_response* response,
                                            size_t* length) {
    // The interface count is bounded because the loop at the end uses it to index the fixed
    // interfaces array.
    if (response == nullptr || length == nullptr ||
        response->networks.interface_count > CONMON_MAX_NETWORKS) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    bool old = is_old(version);
    size_t count = response->networks.interface_count;
    size_t first = old ? layout::CONNECT_OLD_FIRST_INTERFACE : layout::CONNECT_MIN_SIZE;
    size_t size = first + count * entry_size_of(version);
    // Has to run before any field is written: it confirms that the whole size fits the buffer, and
    // it zeroes the bytes that are not set below, such as 10 and 11 in the old layout.
    aud_error result = conmon_ipc_message_start(
        buffer, capacity, version, CONMON_IPC_OPCODE_CONNECT, CONMON_IPC_STATUS_RESPONSE, size);
    if (result != AUD_SUCCESS) return result;
    if (old) {
        conmon_ipc_put_name(buffer + layout::CONNECT_OLD_DEVICE_NAME, CONMON_IPC_NAME_SIZE,
                            response->device_name);
        std::memcpy(buffer + layout::CONNECT_OLD_DEVICE_ID, response->device_id.data, 8);
        conmon_ipc_put_u16(buffer + layout::CONNECT_OLD_PROCESS_ID, response->process_id);
        conmon_ipc_put_u16(buffer + layout::CONNECT_OLD_INTERFACE_COUNT,
                           static_cast<uint16_t>(count));
    } else {
        conmon_ipc_put_u16(buffer + layout::CONNECT_SERVER_FLAGS, response->server_flags);
        conmon_ipc_put_name(buffer + layout::CONNECT_DEVICE_NAME, CONMON_IPC_NAME_SIZE,
                            response->device_name);
        conmon_ipc_put_name(buffer + layout::CONNECT_DNS_DOMAIN_NAME,
                            CONMON_IPC_DNS_DOMAIN_NAME_SIZE, response->dns_domain_name);
        std::memcpy(buffer + layout::CONNECT_DEVICE_ID, response->device_id.data, 8);
        conmon_ipc_put_u16(buffer + layout::CONNECT_PROCESS_ID, response->process_id);
        conmon_ipc_put_u16(buffer + layout::CONNECT_INTERFACE_COUNT, static_cast<uint16_t>(count));
        // Entry size and offset travel in the message, and the reader uses these two values to
        // find the entries.
        conmon_ipc_put_u16(buffer + layout::CONNECT_INTERFACE_SIZE, layout::INTERFACE_SIZE);
        conmon_ipc_put_u16(buffer + layout::CONNECT_FIRST_INTERFACE, static_cast<uint16_t>(first));
        // The two values have their place in the layout from 0x1200 on, so the size does not
        // change; for versions 0x1200 to 0x13FF they are sent as zero.
        if (version >= CONMON_IPC_VERSION_FIXED_CONNECT) {
            conmon_ipc_put_u32(buffer + layout::CONNECT_VALUE_1, response->values[0]);
            conmon_ipc_put_u32(buffer + layout::CONNECT_VALUE_2, response->values[1]);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        write_entry(buffer + first + i * entry_size_of(version), old,
                    response->networks.interfaces[i]);
    }
    *length = size;
    return AUD_SUCCESS;
}

// Everything is gathered in a local result and copied out at the end, so *response keeps its old
// content on failure.
aud_error conmon_ipc_connect_response_read(const uint8_t* datagram, size_t size,
                                           conmon_ipc_connect_response* response) {
    if (response == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Passing this check also guarantees the 56 or 324 bytes of fixed fields that are read below,
    // and that the entries taken lie inside the datagram.
    if (conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_CONNECT,
                              CONMON_IPC_STATUS_RESPONSE) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    uint16_t version = conmon_ipc_get_version(datagram);
    conmon_ipc_connect_response result{};
    if (is_old(version)) {
        // The whole 32-byte field is known to be present, so its full size is given as available.
        // The datagram check does not look for a terminator here; conmon_ipc_get_name cuts the
        // text to at most 31 characters and ends it itself.
        conmon_ipc_get_name(datagram + layout::CONNECT_OLD_DEVICE_NAME, CONMON_IPC_NAME_SIZE,
                            CONMON_IPC_NAME_SIZE, result.device_name, sizeof result.device_name);
        std::memcpy(result.device_id.data, datagram + layout::CONNECT_OLD_DEVICE_ID, 8);
        result.process_id = conmon_ipc_get_u16(datagram + layout::CONNECT_OLD_PROCESS_ID);
        // Old messages do not state an entry size or offset, so the fixed ones are used, the same
        // that the check computed the size with.
        read_entries(
            datagram, true, conmon_ipc_get_u16(datagram + layout::CONNECT_OLD_INTERFACE_COUNT),
            layout::INTERFACE_OLD_SIZE, layout::CONNECT_OLD_FIRST_INTERFACE, &result.networks);
    } else {
        result.server_flags = conmon_ipc_get_u16(datagram + layout::CONNECT_SERVER_FLAGS);
        conmon_ipc_get_name(datagram + layout::CONNECT_DEVICE_NAME, CONMON_IPC_NAME_SIZE,
                            CONMON_IPC_NAME_SIZE, result.device_name, sizeof result.device_name);
        conmon_ipc_get_name(datagram + layout::CONNECT_DNS_DOMAIN_NAME,
                            CONMON_IPC_DNS_DOMAIN_NAME_SIZE, CONMON_IPC_DNS_DOMAIN_NAME_SIZE,
                            result.dns_domain_name, sizeof result.dns_domain_name);
        std::memcpy(result.device_id.data, datagram + layout::CONNECT_DEVICE_ID, 8);
        result.process_id = conmon_ipc_get_u16(datagram + layout::CONNECT_PROCESS_ID);
        // Below 0x1400 the values stay zero from the initialisation of result, whatever the bytes
        // in the datagram hold.
        if (version >= CONMON_IPC_VERSION_FIXED_CONNECT) {
            result.values[0] = conmon_ipc_get_u32(datagram + layout::CONNECT_VALUE_1);
            result.values[1] = conmon_ipc_get_u32(datagram + layout::CONNECT_VALUE_2);
        }
        read_entries(
            datagram, false, conmon_ipc_get_u16(datagram + layout::CONNECT_INTERFACE_COUNT),
            conmon_ipc_get_u16(datagram + layout::CONNECT_INTERFACE_SIZE),
            conmon_ipc_get_u16(datagram + layout::CONNECT_FIRST_INTERFACE), &result.networks);
    }
    *response = result;
    return AUD_SUCCESS;
}

// The count is not held to CONMON_MAX_NETWORKS as in the CONNECT response; the limits are the
// buffer and the 16-bit length. In the new layout 1819 entries take 65500 bytes, and one more
// gives 65536 and AUD_ERR_NOMEMORY. A reader still keeps no more than CONMON_MAX_NETWORKS of them.
aud_error conmon_ipc_networks_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                    const conmon_network_interface* interfaces, uint16_t count,
                                    size_t* length) {
    // Null interfaces are allowed with count 0, which builds an event of 12 bytes in the old
    // layout or 16 in the new one.
    if (length == nullptr || (interfaces == nullptr && count != 0)) return AUD_ERR_INVALIDPARAMETER;
    bool old = is_old(version);
    size_t first = old ? layout::NETWORKS_OLD_FIRST_INTERFACE : layout::NETWORKS_MIN_SIZE;
    size_t size = first + size_t{count} * entry_size_of(version);
    aud_error result = conmon_ipc_message_start(
        buffer, capacity, version, CONMON_IPC_OPCODE_NETWORKS, CONMON_IPC_STATUS_EVENT, size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_u16(buffer + layout::NETWORKS_INTERFACE_COUNT, count);
    // In the old layout the entries start at 12, where the new one keeps the entry size, so these
    // words must not be written there.
    if (!old) {
        conmon_ipc_put_u16(buffer + layout::NETWORKS_INTERFACE_SIZE, layout::INTERFACE_SIZE);
        conmon_ipc_put_u16(buffer + layout::NETWORKS_FIRST_INTERFACE, static_cast<uint16_t>(first));
    }
    for (size_t i = 0; i < count; ++i) {
        write_entry(buffer + first + i * entry_size_of(version), old, interfaces[i]);
    }
    *length = size;
    return AUD_SUCCESS;
}

// *networks is untouched when the check fails; once it passes, read_entries resets it before
// filling it, so nothing from an earlier event remains.
aud_error conmon_ipc_networks_read(const uint8_t* datagram, size_t size,
                                   conmon_network_info* networks) {
    if (networks == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_NETWORKS,
                              CONMON_IPC_STATUS_EVENT) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    // The count sits at offset 10 in both layouts, so it can be read before the version is looked
    // at.
    size_t count = conmon_ipc_get_u16(datagram + layout::NETWORKS_INTERFACE_COUNT);
    if (is_old(conmon_ipc_get_version(datagram))) {
        read_entries(datagram, true, count, layout::INTERFACE_OLD_SIZE,
                     layout::NETWORKS_OLD_FIRST_INTERFACE, networks);
    } else {
        read_entries(datagram, false, count,
                     conmon_ipc_get_u16(datagram + layout::NETWORKS_INTERFACE_SIZE),
                     conmon_ipc_get_u16(datagram + layout::NETWORKS_FIRST_INTERFACE), networks);
    }
    return AUD_SUCCESS;
}

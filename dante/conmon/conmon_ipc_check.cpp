/*
 * Decides whether a received datagram has the shape that its version, opcode and status kind call
 * for, before a reader touches its body. The head is tested first, then the opcode selects a body
 * check, and the first failure ends the run with the status kind that names it. Body checks test
 * the size before they read a field, because the field access itself has no bounds check. The
 * public functions turn the outcome into an aud_error, and two of them also compare the opcode and
 * kind with what the caller expects.
 */
#include "dante/conmon/conmon_ipc_check.h"

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_fields.h"
#include "dante/conmon/conmon_ipc_layout.h"
#include "dante/conmon/conmon_message.h"

namespace layout = conmon_ipc_layout;

namespace {

// The datagram passed every check (no refusal has kind 0).
constexpr conmon_ipc_status PASS = CONMON_IPC_STATUS_REQUEST;

// The largest channel type and direction a request may name.
constexpr uint16_t CHANNEL_TYPE_MAX = CONMON_CHANNEL_TYPE_MONITORING;
constexpr uint16_t DIRECTION_MAX = 1;

// A view of the caller's bytes, which it does not own, with the version and the masked status kind
// read out once. u16 does not compare the offset with size, so a check must do that before calling
// it.
struct datagram {
    const uint8_t* bytes;
    size_t size;
    uint16_t version;
    uint16_t kind;

    uint16_t u16(size_t offset) const { return conmon_ipc_get_u16(bytes + offset); }
};

// Type 0 is refused here, for requests that must name a channel. check_register compares with the
// maximum alone, so there 0 passes.
bool valid_channel(uint16_t type) {
    return type >= 1 && type <= CHANNEL_TYPE_MAX;
}

// A name field at the offset that ends within its 32 bytes and the datagram.
bool valid_name(const datagram& d, size_t offset) {
    // Testing the offset first keeps d.size - offset from wrapping round to a huge value.
    return offset < d.size &&
           conmon_ipc_name_length(d.bytes + offset, d.size - offset, CONMON_IPC_NAME_SIZE) >= 0;
}

// An embedded ConMon message at the offset: at least a head long and wholly inside.
bool valid_embedded(const datagram& d, size_t offset) {
    // An offset equal to the size is let through with 0 bytes remaining; a larger one would make
    // the subtraction wrap.
    return offset <= d.size &&
           conmon_message_check(d.bytes + offset, d.size - offset) == AUD_SUCCESS;
}

// Interface entries that a reader takes (at most two) lie inside the datagram.
bool entries_inside(const datagram& d, size_t count, size_t entry_size, size_t first,
                    size_t needed) {
    // read_entries does not read entries smaller than the form it expects, so there is nothing to
    // bound.
    if (entry_size < needed) return true;  // entries this small are left empty
    // The 2 must not be lower than CONMON_MAX_NETWORKS, the number of entries read_entries takes,
    // or entries would be read that were not checked here.
    size_t kept = count < 2 ? count : 2;
    // The last entry needs just the bytes a reader uses, not its full stride. With count 3, entry
    // size 40, first 324 and needed 36, two are kept and 324 + 40 + 36 = 400 bytes must be
    // present.
    return kept == 0 || first + (kept - 1) * entry_size + needed <= d.size;
}

conmon_ipc_status check_connect(const datagram& d) {
    switch (d.kind) {
        case CONMON_IPC_STATUS_REQUEST: {
            // The name may be shorter than its 32-byte field: a 17-byte datagram holding six
            // characters and a zero passes. Without a terminator, 41 bytes or fewer give invalid
            // size, and 42 or more give invalid data.
            long length =
                d.size > layout::CONNECT_NAME
                    ? conmon_ipc_name_length(d.bytes + layout::CONNECT_NAME,
                                             d.size - layout::CONNECT_NAME, CONMON_IPC_NAME_SIZE)
                    : -1;
            if (length >= 0) return PASS;
            // A name cut short by the end of the datagram is a size fault.
            return d.size < layout::CONNECT_NAME + CONMON_IPC_NAME_SIZE
                       ? CONMON_IPC_STATUS_INVALID_SIZE
                       : CONMON_IPC_STATUS_INVALID_DATA;
        }
        case CONMON_IPC_STATUS_RESPONSE: {
            if (d.version < CONMON_IPC_VERSION_SERVER_INFO) {
                if (d.size < layout::CONNECT_OLD_FIRST_INTERFACE) {
                    return CONMON_IPC_STATUS_INVALID_SIZE;
                }
                size_t count = d.u16(layout::CONNECT_OLD_INTERFACE_COUNT);
                // The size must match exactly: two old entries make 56 + 2 * 88 = 232 bytes.
                return d.size == layout::CONNECT_OLD_FIRST_INTERFACE +
                                     layout::INTERFACE_OLD_SIZE * count
                           ? PASS
                           : CONMON_IPC_STATUS_INVALID_DATA;
            }
            if (d.size < layout::CONNECT_MIN_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
            size_t count = d.u16(layout::CONNECT_INTERFACE_COUNT);
            size_t entry_size = d.u16(layout::CONNECT_INTERFACE_SIZE);
            size_t first = d.u16(layout::CONNECT_FIRST_INTERFACE);
            // Offset and entry size come from the datagram itself, so entries longer than 36 bytes
            // are accepted as long as the total adds up. The usual form with two entries gives 324
            // + 2 * 36 = 396.
            if (d.size != first + count * entry_size ||
                !entries_inside(d, count, entry_size, first, layout::INTERFACE_SIZE)) {
                return CONMON_IPC_STATUS_INVALID_DATA;
            }
            return PASS;
        }
        default:
            return CONMON_IPC_STATUS_INVALID_STATUS;
    }
}

// Serves both REGISTER and UNREGISTER. A response passes whatever its body holds; a request needs
// 14 bytes below version 0x1100 and 16 from there on, where the port word was added.
conmon_ipc_status check_register(const datagram& d) {
    if (d.kind == CONMON_IPC_STATUS_RESPONSE) return PASS;
    if (d.kind != CONMON_IPC_STATUS_REQUEST) return CONMON_IPC_STATUS_INVALID_STATUS;
    size_t min =
        d.version < CONMON_IPC_VERSION_PORTS ? layout::REGISTER_SIZE_OLD : layout::REGISTER_SIZE;
    if (d.size < min) return CONMON_IPC_STATUS_INVALID_SIZE;
    if (d.u16(layout::REGISTER_CHANNEL_TYPE) > CHANNEL_TYPE_MAX ||
        d.u16(layout::REGISTER_DIRECTION) > DIRECTION_MAX) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return PASS;
}

// The minimum length of an rx status list with the count it holds; 0 when the datagram
// is too short to hold the count.
size_t rx_list_min_size(const datagram& d) {
    // The result cannot be 0 for a list that holds its count, since the fixed part alone is 12 or
    // 16 bytes. With two entries the minimum is 12 + 2 * 48 = 108 in the old form and 16 + 2 * 72
    // = 160 in the new one.
    bool old = d.version < CONMON_IPC_VERSION_PORTS;
    size_t fixed = old ? layout::RX_LIST_OLD_FIRST_ENTRY : layout::RX_LIST_FIRST_ENTRY;
    if (d.size < fixed) return 0;
    size_t entry = old ? layout::RX_ENTRY_OLD_SIZE : layout::RX_ENTRY_SIZE;
    return fixed + entry * d.u16(layout::RX_LIST_COUNT);
}

conmon_ipc_status check_subscribe(const datagram& d, uint16_t opcode) {
    if (d.kind == CONMON_IPC_STATUS_RESPONSE) {
        // An UNSUBSCRIBE response, or a SUBSCRIBE response that is only a head, has no list to
        // check.
        if (opcode != CONMON_IPC_OPCODE_SUBSCRIBE || d.size <= CONMON_IPC_HEAD_SIZE) return PASS;
        size_t min = rx_list_min_size(d);
        return min != 0 && d.size >= min ? PASS : CONMON_IPC_STATUS_INVALID_SIZE;
    }
    if (d.kind != CONMON_IPC_STATUS_REQUEST) return CONMON_IPC_STATUS_INVALID_STATUS;
    bool old = d.version < CONMON_IPC_VERSION_PORTS;
    // The REGISTER sizes double as the minimum here. They cover the channel type and at least the
    // first two bytes of the name field, which starts at 12 in the old form and at 14 in the new
    // one.
    if (d.size < (old ? layout::REGISTER_SIZE_OLD : layout::REGISTER_SIZE)) {
        return CONMON_IPC_STATUS_INVALID_SIZE;
    }
    if (!valid_channel(d.u16(layout::SUBSCRIBE_CHANNEL_TYPE)) ||
        !valid_name(d, old ? layout::SUBSCRIBE_NAME_OLD : layout::SUBSCRIBE_NAME)) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return PASS;
}

// The form word selects the layout: 0 is the long form with a timeout and target name and its
// message at 52, while 1 up to the largest channel type is the short form with its message at 12.
// A long form of 36 to 75 bytes passes the first size test and is then refused as invalid data,
// not as invalid size.
conmon_ipc_status check_control(const datagram& d) {
    if (d.kind == CONMON_IPC_STATUS_RESPONSE) return PASS;
    if (d.kind != CONMON_IPC_STATUS_REQUEST) return CONMON_IPC_STATUS_INVALID_STATUS;
    if (d.size < layout::CONTROL_MIN_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    uint16_t form = d.u16(layout::CONTROL_FORM);
    if (form == 0) {
        if (d.size < layout::CONTROL_LONG_MIN_SIZE || !valid_name(d, layout::CONTROL_TARGET_NAME) ||
            !valid_embedded(d, layout::CONTROL_LONG_MESSAGE)) {
            return CONMON_IPC_STATUS_INVALID_DATA;
        }
        return PASS;
    }
    if (form > CHANNEL_TYPE_MAX || !valid_embedded(d, layout::CONTROL_SHORT_MESSAGE)) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return PASS;
}

conmon_ipc_status check_channel_message(const datagram& d) {
    if (d.kind == CONMON_IPC_STATUS_RESPONSE) return PASS;
    if (d.kind != CONMON_IPC_STATUS_REQUEST) return CONMON_IPC_STATUS_INVALID_STATUS;
    if (d.size < layout::CHANNEL_MESSAGE_MIN_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    if (!valid_channel(d.u16(layout::CHANNEL_MESSAGE_CHANNEL_TYPE)) ||
        !valid_embedded(d, layout::CHANNEL_MESSAGE_MESSAGE)) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return PASS;
}

// The kind was already tested by check_event. From version 0x1200 the size is computed with the
// fixed 36-byte entry, so one interface means 16 + 36 = 52 bytes; entries_inside then tests the
// offset and entry size the datagram states, because the reader follows those.
conmon_ipc_status check_networks(const datagram& d) {
    if (d.version < CONMON_IPC_VERSION_SERVER_INFO) {
        if (d.size < layout::NETWORKS_OLD_FIRST_INTERFACE) return CONMON_IPC_STATUS_INVALID_SIZE;
        size_t count = d.u16(layout::NETWORKS_INTERFACE_COUNT);
        return d.size == layout::NETWORKS_OLD_FIRST_INTERFACE + layout::INTERFACE_OLD_SIZE * count
                   ? PASS
                   : CONMON_IPC_STATUS_INVALID_DATA;
    }
    if (d.size < layout::NETWORKS_MIN_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    size_t count = d.u16(layout::NETWORKS_INTERFACE_COUNT);
    if (d.size != layout::NETWORKS_MIN_SIZE + layout::INTERFACE_SIZE * count ||
        !entries_inside(d, count, d.u16(layout::NETWORKS_INTERFACE_SIZE),
                        d.u16(layout::NETWORKS_FIRST_INTERFACE), layout::INTERFACE_SIZE)) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return PASS;
}

conmon_ipc_status check_rx_message(const datagram& d, size_t message_offset) {
    // Too few bytes for a ConMon head is a size fault; a message that has room for its head but
    // fails conmon_message_check is a data fault.
    if (d.size < message_offset + CONMON_MESSAGE_HEAD_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    return valid_embedded(d, message_offset) ? PASS : CONMON_IPC_STATUS_INVALID_DATA;
}

conmon_ipc_status check_counts(const datagram& d) {
    if (d.size < layout::COUNTS_MIN_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    size_t a = d.u16(layout::COUNTS_A);
    size_t b = d.u16(layout::COUNTS_B);
    // The first count weighs double: with a = 1 and b = 2 the size must be 20 + 8 * 4 = 52.
    return d.size == layout::COUNTS_MIN_SIZE + 8 * (2 * a + b) ? PASS
                                                               : CONMON_IPC_STATUS_INVALID_DATA;
}

conmon_ipc_status check_rx_status(const datagram& d) {
    size_t min = rx_list_min_size(d);
    if (min == 0) return CONMON_IPC_STATUS_INVALID_SIZE;
    // Bytes after the last entry are accepted. Missing entries are reported as invalid data here,
    // whereas a SUBSCRIBE response with the same shortage gets invalid size.
    return d.size >= min ? PASS : CONMON_IPC_STATUS_INVALID_DATA;
}

conmon_ipc_status check_event(const datagram& d, uint16_t opcode) {
    if (d.kind != CONMON_IPC_STATUS_EVENT) return CONMON_IPC_STATUS_INVALID_STATUS;
    switch (opcode) {
        case CONMON_IPC_OPCODE_NETWORKS:
            return check_networks(d);
        case CONMON_IPC_OPCODE_RX_MESSAGE:
            return check_rx_message(d, layout::RX_MESSAGE);
        case CONMON_IPC_OPCODE_RX_MESSAGE_NAMED:
            return check_rx_message(d, layout::RX_NAMED_MESSAGE);
        case CONMON_IPC_OPCODE_520:
            return check_counts(d);
        // Stands for RX_STATUS, the one remaining opcode that check passes on. Another event
        // opcode sent here would need its own case, or it would be checked as an rx status list.
        default:
            return check_rx_status(d);
    }
}

// Tests the length alone, whatever the kind, and does not look for a terminator, so code that
// reads these name fields must bound its own scan.
conmon_ipc_status check_min_size(const datagram& d, size_t min) {
    return d.size >= min ? PASS : CONMON_IPC_STATUS_INVALID_SIZE;
}

conmon_ipc_status check(const uint8_t* bytes, size_t size) {
    // Must precede the next line, which reads the version and status from the head.
    if (bytes == nullptr || size < CONMON_IPC_HEAD_SIZE) return CONMON_IPC_STATUS_INVALID_SIZE;
    datagram d{bytes, size, conmon_ipc_get_version(bytes), conmon_ipc_get_status_kind(bytes)};
    if (d.version < CONMON_IPC_VERSION_MIN || d.version > CONMON_IPC_VERSION_MAX) {
        return CONMON_IPC_STATUS_INVALID_VERSION;
    }
    // The head must state exactly the number of bytes received, so both cut and padded datagrams
    // are refused.
    if (conmon_ipc_get_length(bytes) != size) return CONMON_IPC_STATUS_INVALID_SIZE;
    // Error responses carry no body to check.
    if (d.kind >= CONMON_IPC_STATUS_INVALID_VERSION) return PASS;
    // Only kinds 0 to 2 get this far; an error response has passed already, even with an opcode
    // not listed below.
    uint16_t opcode = conmon_ipc_get_opcode(bytes);
    switch (opcode) {
        case CONMON_IPC_OPCODE_KEEPALIVE:
        case CONMON_IPC_OPCODE_DISCONNECT:
        case CONMON_IPC_OPCODE_320:
        case CONMON_IPC_OPCODE_321:
        case CONMON_IPC_OPCODE_CLEAR_REMOTE:
            return PASS;
        case CONMON_IPC_OPCODE_CONNECT:
            return check_connect(d);
        case CONMON_IPC_OPCODE_DEVICE_NAME:
        case CONMON_IPC_OPCODE_DEVICE_NAME_CHANGED:
            return check_min_size(d, layout::DEVICE_NAME_MIN_SIZE);
        case CONMON_IPC_OPCODE_210:
            return check_min_size(d, layout::OPCODE_210_MIN_SIZE);
        case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME:
            return check_min_size(d, layout::DNS_DOMAIN_NAME_MIN_SIZE);
        case CONMON_IPC_OPCODE_REGISTER:
        case CONMON_IPC_OPCODE_UNREGISTER:
            return check_register(d);
        case CONMON_IPC_OPCODE_SUBSCRIBE:
        case CONMON_IPC_OPCODE_UNSUBSCRIBE:
            return check_subscribe(d, opcode);
        case CONMON_IPC_OPCODE_CONTROL:
            return check_control(d);
        case CONMON_IPC_OPCODE_401:
            return check_channel_message(d);
        case CONMON_IPC_OPCODE_NETWORKS:
        case CONMON_IPC_OPCODE_RX_MESSAGE:
        case CONMON_IPC_OPCODE_RX_MESSAGE_NAMED:
        case CONMON_IPC_OPCODE_520:
        case CONMON_IPC_OPCODE_RX_STATUS:
            return check_event(d, opcode);
        default:
            return CONMON_IPC_STATUS_NOT_SUPPORTED;
    }
}

}  // namespace

// Stores the outcome in *refusal on success too, where it is 0.
aud_error conmon_ipc_check(const uint8_t* datagram, size_t size, uint16_t* refusal) {
    uint16_t result = check(datagram, size);
    if (refusal != nullptr) *refusal = result;
    return result == PASS ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
}

aud_error conmon_ipc_check_kind(const uint8_t* datagram, size_t size, uint16_t opcode,
                                uint16_t kind) {
    return conmon_ipc_check_either_kind(datagram, size, opcode, opcode, kind, nullptr);
}

aud_error conmon_ipc_check_either_kind(const uint8_t* datagram, size_t size, uint16_t first_opcode,
                                       uint16_t second_opcode, uint16_t kind, bool* is_first) {
    // The order matters: the kind is read from the head only once the check has shown that the
    // datagram is not null and holds a whole head.
    if (conmon_ipc_check(datagram, size, nullptr) != AUD_SUCCESS ||
        conmon_ipc_get_status_kind(datagram) != kind) {
        return AUD_ERR_INVALIDDATA;
    }
    uint16_t opcode = conmon_ipc_get_opcode(datagram);
    if (opcode != first_opcode && opcode != second_opcode) return AUD_ERR_INVALIDDATA;
    // Set on success alone; after a failure the caller's value is unchanged.
    if (is_first != nullptr) *is_first = opcode == first_opcode;
    return AUD_SUCCESS;
}

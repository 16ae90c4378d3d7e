// One channel's sockets: opening, addresses, multicast memberships and closing.
#include <string>

#include "dante/conmon/conmon_channels.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"

namespace {

// Opens the UDP sockets of a channel, keeps its unicast address list and multicast memberships in
// step with the network information, and closes the sockets again. A channel is set up as unicast
// or multicast, which fixes the order of the steps: unicast binds first and then builds its
// addresses from the port it got, while multicast stores port and group first because opening the
// sockets ends with joining the group. Later network changes come in through
// conmon_channel_update_sockets, which leaves the sockets open. Arriving datagrams go from
// read_callback through the set's shared buffer to conmon_channel_handle_datagram.
constexpr const char* SOCKETS_STEP = "conmon_channel_initialise_sockets";
constexpr const char* MEMBERSHIP_STEP = "conmon_channel_update_memberships";
// Indexed like the channel's sockets array, so the order here must match the slots that
// open_socket is given.
constexpr const char* SOCKET_NAMES[2] = {"normal", "alternate"};

aud_log* log_of(const conmon_channel* channel) {
    return aud_env_get_log(channel->set->env);
}

// Falls back to an empty string for a type without a name, because the result goes straight into
// %s.
const char* type_name(const conmon_channel* channel) {
    const char* name = conmon_channel_type_to_string(channel->type);
    return name != nullptr ? name : "";
}

const char* error_text(aud_error result, aud_errbuf text) {
    return aud_error_to_string(result, text);
}

const conmon_network_info& networks_of(const conmon_channel* channel) {
    return *channel->set->networks;
}

// Runs from the event loop and takes one datagram per call. The context is the raw channel pointer
// given at registration, so the channel must stay alive until conmon_channel_terminate_sockets has
// replaced the callback.
void read_callback(int cause, aud_socket socket, unsigned, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    auto* channel = static_cast<conmon_channel*>(context);
    aud_log* log = log_of(channel);
    aud_log_printf(log, AUD_LOG_DEBUG, "\n");
    aud_log_printf(log, AUD_LOG_DEBUG, "-------------------------------------------------------\n");
    aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): starting\n", "conmon_channel_handle_message",
                   type_name(channel));
    conmon_channels* set = channel->set;
    aud_recv_info info{};
    // These flags ask for the details that conmon_channel_validate_destination_info later insists
    // on; a datagram that lacks one of them is dropped there.
    info.flags = AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE;
    // The size goes in as the room in the buffer and comes back as the length of the datagram. The
    // buffer belongs to the set and is shared by its channels, so one datagram must be finished
    // before the next is received.
    size_t size = sizeof set->buffer;
    aud_error result = aud_socket_recvmsg(socket, set->buffer, &size, &info);
    // A failed receive is only logged. The socket stays open and registered, so the next event
    // tries again.
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s) error recving message: %s\n",
                       "conmon_channel_handle_message", type_name(channel),
                       error_text(result, text));
        return;
    }
    conmon_channel_handle_datagram(channel, set->buffer, size, &info);
}

// Opens one socket of the channel (normal: index 0, alternate: index 1) bound to the port.
aud_error open_socket(conmon_channel* channel, unsigned index, uint16_t port) {
    aud_log* log = log_of(channel);
    const char* name = type_name(channel);
    const char* which = SOCKET_NAMES[index];
    // A reference into the channel, so that a socket opened here is already in its slot when a
    // later step fails. The error returns below do not close it; conmon_channel_initialise_sockets
    // does that through conmon_channel_terminate_sockets.
    aud_socket& socket = channel->sockets[index];
    aud_errbuf text;
    aud_error result = aud_socket_open_udp(&socket, AUD_AF_INET);
    if (result != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error initialising socket: %s\n",
                       SOCKETS_STEP, name, which, error_text(result, text));
        return result;
    }
    bool multicast = channel->kind == CONMON_CHANNEL_MULTICAST;
    if (multicast) {
        aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s/%s): socket is %d, setting socket re-use\n",
                       SOCKETS_STEP, name, which, socket);
        // Re-use has to be set before the bind to have an effect on it. It lets several sockets on
        // one host share the multicast port. A failure here is logged but does not stop the
        // opening; the bind below decides whether the port can be had.
        result = aud_socket_set_reuse_address(socket, 1);
        if (result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error enabling address re-use: %s\n",
                           SOCKETS_STEP, name, which, error_text(result, text));
        }
        result = aud_socket_set_reuse_port(socket, 1);
        // Not every platform has port re-use, so a missing option is only a notice and not an
        // error.
        if (result == AUD_ERR_NOTSUPPORTED) {
            aud_log_printf(log, AUD_LOG_NOTICE,
                           "%s(%s/%s): Can't enable port re-use, continuing anyway: %s\n",
                           SOCKETS_STEP, name, which, error_text(result, text));
        } else if (result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error enabling port re-use: %s\n",
                           SOCKETS_STEP, name, which, error_text(result, text));
        }
    }
    // Binds to all local addresses. Port 0 lets the system pick a free port, which
    // conmon_channel_get_port reads back afterwards.
    aud_sockaddr any{};
    aud_sockaddr_any(&any, AUD_AF_INET, port);
    aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s/%s): binding to address 0x%08x:%u\n", SOCKETS_STEP,
                   name, which, 0u, port);
    result = aud_socket_bind(socket, &any);
    if (result != AUD_SUCCESS) {
        char address[48];
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error binding to %s: %s\n", SOCKETS_STEP,
                       name, which, aud_sockaddr_to_text(&any, address, sizeof address),
                       error_text(result, text));
        return result;
    }
    // Makes the system report the destination address and the arrival interface of a datagram.
    // Receiving depends on both to tell multicast from unicast and to find the network, so a
    // failure ends the opening.
    result = aud_socket_set_pktinfo(socket, 1);
    if (result != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error enabling recv destination: %s\n",
                       SOCKETS_STEP, name, which, error_text(result, text));
        return result;
    }
    if (multicast) {
        const char* action = channel->set->loopback ? "enabling" : "disabling";
        aud_log_printf(log, AUD_LOG_NOTICE, "%s(%s/%s): %s multicast loopback\n", SOCKETS_STEP,
                       name, which, action);
        // Controls whether multicast sent from this host is also delivered to this host. A failure
        // is only a warning, and the result is overwritten by the steps that follow.
        result = aud_socket_set_multicast_loopback(socket, channel->set->loopback ? 1 : 0);
        if (result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_WARNING, "%s(%s/%s): Error %s multicast loopback: %s\n",
                           SOCKETS_STEP, name, which, action, error_text(result, text));
        }
    }
    // Without an event loop nothing calls read_callback, and the sockets have to be read through
    // conmon_channels_process_sockets instead.
    aud_event_loop* loop = aud_env_get_event_loop(channel->set->env);
    if (loop != nullptr) {
        result =
            aud_event_loop_set_socket_callback(loop, socket, AUD_SOCKET_SET_READ, read_callback,
                                               channel, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        if (result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error adding socket to event loop: %s\n",
                           SOCKETS_STEP, name, which, error_text(result, text));
            return result;
        }
    }
    // conmon_channel_process_socket reads until nothing is waiting, so a blocking socket could
    // hold up its caller. This result is what the function returns, so a failure here fails the
    // opening too.
    result = aud_socket_set_blocking(socket, 0);
    if (result != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%s): Error making socket non-blocking: %s\n",
                       SOCKETS_STEP, name, which, error_text(result, text));
    }
    return result;
}

// The unicast address list: each network's IPv4 address with the channel's port.
void build_addresses(conmon_channel* channel) {
    channel->addresses = conmon_address_list{};
    // Port 0 leaves the list empty. That is the case for a channel set up by
    // conmon_channel_initialise_remote_multicast, which stores its port as the alternate one.
    if (channel->port == 0) return;
    const conmon_network_info& networks = networks_of(channel);
    // The network list may name more interfaces than the address array has room for; those past
    // CONMON_MAX_NETWORKS are left out.
    uint16_t count = networks.interface_count < CONMON_MAX_NETWORKS ? networks.interface_count
                                                                    : CONMON_MAX_NETWORKS;
    channel->addresses.count = count;
    for (uint16_t i = 0; i < count; ++i) {
        channel->addresses.addresses[i] = {networks.interfaces[i].address, channel->port};
        // Bit i stands for network i: with a count of 2 the mask becomes 1 and then 1 | 2 = 3.
        channel->addresses.valid_mask |= static_cast<uint16_t>(1u << i);
    }
    std::string text = "[";
    for (uint16_t i = 0; i < count; ++i) {
        char address[16];
        if (i != 0) text += ",";
        text += aud_inet_ntoa(channel->addresses.addresses[i].address, address, sizeof address);
        text += ":" + std::to_string(channel->addresses.addresses[i].port);
    }
    text += "]";
    aud_log_printf(log_of(channel), AUD_LOG_DEBUG, "%s(%s): unicast channel addresses are %s\n",
                   "conmon_channel_initialise_addresses", type_name(channel), text.c_str());
}

// Joins the channel's group on every network whose link is up, leaving it where the link
// went down or the interface's address changed.
void update_memberships(conmon_channel* channel) {
    if (channel->kind != CONMON_CHANNEL_MULTICAST) return;
    aud_log* log = log_of(channel);
    const conmon_network_info& networks = networks_of(channel);
    aud_errbuf text;
    // Goes over all slots and not just the listed networks, so that a membership is also dropped
    // when its network has gone from the list.
    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        // Guards the reads of networks.interfaces below; an unlisted network counts as down with
        // address 0.
        bool listed = i < networks.interface_count;
        bool up = listed && networks.interfaces[i].link_state != 0;
        uint32_t address = listed ? networks.interfaces[i].address : 0;
        if (listed) {
            aud_log_printf(log, AUD_LOG_INFO, "%s(%s/%d): link=%s iface=0x%08x join=0x%08x \n",
                           MEMBERSHIP_STEP, type_name(channel), i, up ? "up" : "down", address,
                           channel->joined[i]);
        }
        // Uses the same index as the network list. conmon_channels_find_interfaces fills this
        // array, so it has to run before a multicast channel opens its sockets.
        const aud_interface* interface = &channel->set->interfaces[i];
        // joined[i] holds the address the group was joined with, and 0 means no membership. If it
        // is 0x0a000001 and the interface now has 0x0a000002, this block leaves the group and sets
        // it to 0, and the next block joins again and stores 0x0a000002 in the same pass. With the
        // link down only the leaving happens.
        if ((!up || address != channel->joined[i]) && channel->joined[i] != 0) {
            aud_error result = AUD_SUCCESS;
            for (aud_socket socket : channel->sockets) {
                if (!aud_socket_is_valid(socket)) continue;
                aud_error left = aud_socket_leave_multicast(socket, channel->group, interface);
                // Remembers a failure without stopping, so the other socket still leaves the
                // group.
                if (left != AUD_SUCCESS) result = left;
            }
            if (result == AUD_SUCCESS) {
                aud_log_printf(log, AUD_LOG_INFO, "%s(%s/%d): dropped multicast membership\n",
                               MEMBERSHIP_STEP, type_name(channel), i);
            } else {
                aud_log_printf(log, AUD_LOG_ERROR, "%s(%s/%d): Error dropping membership: %s\n",
                               MEMBERSHIP_STEP, type_name(channel), i, error_text(result, text));
            }
            // Cleared even when leaving failed; otherwise the join below would be skipped and the
            // new address never taken up.
            channel->joined[i] = 0;
        }
        // An interface without an address has to wait, since storing 0 in joined would read as not
        // joined.
        if (up && address != 0 && channel->joined[i] == 0) {
            aud_error result = AUD_SUCCESS;
            for (aud_socket socket : channel->sockets) {
                if (!aud_socket_is_valid(socket)) continue;
                aud_error joined = aud_socket_join_multicast(socket, channel->group, interface);
                if (joined != AUD_SUCCESS) result = joined;
            }
            if (result == AUD_SUCCESS) {
                // Recorded only when the open sockets have all joined. After a failure the value
                // stays 0, so the next update tries again.
                channel->joined[i] = address;
                aud_log_printf(log, AUD_LOG_INFO, "%s(%s/%d): Added multicast membership\n",
                               MEMBERSHIP_STEP, type_name(channel), i);
            } else {
                aud_log_printf(log, AUD_LOG_ERROR,
                               "%s(%s/%d): Error adding multicast membership: %s\n",
                               MEMBERSHIP_STEP, type_name(channel), i, error_text(result, text));
            }
        }
    }
}

}  // namespace

// Opens one or two sockets and joins the group on them. On failure both slots are closed,
// including one that was only partly set up. A failed join is logged but does not make this call
// fail, since a later update can repeat it.
aud_error conmon_channel_initialise_sockets(conmon_channel* channel) {
    aud_log* log = log_of(channel);
    aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): creating socket\n", SOCKETS_STEP,
                   type_name(channel));
    // Slot 0 takes the alternate port when there is one, and slot 1 is used only for a second,
    // different port. With port 5000 and alternate port 5001, slot 0 binds 5001 and slot 1 binds
    // 5000; with alternate port 0, slot 0 binds 5000 and slot 1 stays unused.
    uint16_t normal_port = channel->alternate_port != 0 ? channel->alternate_port : channel->port;
    aud_error result = open_socket(channel, 0, normal_port);
    bool needs_alternate = channel->port != 0 && channel->alternate_port != 0 &&
                           channel->port != channel->alternate_port;
    if (result == AUD_SUCCESS && needs_alternate) result = open_socket(channel, 1, channel->port);
    if (result != AUD_SUCCESS) {
        conmon_channel_terminate_sockets(channel);
        return result;
    }
    aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): finished\n", SOCKETS_STEP, type_name(channel));
    // Must follow the opening, because memberships are made on the sockets themselves. It does
    // nothing for a unicast channel.
    update_memberships(channel);
    return AUD_SUCCESS;
}

// Port 0 asks for any free port. The kind is set before the sockets are opened because open_socket
// chooses its options by it.
aud_error conmon_channel_initialise_remote_unicast(conmon_channel* channel, uint16_t port,
                                                   conmon_rx_table* tables[2]) {
    aud_log_printf(log_of(channel), AUD_LOG_DEBUG,
                   "%s (%s): initialising channel as REMOTE_ANYCAST\n",
                   "conmon_channel_initialise_remote_unicast", type_name(channel));
    channel->kind = CONMON_CHANNEL_UNICAST;
    // The table pointers are stored as given, and a null array means the channel has none.
    channel->rx_tables[0] = tables != nullptr ? tables[0] : nullptr;
    channel->rx_tables[1] = tables != nullptr ? tables[1] : nullptr;
    channel->port = port;
    // Datagrams from the local host arrive on the loopback interface, which need not be in the
    // network list. Its index is kept so that they can be mapped to network 0.
    aud_error result = aud_interface_find_loopback(&channel->loopback);
    if (result != AUD_SUCCESS) return result;
    result = conmon_channel_initialise_sockets(channel);
    if (result != AUD_SUCCESS) return result;
    // Comes after the bind because only then is the real port known: a request for port 0 is
    // replaced by the port the system chose, and the address list is built with that one.
    conmon_channel_initialise_addresses(channel, conmon_channel_get_port(channel), 0, 0);
    update_memberships(channel);
    return AUD_SUCCESS;
}

aud_error conmon_channel_initialise_remote_multicast(conmon_channel* channel, uint16_t port,
                                                     uint32_t group) {
    aud_log_printf(log_of(channel), AUD_LOG_DEBUG,
                   "%s(%s): initialising channel as REMOTE_MULTICAST\n",
                   "conmon_channel_initialise_remote_multicast", type_name(channel));
    channel->kind = CONMON_CHANNEL_MULTICAST;
    // Turns on sending for the whole set. conmon_channels_initialise opens the transmit sockets
    // only when this is set, so it has to run after this call.
    channel->set->transmit = true;
    // The port goes in as the alternate one and the main port is 0, so a single socket is bound to
    // it and the unicast address list stays empty. The group must be stored before the sockets are
    // opened, as that step joins it.
    conmon_channel_initialise_addresses(channel, 0, port, group);
    return conmon_channel_initialise_sockets(channel);
}

// Stores the values and rebuilds the address list only. Sockets that are already open keep their
// port, and memberships are not touched.
void conmon_channel_initialise_addresses(conmon_channel* channel, uint16_t port,
                                         uint16_t alternate_port, uint32_t group) {
    channel->port = port;
    channel->alternate_port = alternate_port;
    channel->group = group;
    build_addresses(channel);
}

// To be called after the network information has changed. Both steps read it afresh, so calling
// this without a change alters no membership that is already in place.
void conmon_channel_update_sockets(conmon_channel* channel) {
    build_addresses(channel);
    update_memberships(channel);
}

void conmon_channel_terminate_sockets(conmon_channel* channel) {
    aud_event_loop* loop = aud_env_get_event_loop(channel->set->env);
    for (int index = 1; index >= 0; --index) {
        aud_socket& socket = channel->sockets[index];
        if (!aud_socket_is_valid(socket)) continue;
        if (loop != nullptr) {
            // Takes the callback away before the socket is closed, so that the loop does not go on
            // watching a descriptor that the system may hand out again.
            aud_event_loop_set_socket_callback(loop, socket, AUD_SOCKET_SET_READ, nullptr, nullptr,
                                               AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        }
        aud_socket_close(&socket);
        aud_log_printf(log_of(channel), AUD_LOG_DEBUG, "%s(%s/%s): closed socket\n",
                       "conmon_channel_terminate_sockets", type_name(channel), SOCKET_NAMES[index]);
    }
    // Closing a socket ends its group memberships, so only the record is cleared. Sockets opened
    // later then join afresh.
    for (uint32_t& joined : channel->joined)
        joined = 0;
}

// Asks the system for the port slot 0 is really bound to, which differs from the requested one
// when that was 0. Returns 0 for a null channel, a socket that is not open or a failed query.
uint16_t conmon_channel_get_port(const conmon_channel* channel) {
    if (channel == nullptr || !aud_socket_is_valid(channel->sockets[0])) return 0;
    aud_sockaddr local{};
    if (aud_socket_get_local_address(channel->sockets[0], &local) != AUD_SUCCESS) return 0;
    return aud_sockaddr_get_port(&local);
}

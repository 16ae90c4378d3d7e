// The channel set: its channels, the system interfaces of the networks and the transmit
// multicast sockets.
#include "dante/conmon/conmon_channels.h"

#include <cstring>
#include <new>

#include "dante/runtime/aud_log.h"

namespace {

// Creates and owns a set of channels, at most one for each type, together with one transmit
// multicast socket per network. Channels are added and set up first;
// conmon_channels_find_interfaces must fill the interface array before group joins or transmit
// sockets use it, and conmon_channels_initialise then opens the transmit sockets if a channel has
// asked for sending. After a network change conmon_channels_update brings both sides up to date.
// Receiving goes through the event loop or through conmon_channels_process_sockets.
constexpr const char* TX_UPDATE_STEP = "conmon_channels_update_tx_multicast_sockets";

aud_log* log_of(const conmon_channels* set) {
    return aud_env_get_log(set->env);
}

// Read afresh on each call because the network list can change. The cap keeps loops within the
// arrays of CONMON_MAX_NETWORKS entries.
unsigned network_count(const conmon_channels* set) {
    return set->networks->interface_count < CONMON_MAX_NETWORKS ? set->networks->interface_count
                                                                : CONMON_MAX_NETWORKS;
}

}  // namespace

// Keeps the networks pointer and reads through it later, so that structure must outlive the set.
// The output is written only on success.
aud_error conmon_channels_new(aud_env* env, const char* owner_name,
                              const conmon_network_info* networks, conmon_channels** set) {
    auto* made = new (std::nothrow) conmon_channels{};
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->env = env;
    made->owner_name = owner_name;
    made->networks = networks;
    made->ad_hoc = true;
    // Zero is a valid descriptor on many systems, so empty slots have to be marked explicitly or
    // closing the set could close a socket it never opened.
    for (aud_socket& socket : made->tx_sockets)
        socket = AUD_SOCKET_INVALID;
    *set = made;
    return AUD_SUCCESS;
}

// Deletes the channels along with the set, so pointers obtained from conmon_channels_add or
// conmon_channels_get are invalid afterwards.
void conmon_channels_delete(conmon_channels* set) {
    if (set == nullptr) return;
    for (conmon_channel*& channel : set->channels) {
        if (channel == nullptr) continue;
        // Must come before the delete, since the event loop still holds the channel pointer as its
        // callback context.
        conmon_channel_terminate_sockets(channel);
        delete channel;
        channel = nullptr;
    }
    conmon_channels_close_tx(set);
    delete set;
}

// Refuses type 0, a type past the table and a type that already has a channel, so an existing
// channel is never replaced. The set owns the new channel; the output pointer is optional.
aud_error conmon_channels_add(conmon_channels* set, uint16_t type, conmon_channel** channel) {
    if (type == 0 || type >= CONMON_CHANNEL_TYPE_COUNT || set->channels[type] != nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    auto* made = new (std::nothrow) conmon_channel{};
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->set = set;
    made->type = type;
    for (aud_socket& socket : made->sockets)
        socket = AUD_SOCKET_INVALID;
    set->channels[type] = made;
    if (channel != nullptr) *channel = made;
    return AUD_SUCCESS;
}

// Returns null for a null set, a type out of range or a type that has not been added.
conmon_channel* conmon_channels_get(const conmon_channels* set, uint16_t type) {
    return set != nullptr && type < CONMON_CHANNEL_TYPE_COUNT ? set->channels[type] : nullptr;
}

// Changes only the flag. The sockets stay open and are still read, and
// conmon_channel_handle_datagram discards what arrives while the channel is disabled.
void conmon_channels_enable(conmon_channels* set, uint16_t type, bool enabled) {
    conmon_channel* channel = conmon_channels_get(set, type);
    if (channel != nullptr) channel->enabled = enabled;
}

// Sets the identity used to recognise this process's own messages when loopback is on. A null
// device id is stored as zeros.
void conmon_channels_set_own_id(conmon_channels* set, const aud_id64* device_id,
                                uint16_t process_id) {
    if (set == nullptr) return;
    set->own_device_id = device_id != nullptr ? *device_id : aud_id64{};
    set->own_process_id = process_id;
}

// When off, arriving datagrams are all assigned to network 0 instead of being matched by
// interface.
void conmon_channels_set_ad_hoc(conmon_channels* set, bool ad_hoc) {
    if (set == nullptr) return;
    set->ad_hoc = ad_hoc;
}

aud_error conmon_channels_find_interfaces(conmon_channels* set) {
    if (set == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Clears old results first, so that entries past the current list, or after a failed lookup,
    // do not keep an earlier interface.
    std::memset(set->interfaces, 0, sizeof set->interfaces);
    for (unsigned i = 0; i < network_count(set); ++i) {
        aud_error result = aud_interface_find_by_index(
            &set->interfaces[i], set->networks->interfaces[i].interface_index);
        if (result != AUD_SUCCESS) return result;
    }
    return AUD_SUCCESS;
}

// Succeeds without doing anything when the set does not transmit. Sockets that are already open
// are skipped, so a repeated call only fills the gaps.
aud_error conmon_channels_initialise(conmon_channels* set) {
    if (set == nullptr || !set->transmit) return AUD_SUCCESS;
    for (unsigned i = 0; i < network_count(set); ++i) {
        if (aud_socket_is_valid(set->tx_sockets[i])) continue;
        aud_error result = aud_socket_open_udp(&set->tx_sockets[i], AUD_AF_INET);
        if (result != AUD_SUCCESS) {
            aud_errbuf text;
            aud_log_printf(log_of(set), AUD_LOG_ERROR,
                           "%s: Error initialising tx multicast socket on interface %d: %s\n",
                           "conmon_channels_initialise", i, aud_error_to_string(result, text));
            // Closes all transmit sockets, including those from an earlier call, so a failure does
            // not leave a partly opened set.
            conmon_channels_close_tx(set);
            return result;
        }
    }
    conmon_channels_update_tx_multicast_sockets(set);
    return AUD_SUCCESS;
}

void conmon_channels_update_tx_multicast_sockets(conmon_channels* set) {
    aud_log* log = log_of(set);
    aud_log_printf(log, AUD_LOG_INFO, "%s: starting\n", TX_UPDATE_STEP);
    if (!set->transmit) return;
    for (unsigned i = 0; i < network_count(set); ++i) {
        const conmon_network_interface& network = set->networks->interfaces[i];
        // Stays set until conmon_channels_close_tx clears it, so the option is applied once for
        // each socket.
        if (set->tx_interface_set[i]) {
            aud_log_printf(log, AUD_LOG_INFO,
                           "%s: Already set multicast interface for network %d\n", TX_UPDATE_STEP,
                           i);
        } else if (network.address != 0 && network.link_state != 0) {
            // A failure leaves the flag false, and the next update tries again. The same goes for
            // a network that has no address or link yet.
            aud_error result =
                aud_socket_set_multicast_interface(set->tx_sockets[i], &set->interfaces[i]);
            if (result == AUD_SUCCESS) {
                set->tx_interface_set[i] = true;
                aud_log_printf(
                    log, AUD_LOG_INFO,
                    "%s: Set multicast interface for tx multicast socket on network %d\n",
                    TX_UPDATE_STEP, i);
            } else {
                aud_errbuf text;
                aud_log_printf(log, AUD_LOG_WARNING,
                               "%s: Unable to set multicast interface for tx multicast socket on "
                               "network %d: %s\n",
                               TX_UPDATE_STEP, i, aud_error_to_string(result, text));
            }
        } else {
            aud_log_printf(log, AUD_LOG_INFO,
                           "%s: Not setting multicast interface for network %d: no address or "
                           "link down\n",
                           TX_UPDATE_STEP, i);
        }
    }
}

// Works on the network list and the interface array as they stand and does not look interfaces up
// again, so conmon_channels_find_interfaces has to run first if those have changed.
void conmon_channels_update(conmon_channels* set) {
    if (set == nullptr) return;
    conmon_channels_update_tx_multicast_sockets(set);
    for (conmon_channel* channel : set->channels) {
        if (channel != nullptr) conmon_channel_update_sockets(channel);
    }
}

void conmon_channels_close_tx(conmon_channels* set) {
    if (set == nullptr) return;
    // Covers all slots and not just network_count, because the list may have become shorter since
    // the sockets were opened.
    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        aud_socket_close(&set->tx_sockets[i]);
        // The chosen interface belongs to the closed socket, so a new one has to have it set
        // again.
        set->tx_interface_set[i] = false;
    }
}

// Polls the open sockets one after another, a batch from each. The first receive error ends the
// round, and the remaining sockets wait for the next call.
aud_error conmon_channels_process_sockets(conmon_channels* set) {
    if (set == nullptr) return AUD_SUCCESS;
    for (conmon_channel* channel : set->channels) {
        if (channel == nullptr) continue;
        for (aud_socket socket : channel->sockets) {
            if (!aud_socket_is_valid(socket)) continue;
            aud_error result = conmon_channel_process_socket(channel, socket);
            if (result != AUD_SUCCESS) return result;
        }
    }
    return AUD_SUCCESS;
}

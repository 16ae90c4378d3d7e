// Receiving on a channel's sockets: size checks, the network of a datagram, duplicates.
#include <cstring>

#include "dante/conmon/conmon_channels.h"
#include "dante/runtime/aud_log.h"

namespace {

// Takes datagrams received on a channel's sockets, drops those that are malformed, sent by this
// process, of the wrong kind or already seen, and hands the rest to the channel's handler. Both
// the event loop callback and the polling in conmon_channel_process_socket lead into
// conmon_channel_handle_datagram, which checks size and sender, finds the network and passes the
// message on if the channel is enabled. The duplicate table belongs to the channel, while the
// receive buffer is shared by the set, so datagrams are handled one at a time.
aud_log* log_of(const conmon_channel* channel) {
    return aud_env_get_log(channel->set->env);
}

const char* type_name(const conmon_channel* channel) {
    const char* name = conmon_channel_type_to_string(channel->type);
    return name != nullptr ? name : "";
}

// Both parts must match, since several processes on one device share its device id.
bool same_source(const conmon_message_source& a, const aud_id64& device_id, uint16_t process_id) {
    return a.process_id == process_id &&
           std::memcmp(a.device_id.data, device_id.data, sizeof device_id.data) == 0;
}

// Last stage for a well-formed message. The kind is checked before the duplicate table is touched,
// so an ignored message is not recorded as seen.
void process_message(conmon_channel* channel, const uint8_t* message, size_t size,
                     const aud_recv_info* info, unsigned network) {
    constexpr const char* step = "conmon_channel_process_message";
    aud_log* log = log_of(channel);
    char from[48];
    char to[48];
    aud_log_printf(log, AUD_LOG_DEBUG,
                   "%s(%s): got a message (length=%lu from=%s to=%s network_id=%d)\n", step,
                   type_name(channel), static_cast<unsigned long>(size),
                   aud_sockaddr_to_text(&info->source, from, sizeof from),
                   aud_sockaddr_to_text(&info->destination, to, sizeof to), network);
    bool to_group = aud_sockaddr_is_multicast(&info->destination);
    // The socket is bound to all local addresses, so datagrams sent straight to this host's
    // address on the same port arrive here too.
    if (channel->kind == CONMON_CHANNEL_MULTICAST && !to_group) {
        aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): ignoring unexpected unicast message\n", step,
                       type_name(channel));
        return;
    }
    if (channel->kind == CONMON_CHANNEL_UNICAST && to_group) {
        aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): ignoring unexpected multicast message\n", step,
                       type_name(channel));
        return;
    }
    aud_timeval now{};
    aud_clock_now(&now);
    // This call also records a new message, so it must be made just once for each arrival.
    if (conmon_channel_is_duplicate(channel, message, network, &info->source, &now)) {
        aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): finished (duplicate message)\n", step,
                       type_name(channel));
        return;
    }
    // The message pointer leads into the receive buffer, which the next receive overwrites, so a
    // handler that needs the data later has to copy it. Without a handler the message still counts
    // as seen.
    if (channel->handler != nullptr)
        channel->handler(channel->handler_context, channel->type, message);
    aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s): finished (new message)\n", step,
                   type_name(channel));
}

}  // namespace

void conmon_channel_handle_datagram(conmon_channel* channel, const uint8_t* datagram, size_t size,
                                    const aud_recv_info* info) {
    constexpr const char* step = "conmon_channel_handle_message";
    aud_log* log = log_of(channel);
    // Has to come first, because the body size and the source read below are taken from the head.
    if (size < CONMON_MESSAGE_HEAD_SIZE) {
        aud_log_printf(log, AUD_LOG_ERROR,
                       "%s(%s) receved invalid message: size %u < conmon message head size %d\n",
                       step, type_name(channel), static_cast<unsigned>(size),
                       CONMON_MESSAGE_HEAD_SIZE);
        return;
    }
    // The sum is made in size_t so that a large body size cannot wrap around. The match must be
    // exact: both a cut-off datagram and one with extra bytes are dropped.
    size_t expected = size_t{conmon_message_get_body_size(datagram)} + CONMON_MESSAGE_HEAD_SIZE;
    if (size != expected) {
        aud_log_printf(log, AUD_LOG_ERROR,
                       "%s(%s) receved invalid message: size %u != expected size %d\n", step,
                       type_name(channel), static_cast<unsigned>(size), static_cast<int>(expected));
        return;
    }
    conmon_channels* set = channel->set;
    conmon_message_source source{};
    conmon_message_get_source(datagram, &source);
    // With loopback on, this host's own multicast comes back to it. The ids compared here are
    // those given to conmon_channels_set_own_id.
    if (set->loopback && same_source(source, set->own_device_id, set->own_process_id)) {
        aud_log_printf(log, AUD_LOG_DEBUG, "%s(%s) recv'ed message from self, ignoring\n", step,
                       type_name(channel));
        return;
    }
    unsigned network = 0;
    // The network is set only when this returns true.
    if (!conmon_channel_validate_destination_info(channel, info, &network)) return;
    // A disabled channel still has its datagrams read and checked but then discards them, without
    // entering them in the duplicate table.
    if (channel->enabled) process_message(channel, datagram, size, info, network);
}

// Finds the index of the network a datagram came in on. It tries the network list, then the system
// interfaces, then loopback, and returns false when none of them matches, which makes the caller
// drop the datagram.
bool conmon_channel_validate_destination_info(conmon_channel* channel, const aud_recv_info* info,
                                              unsigned* network) {
    constexpr const char* step = "conmon_channel_validate_destination_info";
    aud_log* log = log_of(channel);
    // Names only the first missing item, in the order source, destination, interface.
    const char* missing = !(info->flags & AUD_RECV_INFO_SOURCE)        ? "from"
                          : !(info->flags & AUD_RECV_INFO_DESTINATION) ? "to"
                          : !(info->flags & AUD_RECV_INFO_INTERFACE)   ? "index"
                                                                       : nullptr;
    if (missing != nullptr) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s(%s) error recving message: no '%s' information\n",
                       step, type_name(channel), missing);
        return false;
    }
    const conmon_channels* set = channel->set;
    // Outside ad hoc mode arrivals are not told apart by interface and all count as network 0.
    if (!set->ad_hoc) {
        *network = 0;
        return true;
    }
    uint32_t index = info->interface_index;
    unsigned count = set->networks->interface_count < CONMON_MAX_NETWORKS
                         ? set->networks->interface_count
                         : CONMON_MAX_NETWORKS;
    for (unsigned i = 0; i < count; ++i) {
        if (set->networks->interfaces[i].interface_index == index) {
            *network = i;
            return true;
        }
    }
    // Second attempt for an index that is not in the network list: the index reported with a
    // datagram can be the interface's pktinfo_index, which may differ from its ordinary one.
    for (unsigned i = 0; i < count; ++i) {
        const aud_interface& interface = set->interfaces[i];
        if (interface.index == index || interface.pktinfo_index == index) {
            aud_log_printf(log, AUD_LOG_DEBUG,
                           "%s(%s) inferring network %u from index %u and pktinfo_index %u\n", step,
                           type_name(channel), i, interface.index, interface.pktinfo_index);
            *network = i;
            return true;
        }
    }
    // Only for unicast, since conmon_channel_initialise_remote_unicast is what looks up the
    // channel's loopback interface.
    if (channel->kind == CONMON_CHANNEL_UNICAST && channel->loopback.index == index) {
        aud_log_printf(log, AUD_LOG_INFO, "%s(%s): mapping localhost index %d to network id 0\n",
                       step, type_name(channel), index);
        *network = 0;
        return true;
    }
    aud_log_printf(log, AUD_LOG_ERROR, "%s(%s): error finding network id for interface index %d\n",
                   step, type_name(channel), index);
    return false;
}

// Tells whether the same message, by device, process and sequence number, was already seen within
// the window, as happens when it is sent over more than one network. It changes the table either
// way: a repeat adds its network to the entry found, and a new message takes a slot. The sender
// may be null and is then not stored.
bool conmon_channel_is_duplicate(conmon_channel* channel, const uint8_t* message, unsigned network,
                                 const aud_sockaddr* sender, const aud_timeval* now) {
    conmon_message_source source{};
    conmon_message_get_source(message, &source);
    uint16_t sequence = conmon_message_get_sequence(message);
    // Network 1 gives bit 2. A number out of range is treated as network 0, which keeps the shift
    // and the senders index within bounds.
    uint8_t bit = static_cast<uint8_t>(1u << (network < CONMON_MAX_NETWORKS ? network : 0));
    const aud_timeval window{CONMON_DUPLICATE_WINDOW_SECONDS, 0};
    for (conmon_duplicate_entry& entry : channel->duplicates) {
        // A network mask of 0 marks a slot that has not been used yet.
        if (entry.networks == 0 || entry.sequence != sequence ||
            !same_source(source, entry.device_id, entry.process_id)) {
            continue;
        }
        // The age counts from the first arrival and repeats do not renew it. At exactly the window
        // length the entry no longer matches, so a sequence number used again later is taken as
        // new.
        if (aud_timeval_compare(aud_timeval_sub(*now, entry.first), window) >= 0) continue;
        // A message first seen on network 0 has mask 1; its copy from network 1 makes it 1 | 2 =
        // 3.
        entry.networks |= bit;
        if (sender != nullptr) entry.senders[network < CONMON_MAX_NETWORKS ? network : 0] = *sender;
        return true;
    }
    // The table is a ring, so the slot taken is the one written longest ago, even if its window
    // has not ended yet.
    conmon_duplicate_entry& entry = channel->duplicates[channel->duplicate_position];
    // Clears the senders of the previous message, which would otherwise remain for networks this
    // one has not arrived on.
    entry = conmon_duplicate_entry{};
    entry.networks = bit;
    entry.sequence = sequence;
    entry.device_id = source.device_id;
    entry.process_id = source.process_id;
    if (sender != nullptr) entry.senders[network < CONMON_MAX_NETWORKS ? network : 0] = *sender;
    entry.first = *now;
    channel->duplicate_position = (channel->duplicate_position + 1) % CONMON_DUPLICATE_TABLE_SIZE;
    return false;
}

// Reads up to one batch of waiting datagrams. The limit keeps a busy socket from holding up the
// others in conmon_channels_process_sockets. A datagram that is dropped later still counts towards
// it.
aud_error conmon_channel_process_socket(conmon_channel* channel, aud_socket socket) {
    aud_log* log = log_of(channel);
    conmon_channels* set = channel->set;
    // A batch size of 0 means the default.
    unsigned batch =
        channel->batch_size != 0 ? channel->batch_size : CONMON_CHANNEL_DEFAULT_BATCH_SIZE;
    for (unsigned i = 0; i < batch; ++i) {
        aud_recv_info info{};
        info.flags = AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE;
        // Must be set again on each pass, as the receive replaces it with the length it got. After
        // a 40-byte datagram the next one would otherwise have room for only 40 bytes.
        size_t size = sizeof set->buffer;
        aud_error result = aud_socket_recvmsg(socket, set->buffer, &size, &info);
        // The normal end of a batch: nothing more is waiting on the non-blocking socket.
        if (result == AUD_ERR_TIMEDOUT) break;
        if (result != AUD_SUCCESS) {
            aud_errbuf text;
            aud_log_printf(log, AUD_LOG_ERROR, "%s(%s): error recving: %s\n",
                           "conmon_channel_process_socket", type_name(channel),
                           aud_error_to_string(result, text));
            return result;
        }
        aud_log_printf(log, AUD_LOG_INFO, "\n");
        aud_log_printf(log, AUD_LOG_INFO,
                       "-------------------------------------------------------\n");
        aud_log_printf(log, AUD_LOG_INFO, "%s(%s): got message\n", "conmon_channel_process_socket",
                       type_name(channel));
        conmon_channel_handle_datagram(channel, set->buffer, size, &info);
    }
    return AUD_SUCCESS;
}

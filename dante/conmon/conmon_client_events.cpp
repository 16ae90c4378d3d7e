// What the ConMon service tells the client: the connect response, its events, and the
// delivery of received messages to the handlers.
#include <cstring>

#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_ipc_networks.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/runtime/aud_string.h"

namespace {

// Finds the system's interfaces of the listed networks, then opens or updates the channel
// sockets for them.
void refresh_interfaces(conmon_client* client, bool initialise) {
    aud_errbuf text;
    aud_error result = conmon_channels_find_interfaces(client->channels);
    // On failure the function stops here, so the channel sockets stay as they were.
    if (result != AUD_SUCCESS) {
        aud_log_printf(conmon_client_log(client), AUD_LOG_WARNING,
                       "%s: Error initialising interfaces: %s", "conmon_client_update_interfaces",
                       aud_error_to_string(result, text));
        return;
    }
    // True only for a connect response; a later change of networks goes straight to the update. A
    // failed initialisation is logged, and the update is still tried.
    if (initialise) {
        result = conmon_channels_initialise(client->channels);
        if (result != AUD_SUCCESS) {
            aud_log_printf(conmon_client_log(client), AUD_LOG_WARNING,
                           "%s: Error initialising channel sockets: %s",
                           "conmon_client_set_ipc_connect_response_data",
                           aud_error_to_string(result, text));
        }
    }
    conmon_channels_update(client->channels);
}

bool same_networks(const conmon_network_info& a, const conmon_network_info& b) {
    // Compares raw bytes, unused parts included, so leftover bytes would look like a change. The
    // record filled in on_networks therefore has to start out zeroed.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void on_networks(conmon_client* client, const uint8_t* datagram, size_t size) {
    conmon_network_info networks{};
    if (conmon_ipc_networks_read(datagram, size, &networks) != AUD_SUCCESS) return;
    // A repeated event with the same networks ends here, which spares the interface search and the
    // application's callback.
    if (same_networks(networks, client->networks)) return;
    client->networks = networks;
    refresh_interfaces(client, false);
    // Runs last, when the client already holds the new networks and the sockets have been
    // refreshed. It runs even if that refresh failed.
    if (client->networks_callback != nullptr) client->networks_callback(client);
}

void on_device_name_changed(conmon_client* client, const uint8_t* datagram, size_t size) {
    char name[CONMON_IPC_NAME_SIZE];
    if (conmon_ipc_name_read(datagram, size, name, sizeof name) != AUD_SUCCESS) return;
    // The comparison is case-sensitive, so a change from "amp" to "AMP" is stored and reported.
    if (std::strcmp(name, client->dante_device_name) == 0) return;
    aud_strlcpy(client->dante_device_name, name, sizeof client->dante_device_name);
    if (client->dante_device_name_callback != nullptr) client->dante_device_name_callback(client);
}

void on_dns_domain_name(conmon_client* client, const uint8_t* datagram, size_t size) {
    char name[CONMON_IPC_DNS_DOMAIN_NAME_SIZE];
    if (conmon_ipc_name_read(datagram, size, name, sizeof name) != AUD_SUCCESS) return;
    // Stored silently: unlike the device name, this name has no callback.
    aud_strlcpy(client->dns_domain_name, name, sizeof client->dns_domain_name);
}

// A control message (channel type 0) of an RX_MESSAGE event. While the client has a core
// component, the domain context says where the service received it: inside a managed
// domain (3) or outside any (2); 0 and 1 say nothing.
bool context_allows(const conmon_client* client, uint8_t context) {
    if (client->component == nullptr) return true;
    conmon_client_domain_state state = conmon_client_get_domain_state(client);
    // While the domain state is still unknown, contexts 2 and 3 are both refused, since each needs
    // its own definite state. Contexts 0 and 1 pass in every state.
    if (context == CONMON_IPC_CONTEXT_MANAGED) return state == CONMON_DOMAIN_MANAGED;
    if (context == CONMON_IPC_CONTEXT_AD_HOC) return state == CONMON_DOMAIN_AD_HOC;
    return true;
}

void on_rx_message(conmon_client* client, const uint8_t* datagram, size_t size) {
    conmon_ipc_rx_message message{};
    if (conmon_ipc_rx_message_read(datagram, size, &message) != AUD_SUCCESS) return;
    bool named = conmon_ipc_get_opcode(datagram) == CONMON_IPC_OPCODE_RX_MESSAGE_NAMED;
    // Only unnamed control messages are filtered by context. Named events and the monitoring
    // channel types go through in any domain state.
    if (!named && message.channel_type == CONMON_CHANNEL_TYPE_CONTROL &&
        !context_allows(client, message.domain_context)) {
        return;
    }
    // An empty name is turned into null, so that during delivery a null sender means the name is
    // not known.
    const char* sender = named && message.sender_name[0] != '\0' ? message.sender_name : nullptr;
    conmon_client_deliver(client, message.channel_type, message.direction, sender, message.message);
}

void on_rx_status(conmon_client* client, const uint8_t* datagram, size_t size) {
    conmon_rx_changes changes{};
    conmon_client_process_rx_status(client, datagram, size, &changes);
    // The result of the processing is not checked; what gets reported depends only on the entries
    // collected in the change list, and an empty list runs no callback.
    conmon_client_notify_rx_status(client, &changes);
}

}  // namespace

void conmon_client_set_ipc_connect_response_data(conmon_client* client,
                                                 const conmon_ipc_connect_response* response) {
    client->server_flags = response->server_flags;
    client->server_values[0] = response->values[0];
    client->server_values[1] = response->values[1];
    aud_strlcpy(client->dante_device_name, response->device_name, sizeof client->dante_device_name);
    aud_strlcpy(client->dns_domain_name, response->dns_domain_name, sizeof client->dns_domain_name);
    client->device_id = response->device_id;
    client->process_id = response->process_id;
    client->networks = response->networks;
    // The channels keep their own copy of the identity, so every change of device_id or process_id
    // in the client must be passed on. Here that happens before refresh_interfaces can open the
    // sockets.
    conmon_channels_set_own_id(client->channels, &client->device_id, client->process_id);
    refresh_interfaces(client, true);
}

void conmon_client_reset_connection_data(conmon_client* client) {
    // Subscriptions and handlers for other devices depend on this connection only while the client
    // is ad-hoc. In a managed domain they are served through the Domain Manager, so losing the
    // service must not clear them.
    if (conmon_client_get_domain_state(client) == CONMON_DOMAIN_AD_HOC) {
        conmon_client_forget_remote(client);
    }
    conmon_channels_close_tx(client->channels);
    // Requests of the domain kind stay, because their responses arrive over DDP and not over this
    // connection.
    conmon_request_drop_all(&client->requests, CONMON_REQUEST_LOCAL);
    // Own-device handlers are cleared for every channel type, control included, and whatever the
    // domain state.
    for (uint16_t type = 0; type < CONMON_CHANNEL_TYPE_COUNT; ++type) {
        client->handlers[type][CONMON_DIRECTION_OWN_DEVICE] = conmon_client_handler_entry{};
    }
    // Cleared directly, so the device name callback does not run for a disconnect.
    client->dante_device_name[0] = '\0';
    client->networks = conmon_network_info{};
    client->device_id = aud_id64{};
    client->process_id = 0;
    conmon_channels_set_own_id(client->channels, &client->device_id, client->process_id);
}

void conmon_client_handle_local_event_message(conmon_client* client, const uint8_t* datagram,
                                              size_t size) {
    switch (conmon_ipc_get_opcode(datagram)) {
        case CONMON_IPC_OPCODE_NETWORKS:
            on_networks(client, datagram, size);
            break;
        case CONMON_IPC_OPCODE_DEVICE_NAME_CHANGED:
            on_device_name_changed(client, datagram, size);
            break;
        case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME:
            on_dns_domain_name(client, datagram, size);
            break;
        case CONMON_IPC_OPCODE_RX_MESSAGE:
        case CONMON_IPC_OPCODE_RX_MESSAGE_NAMED:
            on_rx_message(client, datagram, size);
            break;
        case CONMON_IPC_OPCODE_RX_STATUS:
            on_rx_status(client, datagram, size);
            break;
        default:
            break;
    }
}

void conmon_client_deliver(conmon_client* client, uint16_t channel_type, uint16_t direction,
                           const char* sender_name, const uint8_t* message) {
    // Both values index the handler table and can come straight from a received datagram or
    // record, so they are checked before the entry is taken.
    if (channel_type >= CONMON_CHANNEL_TYPE_COUNT || direction >= CONMON_DIRECTION_COUNT) return;
    const conmon_client_handler_entry& entry = client->handlers[channel_type][direction];
    const uint8_t* body = conmon_message_get_body(message);
    // Saved and put back afterwards, so that a handler which causes another delivery finds its own
    // sender and message again when the inner one returns. After the outermost delivery the fields
    // return to their earlier values, and no pointer to a finished message is left behind.
    const char* previous_sender = client->delivering_sender;
    const uint8_t* previous_message = client->delivering_message;
    client->delivering_sender = sender_name;
    client->delivering_message = message;
    if (channel_type == CONMON_CHANNEL_TYPE_CONTROL) {
        // A missing handler is normal; the message is then dropped quietly.
        if (entry.control != nullptr) entry.control(client, message, body);
    } else if (entry.monitoring != nullptr) {
        entry.monitoring(client, channel_type, direction, message, body);
    }
    client->delivering_sender = previous_sender;
    client->delivering_message = previous_message;
}

void conmon_client_handle_channel_message(void* context, uint16_t channel_type,
                                          const uint8_t* message) {
    auto* client = static_cast<conmon_client*>(context);
    conmon_message_source source{};
    conmon_message_get_source(message, &source);
    // Both ids must match. A message with the client's device id but process id 2, while the
    // client holds 1, is delivered as one from another device.
    bool own = source.process_id == client->process_id &&
               std::memcmp(source.device_id.data, client->device_id.data, 8) == 0;
    // The sender is passed as null because a channel message reaches this point with its source
    // ids but without a device name.
    conmon_client_deliver(client, channel_type,
                          own ? CONMON_DIRECTION_OWN_DEVICE : CONMON_DIRECTION_OTHER_DEVICES,
                          nullptr, message);
}

uint16_t conmon_client_metering_port(const conmon_client* client) {
    // Asked from the channel on each call and not stored in the client, so the result follows
    // sockets that were closed or opened again in the meantime.
    return conmon_channel_get_port(
        conmon_channels_get(client->channels, CONMON_CHANNEL_TYPE_METERING));
}

// Reading the connection's socket and matching each response to its request slot.
#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_client_local.h"
#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_networks.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/runtime/aud_log.h"

namespace {

constexpr const char* PROCESS_STEP = "process_local_message";

// The slot a response belongs to: the connect slot when it is in use with the response's
// sequence number, else the first local request slot with that number.
conmon_request_slot* find_slot(conmon_client* client, uint16_t sequence) {
    conmon_request_slot& connect = client->connection->connect_slot;
    if (connect.in_use && connect.number == sequence) return &connect;
    return conmon_request_find(&client->requests, CONMON_REQUEST_LOCAL, sequence);
}

void on_connect_response(conmon_client* client, conmon_request_slot* slot, const uint8_t* datagram,
                         size_t size) {
    conmon_client_local* connection = client->connection;
    uint16_t kind = conmon_ipc_get_status_kind(datagram);
    uint16_t version = conmon_ipc_get_version(datagram);
    bool is_connect_slot = slot == &connection->connect_slot;

    if (kind == CONMON_IPC_STATUS_INVALID_SIZE && is_connect_slot &&
        client->protocol_version >= CONMON_IPC_VERSION_FIXED_CONNECT &&
        version < CONMON_IPC_VERSION_FIXED_CONNECT) {
        // An older service: speak its version and send CONNECT again in the older form.
        client->protocol_version = version;
        conmon_client_response_fn callback = slot->callback;
        conmon_request_free(slot);
        aud_error result = conmon_client_local_send_connect(connection, callback);
        // Without a second CONNECT the attempt is over; the caller hears why.
        if (result != AUD_SUCCESS && callback != nullptr) callback(client, slot, result);
        return;
    }
    if (kind != CONMON_IPC_STATUS_RESPONSE) {
        conmon_request_end(client, slot, conmon_ipc_status_to_error(kind));
        return;
    }
    if (!is_connect_slot) {
        aud_log_printf(conmon_client_log(client), AUD_LOG_NOTICE,
                       "%s: connection handle mismatch, ignoring message!\n",
                       "conmon_client_local_on_connect_response");
        return;
    }
    conmon_ipc_connect_response response{};
    if (conmon_ipc_connect_response_read(datagram, size, &response) != AUD_SUCCESS) {
        conmon_request_end(client, slot, AUD_ERR_INVALIDDATA);
        return;
    }
    conmon_client_set_ipc_connect_response_data(client, &response);
    conmon_client_local_set_connected(connection);
    // The event callback may have disconnected meanwhile, which frees the slot.
    if (slot->in_use) conmon_request_end(client, slot, AUD_SUCCESS);
}

void on_response(conmon_client* client, conmon_request_slot* slot, const uint8_t* datagram,
                 size_t size) {
    uint16_t opcode = conmon_ipc_get_opcode(datagram);
    uint16_t kind = conmon_ipc_get_status_kind(datagram);
    bool is_response = kind == CONMON_IPC_STATUS_RESPONSE;
    if (opcode == CONMON_IPC_OPCODE_CONNECT) {
        on_connect_response(client, slot, datagram, size);
    } else if (opcode == CONMON_IPC_OPCODE_DEVICE_NAME && is_response) {
        conmon_ipc_name_read(datagram, size, client->dante_device_name,
                             sizeof client->dante_device_name);
        conmon_request_end(client, slot, AUD_SUCCESS);
    } else if (opcode == CONMON_IPC_OPCODE_SUBSCRIBE && is_response &&
               size > CONMON_IPC_HEAD_SIZE) {
        conmon_rx_changes changes{};
        conmon_client_process_rx_status(client, datagram, size, &changes);
        conmon_request_end(client, slot, AUD_SUCCESS);
        conmon_client_notify_rx_status(client, &changes);
    } else if (opcode == CONMON_IPC_OPCODE_320 && is_response) {
        client->full_list = true;
        conmon_request_end(client, slot, AUD_SUCCESS);
    } else if (slot == &client->connection->connect_slot) {
        // Another opcode on the connect slot: dropped, the slot stays.
    } else {
        conmon_request_end(client, slot, conmon_ipc_status_to_error(kind));
    }
}

// A response: to its request slot, or (a KEEPALIVE's, or one nobody awaits) logged.
void handle_response(conmon_client* client, const uint8_t* datagram, size_t size) {
    aud_log* log = conmon_client_log(client);
    uint16_t kind = conmon_ipc_get_status_kind(datagram);
    uint16_t sequence = conmon_ipc_get_sequence(datagram);
    uint16_t opcode = conmon_ipc_get_opcode(datagram);
    // A request from the service is no answer to any of ours: it must not end one.
    conmon_request_slot* slot =
        kind == CONMON_IPC_STATUS_REQUEST ? nullptr : find_slot(client, sequence);
    if (slot == nullptr) {
        if (conmon_client_local_is_keepalive_response(client->connection, opcode, sequence)) {
            aud_log_printf(log, AUD_LOG_VERBOSE, "%s: Got a keepalive response\n", PROCESS_STEP);
        } else {
            aud_log_printf(log, AUD_LOG_INFO, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x",
                           PROCESS_STEP, sequence, opcode);
        }
        return;
    }
    conmon_client_local_answered(client->connection);
    if (slot->opcode != opcode) {
        aud_log_printf(log, AUD_LOG_ERROR,
                       "%s: Response seqnum=0x%04x has opcode 0x%04x, expected 0x%04x",
                       PROCESS_STEP, sequence, opcode, slot->opcode);
        conmon_request_end(client, slot, AUD_ERR_INVALIDDATA);
        return;
    }
    on_response(client, slot, datagram, size);
}

}  // namespace

aud_error conmon_client_process_local_message(conmon_client* client, const uint8_t* datagram,
                                              size_t size) {
    aud_log* log = conmon_client_log(client);
    uint16_t refusal = 0;
    if (conmon_ipc_check(datagram, size, &refusal) != AUD_SUCCESS) {
        const char* text = conmon_ipc_status_to_string(refusal);
        aud_log_printf(log, AUD_LOG_ERROR, "%s: Error validating: %s!", PROCESS_STEP,
                       text != nullptr ? text : "");
        return AUD_ERR_INVALIDDATA;
    }
    uint16_t kind = conmon_ipc_get_status_kind(datagram);
    if (kind == CONMON_IPC_STATUS_EVENT) {
        conmon_client_handle_local_event_message(client, datagram, size);
        return AUD_SUCCESS;
    }
    handle_response(client, datagram, size);
    // "Invalid State" to a request of a connected client (a KEEPALIVE's too): the service does
    // not know the client (it restarted since the connect), so nothing the client asks will be
    // done. The request, if any, has ended with INVALIDSTATE above.
    if (kind == CONMON_IPC_STATUS_INVALID_STATE &&
        client->connection->state == CONMON_CLIENT_CONNECTED) {
        conmon_client_local_on_service_lost(client->connection, CONMON_CLIENT_LOST_FORGOTTEN);
    }
    return AUD_SUCCESS;
}

aud_error conmon_client_local_read_batch(conmon_client* client, unsigned* received) {
    constexpr const char* step = "conmon_client_process_sockets_inner";
    conmon_client_local* connection = client->connection;
    *received = 0;
    const aud_socket socket = connection->socket;
    if (!aud_socket_is_valid(socket)) return AUD_SUCCESS;
    aud_log* log = conmon_client_log(client);
    aud_errbuf text;
    aud_recv_slot slots[CONMON_CLIENT_RX_BATCH];
    for (unsigned i = 0; i < CONMON_CLIENT_RX_BATCH; ++i)
        slots[i] = {client->rx_buffers[i], sizeof client->rx_buffers[i], AUD_SUCCESS};
    aud_error result = aud_socket_recv_many(socket, slots, CONMON_CLIENT_RX_BATCH, received);
    if (result == AUD_ERR_INTERRUPTED) return result;
    for (unsigned i = 0; result == AUD_SUCCESS && i < *received; ++i) {
        // A callback of an earlier datagram may have closed the connection: the datagrams
        // read with it are dropped, as closing drops those still waiting.
        if (connection->socket != socket) break;
        if (slots[i].result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s: Error reading local socket: %s", step,
                           aud_error_to_string(slots[i].result, text));
            continue;
        }
        conmon_client_local_heard(connection);
        conmon_client_process_local_message(client, client->rx_buffers[i], slots[i].size);
    }
    if (result != AUD_SUCCESS && result != AUD_ERR_TIMEDOUT) {
        bool handled = (result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET) &&
                       conmon_client_local_on_socket_error(connection, result);
        if (!handled) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s: Error reading local socket: %s", step,
                           aud_error_to_string(result, text));
        }
    }
    return AUD_SUCCESS;
}

aud_error conmon_client_process_sockets_inner(conmon_client* client) {
    constexpr const char* step = "conmon_client_process_sockets_inner";
    unsigned received = 0;
    if (conmon_client_local_read_batch(client, &received) == AUD_ERR_INTERRUPTED)
        return AUD_ERR_INTERRUPTED;
    if (aud_env_get_event_loop(client->env) == nullptr) {
        aud_log* log = conmon_client_log(client);
        aud_errbuf text;
        aud_error result = conmon_channels_process_sockets(client->channels);
        if (result != AUD_SUCCESS) {
            aud_log_printf(log, AUD_LOG_ERROR, "%s: Error processing channels: %s", step,
                           aud_error_to_string(result, text));
        }
    }
    return AUD_SUCCESS;
}

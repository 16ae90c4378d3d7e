/*
 * Opens, uses and ends the client's UDP connection to the local service. Connecting fills in the
 * service address, opens and registers the socket, then sends CONNECT; the response, handled by
 * the receive code, moves the state from CONNECTING to CONNECTED and starts the watch. Outgoing
 * messages are built in the client's one transmit buffer, get their sequence number there and go
 * out through send_datagram, so a message must be sent before the next is built. Disconnecting, a
 * refused connect and a lost service all lead back to NO_CONNECTION with the socket closed, and
 * differ in whether DISCONNECT is sent and who is told.
 */
#include "dante/conmon/conmon_client_local.h"

#include <new>

#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"

namespace {

const char* state_text(uint16_t state) {
    return conmon_client_connection_state_to_string(state);
}

aud_log* log_of(const conmon_client_local* connection) {
    return conmon_client_log(connection->client);
}

// Every change of state is logged with the step that makes it and its reason.
void to_state(conmon_client_local* connection, uint16_t state, const char* step,
              const char* reason) {
    // Setting the state it already has is silent, so disconnecting an idle connection logs no
    // transition.
    if (connection->state == state) return;
    aud_log_printf(log_of(connection), AUD_LOG_INFO, "%s(%s): %s->%s (%s)\n",
                   "conmon_client_local_to_state_inner", step, state_text(connection->state),
                   state_text(state), reason);
    connection->state = state;
}

// Returns the number to use now and advances the counter. After 65535 the 16-bit addition gives 0,
// which is replaced by 1, so the numbers run 65534, 65535, 1, 2.
uint16_t next_sequence(conmon_client_local* connection) {
    uint16_t sequence = connection->sequence;
    connection->sequence = static_cast<uint16_t>(sequence + 1);
    if (connection->sequence == 0) connection->sequence = 1;
    return sequence;
}

void socket_event(int cause, aud_socket socket, unsigned set_index, void* context) {
    auto* connection = static_cast<conmon_client_local*>(context);
    // Calls for another cause than a fired event carry nothing to read and are dropped.
    if (cause != AUD_CAUSE_FIRED) return;
    if (set_index != AUD_SOCKET_SET_READ) {
        aud_log_printf(log_of(connection), AUD_LOG_ERROR,
                       "%s: unhandled event type %u for socket %d\n", "ccl_handle_socket_event",
                       set_index, socket);
        return;
    }
    // Processing may run client callbacks that disconnect, so nothing here relies on the
    // connection's socket or state afterwards.
    conmon_client_process_sockets_inner(connection->client);
}

// Takes the socket out of the event loop.
void unwatch(conmon_client_local* connection) {
    aud_event_loop* loop = aud_env_get_event_loop(connection->env);
    if (loop != nullptr && aud_socket_is_valid(connection->socket)) {
        // A null callback registered with ADD_OR_REPLACE displaces the socket_event that
        // open_socket installed. It needs the handle, so it has to run while the socket is still
        // open.
        aud_event_loop_set_socket_callback(loop, connection->socket, AUD_SOCKET_SET_READ, nullptr,
                                           nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    }
}

// Unwatches first: once the handle is closed the system may give its number to another socket,
// which the loop would then report to this connection. It can run twice for one failed connect, in
// send_connect and again in its caller; the second time unwatch finds no valid socket and does
// nothing.
void close_socket(conmon_client_local* connection) {
    unwatch(connection);
    aud_socket_close(&connection->socket);
}

// Sends the first `length` bytes of the transmit buffer. The sequence number must already be set
// in it. The length the socket call writes back stays in the local copy, so callers learn only the
// error.
aud_error send_datagram(conmon_client_local* connection, size_t length) {
    if (!aud_socket_is_valid(connection->socket)) return AUD_ERR_NOTCONN;
    aud_error result = aud_socket_send(connection->socket, connection->client->tx_buffer, &length);
    // The service's port is closed: noted, and acted on outside this call.
    if (result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET) {
        conmon_client_local_refused(connection);
    }
    return result;
}

// Best effort: a build or send failure is ignored, since the callers close the socket next either
// way. It overwrites the transmit buffer, so a request built there but not yet sent is lost.
void send_disconnect(conmon_client_local* connection) {
    conmon_client* client = connection->client;
    size_t length = 0;
    if (conmon_ipc_head_only_build(client->tx_buffer, sizeof client->tx_buffer,
                                   client->protocol_version, CONMON_IPC_OPCODE_DISCONNECT,
                                   &length) == AUD_SUCCESS) {
        conmon_client_local_send_no_slot(connection, length);
    }
}

// Fills in the service's address: 127.0.0.1 port 8900 unless configured otherwise.
aud_error pre_connect(conmon_client_local* connection) {
    // A reference, so the address filled in below stays in the client's configuration and later
    // connects find it already set.
    conmon_client_config& config = connection->client->config;
    if (config.server_address.len == 0 || config.server_address.sa.sa_family == 0) {
        aud_error result =
            aud_sockaddr_from_text(&config.server_address, AUD_AF_INET,
                                   CONMON_CLIENT_SERVER_ADDRESS, CONMON_CLIENT_SERVER_PORT);
        if (result != AUD_SUCCESS) {
            aud_log_printf(log_of(connection), AUD_LOG_ERROR, "%s: Unknown address %s port %s",
                           "conmon_client_pre_connect", CONMON_CLIENT_SERVER_ADDRESS, "8900");
            return result;
        }
    }
    // A configured address with port 0 keeps its host and gets the default port 8900; one with
    // port 9000 is left as it is.
    if (aud_sockaddr_get_port(&config.server_address) == 0) {
        aud_sockaddr_set_port(&config.server_address, CONMON_CLIENT_SERVER_PORT);
    }
    return AUD_SUCCESS;
}

aud_error open_socket(conmon_client_local* connection) {
    constexpr const char* step = "conmon_client_local_open_socket";
    aud_log* log = log_of(connection);
    // Opening over a valid handle would overwrite it and leak the old socket.
    if (aud_socket_is_valid(connection->socket)) {
        aud_log_printf(log, AUD_LOG_WARNING, "%s: Already connected", step);
        return AUD_ERR_ISCONN;
    }
    aud_error result =
        aud_socket_open_connected(&connection->socket, &connection->client->config.server_address);
    if (result != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_ERROR, "%s: Error initialising socket", step);
        return result;
    }
    aud_log_printf(log, AUD_LOG_DEBUG, "%s: opened conmon client socket %d\n", step,
                   connection->socket);
    // Failing to make the socket non-blocking is only logged; the connection goes on with the
    // socket as it is.
    if (aud_socket_set_blocking(connection->socket, 0) != AUD_SUCCESS) {
        aud_log_printf(log, AUD_LOG_WARNING, "%s: Could not set conmon socket %d to blocking", step,
                       connection->socket);
    }
    aud_event_loop* loop = aud_env_get_event_loop(connection->env);
    // Success without a loop: the socket stays open but nothing calls socket_event, so the
    // application has to have the sockets processed itself, or the CONNECT response is never read.
    if (loop == nullptr) {
        aud_log_printf(log, AUD_LOG_NOTICE,
                       "%s: No event loop in env, assuming application is managing sockets", step);
        return AUD_SUCCESS;
    }
    // The loop keeps the raw connection pointer as context, so the registration must be gone
    // before the connection is freed; conmon_client_local_delete sees to that by disconnecting
    // first.
    result = aud_event_loop_set_socket_callback(loop, connection->socket, AUD_SOCKET_SET_READ,
                                                socket_event, connection,
                                                AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log, AUD_LOG_WARNING,
                       "%s: Could not add ConMon socket %d to event loop: %s (%d)", step,
                       connection->socket, aud_error_to_string(result, text), result);
        // Closed directly because the registration failed and there is nothing to unwatch. The
        // error goes back to the connect, which then sends nothing.
        aud_socket_close(&connection->socket);
    }
    return result;
}

}  // namespace

// Sends CONNECT on the connect slot in the client's current protocol version. A failure to
// send closes the socket.
aud_error conmon_client_local_send_connect(conmon_client_local* connection,
                                           conmon_client_response_fn callback) {
    conmon_client* client = connection->client;
    // One CONNECT at a time: the single slot holds the number and callback of the one being
    // awaited. To send CONNECT again in an older version, the receive code frees the slot first.
    if (connection->connect_slot.in_use) return AUD_ERR_INVALIDSTATE;
    size_t length = 0;
    aud_error result =
        conmon_ipc_connect_build(client->tx_buffer, sizeof client->tx_buffer,
                                 client->protocol_version, client->config.name, &length);
    if (result != AUD_SUCCESS) return result;
    uint16_t sequence = next_sequence(connection);
    conmon_ipc_set_sequence(client->tx_buffer, sequence);
    result = send_datagram(connection, length);
    // The slot is claimed only after a successful send, so here there is none to free and the
    // callback is not called; the caller learns of the failure from the result alone.
    if (result != AUD_SUCCESS) {
        close_socket(connection);
        return result;
    }
    conmon_request_claim(&client->requests, &connection->connect_slot, CONMON_REQUEST_LOCAL,
                         conmon_client_run_time(client));
    // The receive code finds the slot by this number and then compares the opcode, so both must be
    // those of the datagram just sent.
    connection->connect_slot.number = sequence;
    connection->connect_slot.opcode = CONMON_IPC_OPCODE_CONNECT;
    connection->connect_slot.callback = callback;
    return AUD_SUCCESS;
}

const char* conmon_client_connection_state_to_string(uint16_t state) {
    switch (state) {
        case CONMON_CLIENT_NO_CONNECTION:
            return "NO_CONNECTION";
        case CONMON_CLIENT_CONNECTING:
            return "CONNECTING";
        case CONMON_CLIENT_CONNECTED:
            return "CONNECTED";
        case CONMON_CLIENT_RECONNECT_PENDING:
            return "RECONNECT_PENDING";
        default:
            // An unknown value still gives a printable string, so log calls can pass the result to
            // %s unchecked.
            return "???";
    }
}

const char* conmon_client_lost_reason_to_string(uint16_t reason) {
    switch (reason) {
        case CONMON_CLIENT_LOST_NONE:
            return "none";
        case CONMON_CLIENT_LOST_REFUSED:
            return "refused";
        case CONMON_CLIENT_LOST_SILENT:
            return "silent";
        case CONMON_CLIENT_LOST_FORGOTTEN:
            return "forgotten";
        case CONMON_CLIENT_LOST_UNANSWERED:
            return "unanswered";
        default:
            return "???";
    }
}

aud_error conmon_client_local_new(conmon_client* client, conmon_client_local** connection) {
    // The braces zero the fields not set below: no watch timer, a connect slot not in use, no lost
    // reason. The out-parameter is written only on success.
    auto* made = new (std::nothrow) conmon_client_local{};
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->client = client;
    made->env = client->env;
    made->socket = AUD_SOCKET_INVALID;
    made->state = CONMON_CLIENT_NO_CONNECTION;
    made->sequence = 1;
    *connection = made;
    return AUD_SUCCESS;
}

void conmon_client_local_delete(conmon_client_local* connection) {
    if (connection == nullptr) return;
    // Disconnecting uses the client's buffer, log and ready flags, so the client must still be
    // alive here. It also stops the watch before the timer is deleted and the memory freed.
    conmon_client_local_disconnect(connection);
    conmon_client_local_watch_delete(connection);
    delete connection;
}

aud_error conmon_client_local_connect(conmon_client_local* connection,
                                      conmon_client_response_fn callback) {
    constexpr const char* step = "conmon_client_local_connect_inner";
    if (connection->state != CONMON_CLIENT_NO_CONNECTION) {
        aud_log_printf(log_of(connection), AUD_LOG_WARNING,
                       "%s: Invalid state (Already connecting / connected)",
                       "conmon_client_local_connect");
        return AUD_ERR_INVALIDSTATE;
    }
    // Forgets how the previous connection ended, so an old lost reason or count of unanswered
    // requests does not carry over into this one.
    connection->lost_reason = CONMON_CLIENT_LOST_NONE;
    connection->unanswered = 0;
    aud_error result = pre_connect(connection);
    // Each step runs only if the one before succeeded, and the first error is the one returned.
    if (result == AUD_SUCCESS) result = open_socket(connection);
    if (result == AUD_SUCCESS) result = conmon_client_local_send_connect(connection, callback);
    if (result != AUD_SUCCESS) {
        close_socket(connection);
        return result;
    }
    // Set last, so a failed attempt never leaves NO_CONNECTION and the application can simply call
    // connect again.
    to_state(connection, CONMON_CLIENT_CONNECTING, step, "Connecting");
    return AUD_SUCCESS;
}

aud_error conmon_client_local_disconnect(conmon_client_local* connection) {
    constexpr const char* step = "conmon_client_local_disconnect_inner";
    conmon_client* client = connection->client;
    aud_log_printf(log_of(connection), AUD_LOG_INFO, "%s: disconnecting",
                   "conmon_client_local_disconnect");
    // Stopped first, so that the watch does not judge a connection that is being taken down.
    conmon_client_local_watch_stop(connection);
    if (aud_socket_is_valid(connection->socket)) {
        unwatch(connection);
        // Needs the socket still open, hence between unwatching and closing.
        send_disconnect(connection);
        aud_socket_close(&connection->socket);
    }
    conmon_client_reset_connection_data(client);
    to_state(connection, CONMON_CLIENT_NO_CONNECTION, step, "manual connection disconnected");
    // The client is not told, but its ready flags no longer claim a connection.
    conmon_client_update_ready(client);
    // Freed rather than ended: a connect still waiting for its response gets no callback when the
    // application disconnects.
    conmon_request_free(&connection->connect_slot);
    return AUD_SUCCESS;
}

aud_error conmon_client_local_send_request(conmon_client_local* connection,
                                           conmon_client_response_fn callback,
                                           conmon_client_request_id* request_id, size_t length) {
    conmon_client* client = connection->client;
    // CONNECTING passes this check, so a request may go out before the CONNECT response has
    // arrived.
    if (connection->state == CONMON_CLIENT_NO_CONNECTION) return AUD_ERR_NOTCONN;
    if (callback == nullptr && request_id == nullptr) {
        // A service without this flag answers anyway; that answer finds no slot and is only logged
        // by the receive code.
        if (client->server_flags & CONMON_IPC_SERVER_FLAG_NO_RESPONSE) {
            conmon_ipc_set_no_response(client->tx_buffer);
        }
        return conmon_client_local_send_no_slot(connection, length);
    }
    // Taken before the sequence number and the send, so that with no slot free nothing goes out
    // and no number is used up.
    conmon_request_slot* slot = conmon_request_alloc(&client->requests, CONMON_REQUEST_LOCAL,
                                                     conmon_client_run_time(client));
    if (slot == nullptr) return AUD_ERR_NOBUFS;
    uint16_t sequence = next_sequence(connection);
    conmon_ipc_set_sequence(client->tx_buffer, sequence);
    aud_error result = send_datagram(connection, length);
    if (result != AUD_SUCCESS) {
        conmon_request_free(slot);
        return result;
    }
    slot->number = sequence;
    // Read back from the message itself; a response with this number but another opcode ends the
    // request with INVALIDDATA.
    slot->opcode = conmon_ipc_get_opcode(client->tx_buffer);
    slot->callback = callback;
    // The id is the slot pointer itself. It is written only on success, so after an error the
    // caller's variable keeps its old value.
    if (request_id != nullptr) *request_id = slot;
    return AUD_SUCCESS;
}

aud_error conmon_client_local_send_no_slot(conmon_client_local* connection, size_t length) {
    // Messages without a slot draw from the same counter, so their answers do not carry the number
    // of a neighbouring request: if DISCONNECT takes 7, the next message takes 8.
    conmon_ipc_set_sequence(connection->client->tx_buffer, next_sequence(connection));
    return send_datagram(connection, length);
}

bool conmon_client_local_on_socket_error(conmon_client_local* connection, aud_error error) {
    if (connection->state == CONMON_CLIENT_CONNECTED) {
        // Only noted here, because ending the connection at once would pull it from under the
        // caller that is still reading.
        conmon_client_local_refused(connection);
        return true;
    }
    if (connection->state != CONMON_CLIENT_CONNECTING) return false;
    aud_log_printf(log_of(connection), AUD_LOG_INFO,
                   "%s: Got a CONNREFUSED while waiting for a connect response, aborting connect\n",
                   "conmon_client_local_on_socket_error");
    // The teardown comes before the connect callback, which therefore already sees a closed socket
    // and NO_CONNECTION. No DISCONNECT is sent, as nothing listens at the port. The state change
    // is logged with the same words as a manual disconnect; the line above tells the two apart.
    close_socket(connection);
    conmon_client_reset_connection_data(connection->client);
    to_state(connection, CONMON_CLIENT_NO_CONNECTION, "conmon_client_local_disconnect_inner",
             "manual connection disconnected");
    if (connection->connect_slot.in_use) {
        conmon_request_end(connection->client, &connection->connect_slot, error);
    }
    return true;
}

// Moves the connection to CONNECTED (from the connect response).
void conmon_client_local_set_connected(conmon_client_local* connection) {
    if (connection->state == CONMON_CLIENT_CONNECTED) return;
    to_state(connection, CONMON_CLIENT_CONNECTED, "conmon_client_local_on_connect_response",
             "manual connection completed");
    // Started before the client is told, because its callback may disconnect, which stops the
    // watch. The other way round, the watch would start on a connection already closed.
    conmon_client_local_watch_start(connection);
    conmon_client_on_connection_changed(connection->client);
}

void conmon_client_local_on_service_lost(conmon_client_local* connection,
                                         conmon_client_lost_reason reason) {
    conmon_client* client = connection->client;
    aud_log_printf(log_of(connection), AUD_LOG_ERROR, "%s: ConMon service lost (%s)\n",
                   "conmon_client_local_on_service_lost",
                   conmon_client_lost_reason_to_string(reason));
    conmon_client_local_watch_stop(connection);
    // A service that is only slow still holds this client: DISCONNECT ends its subscriptions
    // when the service reads it, so that a new client never finds the old one's beside it. A
    // service that refused or forgot the client holds nothing of it.
    if (reason == CONMON_CLIENT_LOST_SILENT || reason == CONMON_CLIENT_LOST_UNANSWERED) {
        send_disconnect(connection);
    }
    close_socket(connection);
    // Recorded before the client is told, so its callbacks can read why the connection ended. It
    // stays until the next connect clears it.
    connection->lost_reason = reason;
    conmon_client_reset_connection_data(client);
    to_state(connection, CONMON_CLIENT_NO_CONNECTION, "conmon_client_local_on_service_lost",
             "service lost");
    conmon_request_free(&connection->connect_slot);
    // The client is told last, when the socket, state and slot are settled. The state callback
    // receives only the client, so it has to look up the new state and reason itself.
    conmon_client_on_connection_changed(client);
    if (client->connection_state_callback != nullptr) client->connection_state_callback(client);
}

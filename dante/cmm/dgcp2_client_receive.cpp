// Receiving: every waiting datagram is checked against its head, restarts the wait for the
// server, and is handed on as a response to a request or as a server event.
#include <cstring>

#include "dante/cmm/dgcp2_client_internal.h"

namespace {

constexpr const char* kProcess = "dgcp2_client_process";

// Finds the request by the sequence number that sending left in its own message head. The in_use
// test matters because a released buffer can still carry the number of an earlier exchange. If two
// requests in use had the same number, the lower index would win.
dgcp2_request* request_for(dgcp2_client* client, uint16_t seqnum) {
    for (uint16_t i = 0; i < client->request_count; ++i) {
        dgcp2_request& request = client->requests[i];
        if (request.in_use && dgcp2_message_get_seqnum(&request.message) == seqnum) return &request;
    }
    return nullptr;
}

// Changes the state and stops the wait for the server, but tells nobody: each caller reports
// STATE_CHANGED itself, after this has run, so the callback already sees DISCONNECTED.
void set_disconnected(dgcp2_client* client) {
    client->state = DGCP2_STATE_DISCONNECTED;
    dgcp2_client_stop_recv_keepalive_timer(client);
}

// A response to a request of this client: the connection states follow CONNECT and
// DISCONNECT, then the request is released and the callback runs once.
void handle_response(dgcp2_client* client, dgcp2_request* request, const dgcp2_message* message) {
    // The opcode comes from the stored request and the status from the response, so the server's
    // own opcode field has no say in which branch runs.
    const uint16_t opcode = dgcp2_message_get_opcode(&request->message);
    const uint16_t status = dgcp2_message_get_status(message);
    uint32_t flags = DGCP2_EVENT_RESPONSE;
    if (opcode == DGCP2_OPCODE_CONNECT) {
        if (client->state == DGCP2_STATE_CONNECTING) {
            // Any status but RESPONSE refuses the connection. Status 130, for example, leads to
            // DISCONNECTED, flags 0x04 | 0x01 = 0x05 and the result NOBUFS.
            if (status == DGCP2_STATUS_RESPONSE) {
                client->state = DGCP2_STATE_CONNECTED;
            } else {
                set_disconnected(client);
            }
            flags |= DGCP2_EVENT_STATE_CHANGED;
        }
    } else if (opcode == DGCP2_OPCODE_DISCONNECT) {
        // The status is not looked at: whatever the server answers to DISCONNECT, the connection
        // is over. If the client is already DISCONNECTED, the callback gets RESPONSE without
        // STATE_CHANGED.
        if (client->state != DGCP2_STATE_DISCONNECTED) {
            set_disconnected(client);
            flags |= DGCP2_EVENT_STATE_CHANGED;
        }
    } else if (client->connection_oriented && client->state != DGCP2_STATE_CONNECTED) {
        return;
    }
    // Released before the callback runs, so the callback can already take this buffer for a new
    // request.
    dgcp2_client_release_request(client, request);
    dgcp2_client_notify(client, flags, request, message, dgcp2_status_to_error(status));
}

void dispatch(dgcp2_client* client, const dgcp2_message* message) {
    const uint16_t status = dgcp2_message_get_status(message);
    // NOT_CONNECTED is no sign of a living connection. Such an answer leaves the wait running, so
    // the receive interval can still expire while the server keeps sending it.
    if ((client->flags & DGCP2_CLIENT_FLAG_KEEPALIVES) && status != DGCP2_STATUS_NOT_CONNECTED) {
        aud_log_printf(client->log, AUD_LOG_DEBUG,
                       "%s: Got a server message, updating keepalives...\n", kProcess);
        // This has to come before the response is handled: a DISCONNECT response stops the wait
        // again, and restarting it afterwards would leave a timer running for a disconnected
        // client.
        dgcp2_client_update_recv_keepalive_timer(client);
    }
    const uint16_t seqnum = dgcp2_message_get_seqnum(message);
    if (status != DGCP2_STATUS_EVENT) {
        dgcp2_request* request = request_for(client, seqnum);
        if (request != nullptr) {
            // Requests are matched first, then the last keepalive. keepalive_sent guards
            // keepalive_seqnum, which means nothing before the first send. An answer to an older
            // keepalive ends in the log line below, though it has already restarted the wait.
            handle_response(client, request, message);
        } else if ((client->flags & DGCP2_CLIENT_FLAG_KEEPALIVES) && client->keepalive_sent &&
                   seqnum == client->keepalive_seqnum) {
            aud_log_printf(client->log, AUD_LOG_VERBOSE, "%s: Got a keepalive response\n",
                           kProcess);
        } else {
            aud_log_printf(client->log, AUD_LOG_INFO,
                           "%s: No active request for non-event message with seqnum 0x%04x: "
                           "ignoring message\n",
                           kProcess, seqnum);
        }
    } else if (client->state == DGCP2_STATE_CONNECTED) {
        // Outside CONNECTED an event is dropped without a log line.
        dgcp2_client_notify(client, DGCP2_EVENT_SERVER_EVENT, nullptr, message, AUD_SUCCESS);
    }
}

}  // namespace

aud_error dgcp2_client_process(dgcp2_client* client, aud_timeval* next_deadline) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_log_printf(client->log, AUD_LOG_VERBOSE, "%s: starting\n", kProcess);
    const bool with_source = client->flags & DGCP2_CLIENT_FLAG_SERVER_ADDRESS;
    // A callback may close the client; the loop ends with its socket.
    for (unsigned read = 0; read < DGCP2_CLIENT_READ_BATCH && aud_socket_is_valid(client->socket);
         ++read) {
        dgcp2_message* message = &client->received;
        // Set anew on every pass: it goes in as the room in the buffer and comes out as the number
        // of bytes received.
        size_t size = sizeof message->data;
        aud_sockaddr source{};
        const aud_error error =
            with_source ? aud_socket_recvfrom(client->socket, message->data, &size, &source)
                        : aud_socket_recv(client->socket, message->data, &size);
        // TIMEDOUT means that nothing is waiting. It is the normal end of the loop, not an error,
        // and the keepalive check below still runs.
        if (error == AUD_ERR_TIMEDOUT) {
            aud_log_printf(client->log, AUD_LOG_VERBOSE, "%s: timed out\n", kProcess);
            break;
        }
        if (error == AUD_ERR_CONNRESET) {
            aud_log_printf(client->log, AUD_LOG_ERROR,
                           "%s: error recving (CONNRESET): disconnecting\n", kProcess);
            set_disconnected(client);
            dgcp2_client_notify(client, DGCP2_EVENT_STATE_CHANGED, nullptr, nullptr,
                                AUD_ERR_CONNRESET);
            // Returns without touching the client again, since the callback may have closed it.
            return AUD_ERR_CONNRESET;
        }
        if (error != AUD_SUCCESS) {
            aud_errbuf text;
            aud_log_printf(client->log, AUD_LOG_ERROR, "%s: error recving: %s\n", kProcess,
                           aud_error_to_string(error, text));
            return error;
        }
        char source_text[64] = "";
        if (with_source) aud_sockaddr_to_text(&source, source_text, sizeof source_text);
        aud_log_printf(client->log, AUD_LOG_VERBOSE, "%s: read a message (size=%u source=%s\n",
                       kProcess, static_cast<unsigned>(size), source_text);
        // Dropped before dispatch, so a stranger's datagram can neither answer a request nor
        // restart the wait for the server. It still counts towards the batch, as do malformed
        // ones.
        if (with_source && !aud_sockaddr_equal(&source, &client->server)) {
            char server_text[64] = "";
            aud_sockaddr_to_text(&client->server, server_text, sizeof server_text);
            aud_log_printf(client->log, AUD_LOG_WARNING,
                           "%s: not from server (server=%s address=%s)\n", kProcess, server_text,
                           source_text);
            continue;
        }
        const aud_error check = dgcp2_message_check_received(message, size);
        if (check == AUD_ERR_INVALIDDATA) {
            aud_log_printf(client->log, AUD_LOG_WARNING, "%s: message too small (%u < %u)\n",
                           kProcess, static_cast<unsigned>(size), unsigned{message->head_size});
            continue;
        }
        if (check != AUD_SUCCESS) {
            aud_log_printf(
                client->log, AUD_LOG_WARNING, "%s: invalid size in message (msg=%u, recved=%u)\n",
                kProcess, unsigned{dgcp2_message_get_length(message)}, static_cast<unsigned>(size));
            continue;
        }
        // The message lies in client->received, which the next pass overwrites. A callback may
        // close the client here but must not delete it, because the loop condition reads its
        // socket next.
        dispatch(client, message);
    }
    // Nothing left to read, or a full batch (more may wait): without the event loop the
    // keepalives are checked here.
    if ((client->flags & DGCP2_CLIENT_FLAG_KEEPALIVES) && client->loop == nullptr &&
        client->state == DGCP2_STATE_CONNECTED) {
        // Only this path fills in next_deadline; every other return leaves it as the caller set
        // it.
        return dgcp2_client_check_keepalives(client, next_deadline);
    }
    return AUD_SUCCESS;
}

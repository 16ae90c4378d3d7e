/*
 * Runs the client end of a dgcp2 exchange over a socket the caller supplies, with a fixed pool of
 * request slots, a connection state and optional keepalives. After dgcp2_client_new and
 * dgcp2_client_initialise, a request is taken, its message is written, and
 * dgcp2_client_send_request checks the opcode against the state, sends the message and moves the
 * state on. With an event loop, a socket callback and two timers drive the client; without one,
 * neither is set up and only timestamps are kept. State changes are reported through the event
 * callback.
 */
#include <cstdlib>
#include <cstring>

#include "dante/cmm/dgcp2_client_internal.h"
#include "dante/runtime/aud_id64.h"

namespace {

// Normalised first, so that an interval is judged by its total and not by the sign of one part.
bool positive(const aud_timeval& t) {
    return aud_timeval_compare(aud_timeval_normalised(t), aud_timeval{0, 0}) > 0;
}

// The opcodes a connection-oriented client may send in a state.
bool allowed_in_state(uint32_t state, uint16_t opcode) {
    switch (state) {
        case DGCP2_STATE_DISCONNECTED:
            return opcode == DGCP2_OPCODE_CONNECT;
        case DGCP2_STATE_CONNECTING:
        case DGCP2_STATE_DISCONNECTING:
            // A connection attempt can be broken off and a DISCONNECT sent again; other requests
            // are refused in these states.
            return opcode == DGCP2_OPCODE_DISCONNECT;
        default:
            return opcode != DGCP2_OPCODE_CONNECT;
    }
}

// Registered with the client as context, so it has to be unregistered before the client is freed;
// dgcp2_client_close does that.
void on_readable(int, aud_socket, unsigned, void* context) {
    dgcp2_client_process(static_cast<dgcp2_client*>(context), nullptr);
}

// A request just sent pushes the next keepalive back by a full interval. With a loop the timer is
// restarted, otherwise last_send keeps the time. The null test matters after dgcp2_client_close,
// which deletes the timer but leaves the flag set.
void restart_send_keepalive(dgcp2_client* client) {
    if (!(client->flags & DGCP2_CLIENT_FLAG_KEEPALIVES)) return;
    if (client->loop != nullptr) {
        if (client->send_timer != nullptr) {
            aud_timer_start_recurring(client->send_timer, nullptr, &client->send_interval);
        }
    } else {
        aud_clock_now(&client->last_send);
    }
}

// The request has been sent: the connection states follow CONNECT and DISCONNECT.
void after_sent(dgcp2_client* client, dgcp2_request* request, uint16_t opcode) {
    // One request is tracked at a time: a later send takes the place of this one, whose slot stays
    // in use until it is released.
    client->active = request;
    if (opcode == DGCP2_OPCODE_CONNECT) {
        client->state = DGCP2_STATE_CONNECTING;
        dgcp2_client_notify(client, DGCP2_EVENT_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
        if (client->flags & DGCP2_CLIENT_FLAG_KEEPALIVES) {
            dgcp2_client_update_recv_keepalive_timer(client);
        }
    } else if (opcode == DGCP2_OPCODE_DISCONNECT) {
        // With keep_disconnecting the request stays active and the state waits in DISCONNECTING.
        // Otherwise nothing is awaited: the slot is released and the client is disconnected as
        // soon as the message is out.
        if (client->keep_disconnecting) {
            client->state = DGCP2_STATE_DISCONNECTING;
        } else {
            dgcp2_client_release_request(client, request);
            client->state = DGCP2_STATE_DISCONNECTED;
        }
        dgcp2_client_stop_recv_keepalive_timer(client);
        dgcp2_client_notify(client, DGCP2_EVENT_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
    }
    restart_send_keepalive(client);
}

}  // namespace

void dgcp2_client_notify(dgcp2_client* client, uint32_t flags, dgcp2_request* request,
                         const dgcp2_message* message, aud_error result) {
    if (client->callback == nullptr) return;
    // The event lives on the stack, so a callback must copy whatever it wants to keep after it
    // returns.
    const dgcp2_client_event event{flags, request, message, result};
    client->callback(client, &event, client->context);
}

aud_error dgcp2_client_new(aud_env* env, bool use_event_loop, uint8_t form, uint16_t request_count,
                           dgcp2_client** client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *client = nullptr;
    if (env == nullptr || (form != 1 && form != 2)) return AUD_ERR_INVALIDPARAMETER;
    aud_event_loop* loop = aud_env_get_event_loop(env);
    if (use_event_loop && loop == nullptr) return AUD_ERR_INVALIDPARAMETER;

    // Zeroed memory gives null timers, no callback and cleared flags, which the tests in the other
    // functions depend on.
    auto* made = static_cast<dgcp2_client*>(std::calloc(1, sizeof(dgcp2_client)));
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    if (request_count > 0) {
        made->requests =
            static_cast<dgcp2_request*>(std::calloc(request_count, sizeof(dgcp2_request)));
        if (made->requests == nullptr) {
            std::free(made);
            return AUD_ERR_NOMEMORY;
        }
    }
    made->env = env;
    made->log = aud_env_get_log(env);
    // A null loop is how the other functions recognise a client without an event loop, even if the
    // environment has one.
    made->loop = use_event_loop ? loop : nullptr;
    made->form = form;
    // Set explicitly, since a zeroed field could pass for a real socket.
    made->socket = AUD_SOCKET_INVALID;
    made->request_count = request_count;
    for (uint16_t i = 0; i < request_count; ++i) {
        dgcp2_message_init(&made->requests[i].message, form, nullptr);
    }
    dgcp2_message_init(&made->keepalive, form, nullptr);
    dgcp2_message_init(&made->received, form, nullptr);
    *client = made;
    return AUD_SUCCESS;
}

void dgcp2_client_delete(dgcp2_client* client) {
    if (client == nullptr) return;
    // Must come before the frees: it removes the socket callback and the timers, which hold this
    // pointer.
    dgcp2_client_close(client);
    std::free(client->requests);
    std::free(client);
}

aud_error dgcp2_client_initialise(dgcp2_client* client, const dgcp2_client_id* id,
                                  aud_socket socket, bool connection_oriented,
                                  bool keep_disconnecting, const aud_sockaddr* server) {
    if (client == nullptr || !aud_socket_is_valid(socket)) return AUD_ERR_INVALIDPARAMETER;
    if (id != nullptr) {
        client->id = *id;
    } else {
        aud_sockaddr local{};
        const aud_error error = aud_socket_get_local_address(socket, &local);
        if (error != AUD_SUCCESS) return error;
        // Without a given id the client is told apart by the socket's local port alone, the rest
        // being zero, so the socket must have its port by now.
        client->id = dgcp2_client_id{};
        client->id.port = aud_sockaddr_get_port(&local);
    }
    client->socket = socket;
    client->connection_oriented = connection_oriented;
    client->keep_disconnecting = keep_disconnecting;
    if (server != nullptr) {
        client->server = *server;
        client->flags |= DGCP2_CLIENT_FLAG_SERVER_ADDRESS;
    } else {
        // Without a server address dgcp2_client_send_message uses the plain send, so the socket
        // itself must already know its peer.
        client->flags &= ~DGCP2_CLIENT_FLAG_SERVER_ADDRESS;
    }
    // Each message holds its own copy of the id, so a new id has to be put into the request slots
    // as well as the keepalive and receive messages.
    if (client->form == 2) {
        for (uint16_t i = 0; i < client->request_count; ++i) {
            client->requests[i].message.client = client->id;
        }
        client->keepalive.client = client->id;
        client->received.client = client->id;
    }
    if (client->loop != nullptr) {
        const aud_error error = aud_event_loop_set_socket_callback(
            client->loop, socket, AUD_SOCKET_SET_READ, on_readable, client,
            AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        if (error != AUD_SUCCESS) return error;
    }
    char text[AUD_INSTANCE_ID_TEXT_SIZE];
    aud_log_printf(client->log, AUD_LOG_DEBUG, "%s: Client id is now %s\n",
                   "dgcp2_client_initialise",
                   aud_instance_id_to_text(&client->id.id, client->id.port, text));
    return AUD_SUCCESS;
}

aud_error dgcp2_client_set_keepalives(dgcp2_client* client, uint16_t version,
                                      const aud_timeval* send_interval,
                                      const aud_timeval* recv_interval) {
    if (client == nullptr || send_interval == nullptr || recv_interval == nullptr || version == 0) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    if (!positive(*send_interval) || !positive(*recv_interval)) return AUD_ERR_INVALIDPARAMETER;
    client->keepalive_version = version;
    client->send_interval = aud_timeval_normalised(*send_interval);
    client->recv_interval = aud_timeval_normalised(*recv_interval);
    // The keepalive's head is written here with the id as it stands, so dgcp2_client_initialise
    // has to be called first.
    client->keepalive.client = client->id;
    dgcp2_message_write_head(&client->keepalive, version, DGCP2_OPCODE_KEEPALIVE);
    client->flags |= DGCP2_CLIENT_FLAG_KEEPALIVES;
    // Both intervals count from this moment; a last_recv left at zero would look like a very long
    // silence.
    aud_clock_now(&client->last_send);
    client->last_recv = client->last_send;
    if (client->loop == nullptr) return AUD_SUCCESS;

    // Made once and kept until the client is closed; a second call re-arms them.
    if (client->send_timer == nullptr) {
        const aud_error error = aud_timer_new(client->loop, dgcp2_client_keepalive_send_timer,
                                              client, &client->send_timer);
        if (error != AUD_SUCCESS) return error;
    }
    // Only made here, not started: after_sent calls dgcp2_client_update_recv_keepalive_timer once
    // a CONNECT has gone out.
    if (client->recv_timer == nullptr) {
        const aud_error error = aud_timer_new(client->loop, dgcp2_client_keepalive_recv_timer,
                                              client, &client->recv_timer);
        if (error != AUD_SUCCESS) return error;
    }
    const aud_error error =
        aud_timer_start_recurring(client->send_timer, nullptr, &client->send_interval);
    if (error != AUD_SUCCESS) return error;
    // A wait for the server already under way keeps going with the new interval.
    if (aud_timer_is_running(client->recv_timer)) {
        return dgcp2_client_update_recv_keepalive_timer(client);
    }
    return AUD_SUCCESS;
}

aud_error dgcp2_client_set_event_callback(dgcp2_client* client,
                                          dgcp2_client_event_callback callback, void* context) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->callback = callback;
    client->context = context;
    return AUD_SUCCESS;
}

// Hands out the first free slot. NOTFOUND means the client was made without slots, NOBUFS that all
// are in use and one must be released first. The slot's message is not reset, so it still holds
// what its last use left there.
aud_error dgcp2_client_take_request(dgcp2_client* client, dgcp2_request** request) {
    if (client == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *request = nullptr;
    if (client->request_count == 0) return AUD_ERR_NOTFOUND;
    for (uint16_t i = 0; i < client->request_count; ++i) {
        dgcp2_request& candidate = client->requests[i];
        if (candidate.in_use) continue;
        candidate.in_use = true;
        *request = &candidate;
        return AUD_SUCCESS;
    }
    return AUD_ERR_NOBUFS;
}

dgcp2_message* dgcp2_request_get_message(dgcp2_request* request) {
    return request != nullptr ? &request->message : nullptr;
}

void dgcp2_client_release_request(dgcp2_client* client, dgcp2_request* request) {
    if (request == nullptr) return;
    request->in_use = false;
    // A stale active pointer would refer to a slot that dgcp2_client_take_request may hand out
    // again. Another request that is active stays so.
    if (client != nullptr && client->active == request) client->active = nullptr;
}

// On success the slot stays taken, except for a DISCONNECT that is not waited for. INVALIDSTATE
// releases the request here; after the other errors returned it is still taken and the caller has
// to release it or send it again.
aud_error dgcp2_client_send_request(dgcp2_client* client, dgcp2_request* request) {
    if (client == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const uint16_t opcode = dgcp2_message_get_opcode(&request->message);
    if (client->connection_oriented) {
        if (!allowed_in_state(client->state, opcode)) {
            dgcp2_client_release_request(client, request);
            return AUD_ERR_INVALIDSTATE;
        }
    } else if (opcode == DGCP2_OPCODE_CONNECT || opcode == DGCP2_OPCODE_DISCONNECT) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const aud_error error = dgcp2_client_send_message(client, &request->message);
    if (error == AUD_SUCCESS) {
        after_sent(client, request, opcode);
        return AUD_SUCCESS;
    }
    // Only a connection-oriented client gets this far with a DISCONNECT, as the check above turns
    // it down for the others. The caller sees success and the same event as after a normal
    // disconnect, without a wait in DISCONNECTING.
    if (opcode == DGCP2_OPCODE_DISCONNECT &&
        (error == AUD_ERR_CONNREFUSED || error == AUD_ERR_CONNRESET)) {
        // The server is gone already: the connection is over all the same.
        client->state = DGCP2_STATE_DISCONNECTED;
        dgcp2_client_release_request(client, request);
        dgcp2_client_stop_recv_keepalive_timer(client);
        dgcp2_client_notify(client, DGCP2_EVENT_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
        return AUD_SUCCESS;
    }
    return error;
}

aud_error dgcp2_client_send_message(dgcp2_client* client, dgcp2_message* message) {
    if (client == nullptr || message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The number is used up even when the send fails, so a repeated request goes out under a new
    // one.
    const uint16_t seqnum = client->seqnum++;
    dgcp2_message_set_seqnum(message, seqnum);
    size_t length = dgcp2_message_get_length(message);
    aud_log_printf(client->log, AUD_LOG_DEBUG,
                   "%s: sending message (seqnum=0x%04x, opcode=0x%04x len=0x%04zx)\n",
                   "dgcp2_client_send_message", seqnum, dgcp2_message_get_opcode(message), length);
    if (client->flags & DGCP2_CLIENT_FLAG_SERVER_ADDRESS) {
        return aud_socket_sendto(client->socket, message->data, &length, &client->server);
    }
    return aud_socket_send(client->socket, message->data, &length);
}

// Detaches the client from its loop and socket; the socket is not closed here, only forgotten. The
// callback is removed while the handle is still known. Cleared pointers and an invalid socket make
// a second call harmless, as when dgcp2_client_delete follows an explicit close.
void dgcp2_client_close(dgcp2_client* client) {
    if (client == nullptr) return;
    if (client->loop != nullptr && aud_socket_is_valid(client->socket)) {
        aud_event_loop_set_socket_callback(client->loop, client->socket, AUD_SOCKET_SET_READ,
                                           nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    }
    if (client->send_timer != nullptr) aud_timer_delete(client->send_timer);
    if (client->recv_timer != nullptr) aud_timer_delete(client->recv_timer);
    client->send_timer = nullptr;
    client->recv_timer = nullptr;
    client->socket = AUD_SOCKET_INVALID;
    // A client initialised again after this starts numbering its messages from 0.
    client->seqnum = 0;
}

uint32_t dgcp2_client_get_state(const dgcp2_client* client) {
    return client != nullptr ? client->state : DGCP2_STATE_DISCONNECTED;
}

aud_socket dgcp2_client_get_socket(const dgcp2_client* client) {
    return client != nullptr ? client->socket : AUD_SOCKET_INVALID;
}

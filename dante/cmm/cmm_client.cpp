/*
 * Runs one client of the local configuration manager over a dgcp2 client and a socket it owns.
 * cmm_client_init has to succeed before cmm_client_connect, because it opens the socket and fills
 * in the process record that CONNECT carries. Requests are taken, written and sent through
 * start_request and send_request, and CONNECT and SET_CONFIG then occupy the single active slot
 * until an event, a disconnect or a close empties it. Answers arrive through cmm_client_on_event,
 * which updates the fields that the getters expose.
 */
#include <cstdlib>
#include <cstring>

#include "dante/cmm/cmm_client_internal.h"
#include "dante/cmm/cmm_log.h"
#include "dante/cmm/cmm_records.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/dapi_component.h"
#include "dante/runtime/dapi_registry.h"

namespace {

constexpr aud_timeval kKeepaliveSendInterval{10, 0};
// One second more than three of the send intervals above (3 x 10 = 30).
constexpr aud_timeval kKeepaliveRecvInterval{31, 0};
constexpr const char* kServerAddress = "127.0.0.1";

aud_log* log_of(const cmm_client* client) {
    return aud_env_get_log(client->env);
}

// Takes the request and writes a head with the opcode into it.
aud_error start_request(cmm_client* client, uint16_t opcode, dgcp2_request** request) {
    const aud_error error = dgcp2_client_take_request(client->dgcp2, request);
    // If taking fails there is no request to give back, and callers see that from the pointer they
    // set to null beforehand. If only the head write fails, the request is already taken, so
    // callers must still hand it to send_request together with the error.
    if (error != AUD_SUCCESS) return error;
    return dgcp2_message_write_head(dgcp2_request_get_message(*request), CMM_PROTOCOL_VERSION,
                                    opcode);
}

// Sends a request written with start_request; a failure releases it.
aud_error send_request(cmm_client* client, dgcp2_request* request, aud_error written) {
    // An earlier write error skips the send, so a half-written message never goes out. Either kind
    // of failure releases the request, and the caller must not touch it afterwards.
    const aud_error error =
        written != AUD_SUCCESS ? written : dgcp2_client_send_request(client->dgcp2, request);
    if (error != AUD_SUCCESS) dgcp2_client_release_request(client->dgcp2, request);
    return error;
}

// Forgets the active request, giving it back to the dgcp2 client.
void drop_active(cmm_client* client) {
    // Raises no CMM_EVENT_REQUEST_DONE, unlike connection_lost, which reports the request it ends.
    if (client->active == nullptr) return;
    dgcp2_client_release_request(client->dgcp2, client->active);
    client->active = nullptr;
}

}  // namespace

cmm_client* cmm_client_new_with_env(aud_env* env) {
    if (env == nullptr) return nullptr;
    auto* client = static_cast<cmm_client*>(std::calloc(1, sizeof(cmm_client)));
    if (client == nullptr) return nullptr;
    client->env = env;
    // The zeroed record already means no active request, nothing known and
    // CMM_CONNECTION_INITIALISED (0), but 0 can be a real socket descriptor, so the invalid value
    // has to be set explicitly.
    client->socket = AUD_SOCKET_INVALID;
    dapi_registry* registry = dapi_registry_from_env(env);
    if (registry != nullptr) {
        client->component = dapi_core_component_new(registry, client, nullptr, nullptr);
        if (client->component == nullptr) {
            std::free(client);
            return nullptr;
        }
    }
    const bool use_loop = aud_env_get_event_loop(env) != nullptr;
    if (dgcp2_client_new(env, use_loop, 2, 1, &client->dgcp2) != AUD_SUCCESS) {
        dapi_component_release(client->component);
        std::free(client);
        return nullptr;
    }
    return client;
}

aud_error cmm_client_set_server_port(cmm_client* client, uint16_t port) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Only stored here; cmm_client_init reads it when it opens the socket, so a later change does
    // not move an open connection.
    client->server_port = port;
    return AUD_SUCCESS;
}

aud_error cmm_client_init(cmm_client* client, const char* process_name) {
    if (client == nullptr || process_name == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const uint16_t port = client->server_port != 0 ? client->server_port : CMM_DEFAULT_SERVER_PORT;
    aud_sockaddr server{};
    aud_error error = aud_sockaddr_from_text(&server, AUD_AF_INET, kServerAddress, port);
    if (error != AUD_SUCCESS) return error;
    // From here on the socket belongs to the client, even when a later step fails;
    // cmm_client_close or cmm_client_delete closes it.
    error = aud_socket_open_connected(&client->socket, &server);
    if (error != AUD_SUCCESS) return error;
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, "%s: opened cmm client socket %d\n",
                   "cmm_client_init", client->socket);
    error = aud_socket_set_blocking(client->socket, 0);
    if (error != AUD_SUCCESS) return error;
    // The dgcp2 client id is built from the socket's own port, which can be read only once the
    // socket is open.
    aud_sockaddr local{};
    error = aud_socket_get_local_address(client->socket, &local);
    if (error != AUD_SUCCESS) return error;

    const dgcp2_client_id id{{}, aud_sockaddr_get_port(&local)};
    error = dgcp2_client_initialise(client->dgcp2, &id, client->socket, true, false, nullptr);
    if (error != AUD_SUCCESS) return error;
    error = dgcp2_client_set_keepalives(client->dgcp2, CMM_PROTOCOL_VERSION,
                                        &kKeepaliveSendInterval, &kKeepaliveRecvInterval);
    if (error != AUD_SUCCESS) return error;
    error = dgcp2_client_set_event_callback(client->dgcp2, cmm_client_on_event, client);
    if (error != AUD_SUCCESS) return error;

    // This record is what CONNECT announces, and its id is what apply_state looks for among the
    // manager's processes to find this process's lock flag. Clearing it first also resets that
    // flag.
    std::memset(&client->process, 0, sizeof client->process);
    aud_strlcpy(client->process.name, process_name, sizeof client->process.name);
    return aud_get_process_id(&client->process.id);
}

void cmm_client_set_context(cmm_client* client, void* context) {
    if (client != nullptr) client->context = context;
}

void* cmm_client_get_context(const cmm_client* client) {
    return client != nullptr ? client->context : nullptr;
}

void cmm_client_set_event_callback(cmm_client* client, cmm_client_event_callback callback) {
    if (client != nullptr) client->callback = callback;
}

aud_error cmm_client_connect(cmm_client* client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (client->active != nullptr) return AUD_ERR_INVALIDSTATE;
    dgcp2_request* request = nullptr;
    aud_error error = start_request(client, DGCP2_OPCODE_CONNECT, &request);
    if (request == nullptr) return error;
    if (error == AUD_SUCCESS) {
        // The null offset is fine because the process record is the root of the message and
        // nothing has to point to it.
        error = cmm_process_write(dgcp2_request_get_message(request), &client->process, nullptr);
    }
    error = send_request(client, request, error);
    // Set only after a successful send, so a failed connect leaves the slot empty and can be tried
    // again at once.
    if (error == AUD_SUCCESS) client->active = request;
    return error;
}

aud_error cmm_client_disconnect(cmm_client* client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (client->connection_state == CMM_CONNECTION_INITIALISED) return AUD_SUCCESS;
    // Emptying the slot lets a disconnect go out while another request is under way. The
    // DISCONNECT request itself is not stored as active, so its response raises no
    // CMM_EVENT_REQUEST_DONE; the connection state changes later, when the dgcp2 client reports
    // its own change to connection_lost.
    drop_active(client);
    dgcp2_request* request = nullptr;
    const aud_error error = start_request(client, DGCP2_OPCODE_DISCONNECT, &request);
    if (request == nullptr) return error;
    return send_request(client, request, error);
}

aud_error cmm_client_set_system_config(cmm_client* client, const cmm_set_config_request* request) {
    if (client == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (client->active != nullptr) return AUD_ERR_INVALIDSTATE;
    constexpr const char* kName = "cmm_client_set_system_config";
    dgcp2_request* taken = nullptr;
    aud_error error = start_request(client, CMM_OPCODE_SET_CONFIG, &taken);
    if (taken == nullptr) return error;
    if (error == AUD_SUCCESS) {
        error = cmm_set_config_request_write(dgcp2_request_get_message(taken), request);
    }
    if (error == AUD_SUCCESS) {
        aud_log_printf(log_of(client), AUD_LOG_DEBUG,
                       "%s: Sending SET CONFIG request with config:\n", kName);
        cmm_set_config_request_log(log_of(client), AUD_LOG_DEBUG, "  ", request);
    }
    error = send_request(client, taken, error);
    if (error != AUD_SUCCESS) return error;
    // The outcome comes through the event callback: cmm_client_on_event matches this pointer,
    // clears it and reports the status, and a good response also brings the manager's new state.
    client->active = taken;
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, "%s: Sent request, request id is %p\n", kName,
                   static_cast<void*>(taken));
    return AUD_SUCCESS;
}

void cmm_client_close(cmm_client* client) {
    if (client == nullptr) return;
    // The request goes back while the dgcp2 client is still open, and the dgcp2 client is closed
    // before the socket it works on.
    drop_active(client);
    dgcp2_client_close(client->dgcp2);
    aud_socket_close(&client->socket);
}

void cmm_client_delete(cmm_client* client) {
    if (client == nullptr) return;
    cmm_client_close(client);
    dgcp2_client_delete(client->dgcp2);
    dapi_component_release(client->component);
    // Freed last, since the component and the dgcp2 callback were both given this pointer.
    std::free(client);
}

uint32_t cmm_client_get_connection_state(const cmm_client* client) {
    return client != nullptr ? client->connection_state : CMM_CONNECTION_INITIALISED;
}

bool cmm_client_is_request_active(const cmm_client* client) {
    return client != nullptr && client->active != nullptr;
}

const cmm_process* cmm_client_get_process(const cmm_client* client) {
    return client != nullptr ? &client->process : nullptr;
}

cmm_interface_list* cmm_client_get_edit_config(cmm_client* client) {
    // A working copy for the caller. cmm_client_set_system_config sends the request it is handed
    // and does not read this list.
    return client != nullptr ? &client->edit_config : nullptr;
}

const cmm_info* cmm_client_get_info(const cmm_client* client) {
    // Points into the client, so the contents can change with a later event and the pointer ends
    // with the client. After a lost connection the old bytes remain, but the flag hides them.
    return client != nullptr && client->info_known ? &client->info : nullptr;
}

const cmm_interface_list* cmm_client_get_options(const cmm_client* client) {
    return client != nullptr && client->options_known ? &client->options : nullptr;
}

const cmm_state* cmm_client_get_state(const cmm_client* client) {
    return client != nullptr && client->state_known ? &client->state : nullptr;
}

// What the configuration-manager client makes of its dgcp2 client's events: connection
// changes, responses to its requests, and the manager's options and state.
#include <cstring>

#include "dante/cmm/cmm_client_internal.h"
#include "dante/cmm/cmm_log.h"
#include "dante/cmm/cmm_records.h"
#include "dante/runtime/aud_log.h"

namespace {

constexpr const char* kOnEvent = "cmm_client_on_event";

aud_log* log_of(const cmm_client* client) {
    return aud_env_get_log(client->env);
}

// The format must hold two %s, the first for the callback's name and the second for the error
// text.
void log_error(const cmm_client* client, const char* format, aud_error error) {
    aud_errbuf text;
    aud_log_printf(log_of(client), AUD_LOG_ERROR, format, kOnEvent,
                   aud_error_to_string(error, text));
}

void set_connection_state(cmm_client* client, uint32_t state) {
    // Logged before the store, so that the line can show both the new and the old value.
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, "%s: state is now %u (was %u)\n",
                   "_cmm_client_set_connection_state", state, client->connection_state);
    client->connection_state = state;
}

// The connection is over: the active request ends and what the manager told is forgotten.
uint32_t connection_lost(cmm_client* client) {
    uint32_t flags = 0;
    // Each part adds its flag only if there was something to lose. A connected client with an
    // active request, options, a state and a set lock yields 0x01 + 0x08 + 0x10 + 0x04 + 0x02 =
    // 0x1f, while a second call yields 0 and so causes no callback.
    if (client->active != nullptr) {
        dgcp2_client_release_request(client->dgcp2, client->active);
        client->active = nullptr;
        flags |= CMM_EVENT_REQUEST_DONE;
    }
    // Info has no event flag of its own; a caller learns that it is gone from
    // CMM_EVENT_CONNECTION.
    client->info_known = false;
    if (client->options_known) {
        client->options_known = false;
        flags |= CMM_EVENT_OPTIONS;
    }
    if (client->state_known) {
        client->state_known = false;
        flags |= CMM_EVENT_STATE;
        // The lock flag was taken from a manager's state, so it falls together with that state.
        if (client->process.locked) {
            client->process.locked = false;
            flags |= CMM_EVENT_PROCESS_LOCK;
        }
    }
    if (client->connection_state != CMM_CONNECTION_INITIALISED) {
        set_connection_state(client, CMM_CONNECTION_INITIALISED);
        flags |= CMM_EVENT_CONNECTION;
    }
    return flags;
}

uint32_t connected(cmm_client* client, const dgcp2_message* response) {
    const dgcp2_body_view body = dgcp2_body_view_of(response);
    cmm_info info{};
    // Read into a local first, so an unreadable record leaves the stored info alone. The
    // connection still counts as made; cmm_client_get_info then keeps giving null if nothing was
    // known before.
    const aud_error error = cmm_info_read(&body, &info);
    if (error == AUD_SUCCESS) {
        client->info = info;
        client->info_known = true;
    } else {
        log_error(client, "%s: Error reading info: %s\n", error);
    }
    // Info is refreshed even when already connected, but the change is reported once only.
    if (client->connection_state == CMM_CONNECTION_CONNECTED) return 0;
    set_connection_state(client, CMM_CONNECTION_CONNECTED);
    return CMM_EVENT_CONNECTION;
}

// A state from the manager: stored when it differs from the one known, with this
// process's lock flag taken from it.
uint32_t apply_state(cmm_client* client, const cmm_state* state) {
    // The first state on a connection is reported even if it equals the bytes left from an earlier
    // one, because connection_lost cleared the flag. After that, a repeat of the same state
    // returns 0 and raises nothing.
    const bool was_known = client->state_known;
    client->state_known = true;
    if (was_known && cmm_state_equal(&client->state, state)) return 0;
    client->state = *state;
    uint32_t flags = CMM_EVENT_STATE;
    for (uint16_t i = 0; i < state->process_count && i < CMM_PROCESSES_MAX; ++i) {
        const cmm_process& process = state->processes[i];
        // Only the entry with this process's id matters. If it says locked while the client's flag
        // is false, the flag is set and the result is 0x10 + 0x04 = 0x14; if both agree, it is
        // 0x10 alone.
        if (process.id != client->process.id) continue;
        if (process.locked != client->process.locked) {
            client->process.locked = process.locked;
            flags |= CMM_EVENT_PROCESS_LOCK;
        }
        break;
    }
    return flags;
}

// Reads a state record from the message and applies it.
uint32_t read_state(cmm_client* client, const dgcp2_message* message, const char* heading) {
    const dgcp2_body_view body = dgcp2_body_view_of(message);
    cmm_state state{};
    const aud_error error = cmm_state_read(&body, &state);
    if (error != AUD_SUCCESS) {
        log_error(client, "%s: Error reading state: %s\n", error);
        return 0;
    }
    // The heading is itself the format and must hold exactly one %s, for the callback's name.
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, heading, kOnEvent);
    cmm_state_log(log_of(client), AUD_LOG_DEBUG, "  ", &state);
    return apply_state(client, &state);
}

uint32_t read_options(cmm_client* client, const dgcp2_message* message) {
    const dgcp2_body_view body = dgcp2_body_view_of(message);
    cmm_interface_list options{};
    const aud_error error = cmm_options_read(&body, &options);
    if (error != AUD_SUCCESS) {
        log_error(client, "%s: Error reading options: %s\n", error);
        return 0;
    }
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, "%s: options are:", kOnEvent);
    cmm_interface_list_log(log_of(client), AUD_LOG_DEBUG, "  ", &options);
    // Same rule as in apply_state: the first options on a connection are reported, and later ones
    // only when the list differs.
    const bool was_known = client->options_known;
    client->options_known = true;
    if (was_known && cmm_interface_list_equal(&client->options, &options)) return 0;
    client->options = options;
    return CMM_EVENT_OPTIONS;
}

}  // namespace

// Turns one dgcp2 event into at most one callback. The connection, response and server event parts
// run in that order, each adding to the same flags, so an event that both completes the connection
// and answers the CONNECT request is reported as 0x02 + 0x01 = 0x03.
void cmm_client_on_event(dgcp2_client* dgcp2, const dgcp2_client_event* event, void* context) {
    auto* client = static_cast<cmm_client*>(context);
    if (client == nullptr || event == nullptr) return;
    aud_log_printf(log_of(client), AUD_LOG_DEBUG, "%s: flags=0x%08x\n", kOnEvent, event->flags);
    const uint32_t state = dgcp2_client_get_state(dgcp2);
    const bool state_changed = event->flags & DGCP2_EVENT_STATE_CHANGED;
    uint32_t flags = 0;
    aud_error result = AUD_SUCCESS;

    // Tested first, so a failed connection is treated as lost whatever state the dgcp2 client is
    // in.
    if ((event->flags & DGCP2_EVENT_CONNECTION_FAILED) ||
        (state_changed &&
         (state == DGCP2_STATE_DISCONNECTED || state == DGCP2_STATE_DISCONNECTING))) {
        flags |= connection_lost(client);
    } else if (state_changed && state == DGCP2_STATE_CONNECTING) {
        if (client->connection_state != CMM_CONNECTION_CONNECTING) {
            set_connection_state(client, CMM_CONNECTION_CONNECTING);
            flags |= CMM_EVENT_CONNECTION;
        }
    } else if (state_changed && state == DGCP2_STATE_CONNECTED && event->message != nullptr) {
        flags |= connected(client, event->message);
    }

    if ((event->flags & DGCP2_EVENT_RESPONSE) && event->message != nullptr) {
        const uint16_t status = dgcp2_message_get_status(event->message);
        const dgcp2_message* sent = dgcp2_request_get_message(event->request);
        // The response is interpreted by the opcode of the request that was sent. This does not
        // depend on the active slot, so a SET_CONFIG answer updates the state even if its request
        // is no longer the active one.
        if (dgcp2_message_get_opcode(sent) == CMM_OPCODE_SET_CONFIG) {
            if (status != DGCP2_STATUS_RESPONSE) {
                // An error response carries no state record.
                aud_log_printf(log_of(client), AUD_LOG_ERROR, "%s: SET_CONFIG response status=%s\n",
                               kOnEvent, dgcp2_status_to_string(status));
            } else {
                flags |= read_state(client, event->message, "%s: SET_CONFIG: state is now:\n");
            }
        }
        // Only the active request ends here. A DISCONNECT is never stored in the slot, and a
        // request already ended by connection_lost above no longer matches, so neither is reported
        // by this step.
        if (event->request != nullptr && event->request == client->active) {
            client->active = nullptr;
            flags |= CMM_EVENT_REQUEST_DONE;
            result = dgcp2_status_to_error(status);
        }
    }

    if ((event->flags & DGCP2_EVENT_SERVER_EVENT) && event->message != nullptr) {
        switch (dgcp2_message_get_opcode(event->message)) {
            case CMM_OPCODE_OPTIONS:
                flags |= read_options(client, event->message);
                break;
            case CMM_OPCODE_STATE:
                flags |= read_state(client, event->message, "%s: state is:");
                break;
            default:
                break;
        }
    }

    // Called last, when all fields are up to date, so the getters already show the new values
    // inside the callback. An error in the dgcp2 event outranks the one derived from the response
    // status.
    if (flags != 0 && client->callback != nullptr) {
        const cmm_event out{flags, event->result != AUD_SUCCESS ? event->result : result};
        client->callback(client, &out);
    }
}

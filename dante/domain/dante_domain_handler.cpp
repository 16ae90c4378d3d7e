/*
 * Runs the client's session with a Domain Manager server: finding or being given the server,
 * identifying it and logging in, opening the TLS channel, shaking hands, and then receiving domain
 * lists and carrying DDP packets. Callbacks from the login, channel, discovery and timer move one
 * state variable forward through set_state. What they change gathers in a change record that
 * report hands to the client once per event. API operations run inside api_call, which holds such
 * reports back and leaves the outcome to the return value. A server must be known before a login
 * can start.
 */
#include "dante/domain/dante_domain_handler.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dante/domain/dante_domain_current.h"
#include "dante/domain/dante_domain_list.h"
#include "dante/domain/dapi_auth.h"
#include "dante/domain/ddm_discovery.h"
#include "dante/domain/ddm_domain_list_packet.h"
#include "dante/domain/ddm_frame.h"
#include "dante/domain/ddm_message.h"
#include "dante/domain/tls_tcp_client.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_memory.h"
#include "dante/runtime/aud_timer.h"

namespace {

// The client's internal states. 6 and 7 are never entered; everything from 5 to 11 is the
// login and the opening of the channel, reported as CONNECTING.
enum : uint32_t {
    // The numeric order matters: set_state, the API checks and in_channel_range compare states
    // with less-than and greater-than. States 3 and 4 can also be cast unchanged to the outward
    // enum.
    STATE_DISABLED = 0,        // no server known, no discovery
    STATE_DISCOVERING = 1,     // looking for the server
    STATE_DISCONNECTED = 2,    // server known, no session
    STATE_IDENTIFYING = 3,     // identifying the server over HTTPS
    STATE_IDENTIFIED = 4,      // server identified, login needed
    STATE_LOGGING_IN = 5,      // login request in progress
    STATE_CHANNEL = 8,         // TLS TCP channel connecting
    STATE_HELLO = 9,           // hello sent, awaiting "hello_response"
    STATE_HANDSHAKE = 10,      // handshake sent, awaiting its answer or the domain list
    STATE_LIST_IN_PARTS = 11,  // receiving a domain list in several packets
    STATE_CONNECTED = 12,
};

// The outward value of an internal state beyond the known ones.
constexpr uint32_t OUTWARD_UNKNOWN = 7;

// Room each domain list has from the start.
constexpr size_t INITIAL_LIST_CAPACITY = 4;

// The port of a server given without one.
constexpr uint16_t DEFAULT_SERVER_PORT = 8999;

// A packed list part whose last id lies above this completes the list.
constexpr uint16_t LAST_PART_ID = 0xFFFD;

// These are the states in which the channel's wake socket is watched and in which a closed channel
// ends the session.
bool in_channel_range(uint32_t state) {
    return state >= STATE_CHANNEL && state <= STATE_CONNECTED;
}

}  // namespace

// The whole session. It owns the login object, discovery, channel, timer and both lists, which
// dante_domain_handler_delete releases; the environment and the owner are borrowed pointers.
struct dante_domain_handler {
    aud_env* env = nullptr;
    dapi_handle* owner = nullptr;
    // Set by a login that starts with identification; it makes the two identification states read
    // as CONNECTING from outside.
    bool login_requested = false;
    uint32_t state = STATE_DISABLED;
    // True while the event loop really has the callback, so that it is neither added nor removed
    // twice.
    bool wake_registered = false;
    dante_domain_current current{};
    // The list in force, which the getters read.
    dante_domain_list domains{};
    // Work area: a received list or part is built here before it is applied to the list in force.
    dante_domain_list staging{};
    dapi_auth* auth = nullptr;
    ddm_client_url_discovery* discovery = nullptr;
    tls_tcp_client* channel = nullptr;
    TlsTrustSettings trust;
    std::string user;      // of a pending login, wiped once the login request is made
    std::string password;  // likewise
    // Taken from the login just before the channel opens; a value below 2 selects the opening
    // without hello.
    uint32_t service_protocol = 0;
    // True while this handler itself closes the channel, so the resulting closed report is not
    // taken for a lost connection.
    bool logout = false;
    uint32_t keepalive_seconds = DANTE_DOMAIN_HANDLER_DEFAULT_KEEPALIVE_SECONDS;
    // May be null, as the handler also works without a keepalive timer; uses of it must check.
    aud_timer* keepalive = nullptr;
    dante_domain_handler_changes_callback changes_callback = nullptr;
    void* changes_context = nullptr;
    dante_domain_handler_hooks hooks{};
    // True while an API operation runs, which makes report do nothing.
    bool in_call = false;
    // Gathers flags and the latest error between two reports.
    dante_domain_handler_changes changes{};
    ddm_discovery_settings discovery_settings;
};

namespace {

// Folds the internal states into those the client sees. State 9, for example, reaches the default
// case, lies below 12 and is given as CONNECTING.
dante_domain_handler_state outward_state(uint32_t state, bool login_requested) {
    switch (state) {
        case STATE_DISABLED:
            return DANTE_DOMAIN_HANDLER_STATE_DISABLED;
        case STATE_DISCOVERING:
            return DANTE_DOMAIN_HANDLER_STATE_DISCOVERING;
        case STATE_DISCONNECTED:
            return DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
        case STATE_IDENTIFYING:
        case STATE_IDENTIFIED:
            // Without a login request the state number itself is passed on, so identification is
            // visible as 3 or 4.
            return login_requested ? DANTE_DOMAIN_HANDLER_STATE_CONNECTING
                                   : static_cast<dante_domain_handler_state>(state);
        case STATE_CONNECTED:
            return DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
        default:
            return state < STATE_CONNECTED
                       ? DANTE_DOMAIN_HANDLER_STATE_CONNECTING
                       : static_cast<dante_domain_handler_state>(OUTWARD_UNKNOWN);
    }
}

// Overwrites the characters before clearing, since clear alone would only set the length to zero
// and leave the text in memory. OPENSSL_cleanse is used because a plain memset may be optimised
// away.
void wipe(std::string* text) {
    OPENSSL_cleanse(text->data(), text->size());
    text->clear();
}

void wipe_credentials(dante_domain_handler* handler) {
    wipe(&handler->user);
    wipe(&handler->password);
}

// Keeps one error: a second one before the next report replaces the first.
void set_error(dante_domain_handler* handler, aud_error error) {
    handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_ERROR;
    handler->changes.error = error;
}

// The two parts of a change travel differently. The flag waits for the next report, while the
// owner's hook is called at once, even during an API operation.
void follow_current(dante_domain_handler* handler, dante_domain_current_change change) {
    if (change.domain_changed) handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_CURRENT_DOMAIN;
    if (change.notify_owner && handler->hooks.domain_changed != nullptr) {
        handler->hooks.domain_changed(handler->owner);
    }
}

// Makes the received staging list the domain list and lets the current domain follow it.
aud_error apply_complete_list(dante_domain_handler* handler) {
    bool changed = false;
    const aud_error result =
        dante_domain_list_apply_complete(&handler->domains, &handler->staging, &changed);
    // On failure nothing is flagged and the current domain is not re-examined.
    if (result != AUD_SUCCESS) return result;
    if (changed) handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST;
    follow_current(handler, dante_domain_current_check(&handler->current, &handler->domains));
    return AUD_SUCCESS;
}

// Leaving the connected state: only the ad-hoc pseudo-domain remains, and it is current.
void forget_domains(dante_domain_handler* handler) {
    // Resetting with no extra room leaves the ad-hoc entry at index 0, which is the one made
    // current below.
    if (dante_domain_list_reset_with_adhoc(&handler->staging, 0) != AUD_SUCCESS) return;
    bool changed = false;
    if (dante_domain_list_apply_complete(&handler->domains, &handler->staging, &changed) ==
            AUD_SUCCESS &&
        changed) {
        handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST;
    }
    follow_current(handler,
                   dante_domain_current_make(&handler->current, handler->staging.entries[0]));
}

// Arms the timer for one interval. It is called on entering CONNECTED, after each keepalive and
// after each DDP packet sent, so outgoing traffic pushes the next keepalive back.
void start_keepalive(dante_domain_handler* handler) {
    if (handler->keepalive == nullptr) return;
    // Whole seconds and no fraction: a keepalive of 30 gives {30, 0}.
    const aud_timeval interval{static_cast<int32_t>(handler->keepalive_seconds), 0};
    aud_timer_start(handler->keepalive, nullptr, &interval);
}

// Lets the channel work off its pending events from the event loop. Other causes than a fired
// socket are ignored.
void handle_wake_socket(int cause, aud_socket, unsigned, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    tls_tcp_client_process_events(static_cast<dante_domain_handler*>(context)->channel);
}

// Brings the event loop registration in line with the wanted state and does nothing if it already
// is. During deletion of a half-built handler this early return also keeps a null channel from
// being asked for its socket.
void watch_wake_socket(dante_domain_handler* handler, bool watch) {
    if (watch == handler->wake_registered) return;
    const aud_socket socket = tls_tcp_client_get_wake_socket(handler->channel);
    // The flag stays as it was, so a later state change tries again.
    if (socket == AUD_SOCKET_INVALID) return;
    aud_event_loop* loop = aud_env_get_event_loop(handler->env);
    if (watch) {
        // Records the registration only when it succeeded; a failed one is tried again on the next
        // state change within the channel range.
        handler->wake_registered = aud_event_loop_set_socket_callback(
                                       loop, socket, AUD_SOCKET_SET_READ, handle_wake_socket,
                                       handler, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE) == AUD_SUCCESS;
    } else {
        aud_event_loop_set_socket_callback(loop, socket, AUD_SOCKET_SET_READ, nullptr, nullptr,
                                           AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        handler->wake_registered = false;
    }
}

// The only way the internal state changes.
void set_state(dante_domain_handler* handler, uint32_t state) {
    const uint32_t old = handler->state;
    // Entering the same state again has no side effects: no hook, no timer restart, no flag.
    if (state == old) return;
    // Both outward values are taken before anything changes, because flag and hook depend on what
    // the client can see, not on the internal number.
    const dante_domain_handler_state old_outward = outward_state(old, handler->login_requested);
    const dante_domain_handler_state new_outward = outward_state(state, handler->login_requested);
    const bool was_connected = old_outward == DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    const bool is_connected = new_outward == DANTE_DOMAIN_HANDLER_STATE_CONNECTED;

    // Runs while the state is still CONNECTED, so a domain-changed hook called from here precedes
    // the connection-changed hook below.
    if (old == STATE_CONNECTED) {
        forget_domains(handler);
        if (handler->keepalive != nullptr) aud_timer_cancel(handler->keepalive);
    }
    handler->state = state;
    // Comes after the state is stored, and the cancel above comes before; that way the timer runs
    // only for a connected session.
    if (state == STATE_CONNECTED) start_keepalive(handler);
    watch_wake_socket(handler, in_channel_range(state));
    // Falling back to DISCONNECTED or lower resets the login object, so the next login begins with
    // identification again.
    if (state < STATE_IDENTIFYING) dapi_auth_reset(handler->auth);
    // A token is of use only from the login until the handshake; any state before the login drops
    // it.
    if (state < STATE_LOGGING_IN) dapi_auth_drop_token(handler->auth);
    // Called when the new state, timer and socket are already in place, so the owner can query the
    // handler from the hook.
    if (was_connected != is_connected && handler->hooks.connection_changed != nullptr) {
        handler->hooks.connection_changed(handler->owner);
    }
    // Steps such as 8 to 9 to 10 all read as CONNECTING and therefore raise no flag.
    if (old_outward != new_outward) handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_STATE;
}

// The end of every event: one report of what accumulated, unless an API operation runs or a
// list arriving in parts is not complete yet.
void report(dante_domain_handler* handler) {
    // Flags held back here are not lost by this function: while a list arrives in parts they
    // gather until the completing part.
    if (handler->in_call || handler->state == STATE_LIST_IN_PARTS || handler->changes.flags == 0) {
        return;
    }
    if (handler->changes_callback != nullptr) {
        handler->changes_callback(&handler->changes, handler->changes_context);
    }
    // Only the flags are cleared. The error value stays but has meaning only together with the
    // error flag.
    handler->changes.flags = 0;
}

// Runs an API operation: what it changes synchronously is the caller's to see in the result.
template <typename Work>
aud_error api_call(dante_domain_handler* handler, Work work) {
    // Channel callbacks may run inside the work, for instance when logout closes the channel, and
    // must not report to a caller who is still waiting for the result.
    handler->in_call = true;
    const aud_error result = work();
    handler->in_call = false;
    // Drops what the work flagged; hooks have already been called by then.
    handler->changes.flags = 0;
    handler->changes.error = AUD_SUCCESS;
    return result;
}

// Ends the attempt with an error line on stderr. It does not report, so the calling event handler
// must do that, and error and state change then arrive together.
void fail(dante_domain_handler* handler, const char* line, aud_error error) {
    std::fputs(line, stderr);
    set_error(handler, error);
    set_state(handler, STATE_DISCONNECTED);
}

// Stops a running discovery; it is freed later (never inside its own callback).
void stop_discovery(dante_domain_handler* handler) {
    ddm_client_url_discovery_stop(handler->discovery);
}

// Used before a new discovery starts, after one fails to start, and on deletion. Clearing the
// pointer keeps a later call from deleting the same object twice.
void free_discovery(dante_domain_handler* handler) {
    ddm_client_url_discovery_delete(handler->discovery);
    handler->discovery = nullptr;
}

// How the channel checks the server, from where the login found the server trusted.
void configure_channel_check(dante_domain_handler* handler) {
    tls_tcp_client* channel = handler->channel;
    // The same channel object serves one session after another, so checks set for an earlier
    // server must not carry over.
    tls_tcp_client_clear_verification(channel);
    dapi_auth_trust_source source = DAPI_AUTH_TRUST_UNKNOWN;
    uint32_t api_version = 0;
    const char* fingerprint = nullptr;
    // The initial values above stand for whatever a getter does not supply.
    dapi_auth_get_trust_source(handler->auth, &source);
    dapi_auth_get_api_version(handler->auth, &api_version);
    dapi_auth_get_fingerprint(handler->auth, &fingerprint);
    if (source == DAPI_AUTH_TRUST_SYSTEM_STORE) {
        tls_tcp_client_verify_with_system_store(channel);
    } else if (source == DAPI_AUTH_TRUST_BUILT_IN_CA && fingerprint != nullptr) {
        // Version 1 servers with the built-in key need only the chain check against the
        // built-in CA; every other server is pinned to the key seen at login.
        if (api_version != 1 || handler->trust.pinnedFingerprint != fingerprint) {
            // Example: a built-in-CA server with API version 2 is pinned even if its fingerprint
            // equals the configured one; with version 1 that equality skips the pin.
            tls_tcp_client_pin_fingerprint(channel, fingerprint);
        }
    }
}

// Carries the results of the login over to the channel: protocol version, port, host and the way
// to check the server.
void open_channel(dante_domain_handler* handler) {
    const char* host = nullptr;
    uint16_t port = 0;
    dapi_auth_get_service_protocol_version(handler->auth, &handler->service_protocol);
    dapi_auth_get_service_port(handler->auth, &port);
    dapi_auth_get_server(handler->auth, &host, nullptr);
    configure_channel_check(handler);
    // A copy of its own, so the connect below does not depend on the login object's pointer
    // staying valid across the state change.
    const std::string server = host != nullptr ? host : "";
    // Precedes the connect: the state registers the wake socket, and handle_channel_state acts on
    // a connected channel only in this state.
    set_state(handler, STATE_CHANNEL);
    tls_tcp_client_connect(handler->channel, server.c_str(), port);
}

// Completion of both login requests, identification and login. The handler's state and that of the
// login object must match for a step forward; everything else ends in DISCONNECTED.
void handle_auth_result(void* context, dapi_auth_result result) {
    auto* handler = static_cast<dante_domain_handler*>(context);
    const dapi_auth_state auth_state = dapi_auth_get_state(handler->auth);
    if (result == DAPI_AUTH_RESULT_OK && handler->state == STATE_IDENTIFYING &&
        auth_state == DAPI_AUTH_IDENTIFIED) {
        set_state(handler, STATE_IDENTIFIED);
        if (handler->login_requested) {
            // Set before the request starts, so that its completion finds the state it expects.
            set_state(handler, STATE_LOGGING_IN);
            const aud_error started =
                dapi_auth__login(handler->auth, handler->user.c_str(), handler->password.c_str());
            // Done whether or not the request started; from here on the handler no longer holds
            // the credentials.
            wipe_credentials(handler);
            if (started != AUD_SUCCESS) fail(handler, "Unknown Error occurred.\n", started);
        }
    } else if (result == DAPI_AUTH_RESULT_OK && handler->state == STATE_LOGGING_IN &&
               auth_state == DAPI_AUTH_TOKEN_ACQUIRED) {
        open_channel(handler);
    } else {
        // A result of OK that fits neither step above also gets here and takes the default case,
        // ending as FAULT.
        switch (result) {
            case DAPI_AUTH_RESULT_UNAUTHORISED:
                fail(handler, "Request Unauthorised.\n", AUD_ERR_POLICY);
                break;
            case DAPI_AUTH_RESULT_CONNECT:
                fail(handler, "Failed to connect.\n", AUD_ERR_CONNREFUSED);
                break;
            case DAPI_AUTH_RESULT_TRANSFER:
                fail(handler, "Unknown connection error.\n", AUD_ERR_CONNREFUSED);
                break;
            case DAPI_AUTH_RESULT_TLS_HANDSHAKE:
                fail(handler, "SSL Handshake Error.\n", AUD_ERR_CONNREFUSED);
                break;
            case DAPI_AUTH_RESULT_PEER_CERTIFICATE:
                fail(handler, "CA Certificate Error.\n", AUD_ERR_CONNREFUSED);
                break;
            case DAPI_AUTH_RESULT_MALFORMED:
                fail(handler, "Response was malformed.\n", AUD_ERR_INVALIDDATA);
                break;
            default:
                fail(handler, "Unknown Error occurred.\n", AUD_ERR_FAULT);
                break;
        }
    }
    // One report covers every branch, including the error and state flags that fail leaves behind.
    report(handler);
}

// An empty payload is possible; type and size go to the channel as they are.
void send_frame(dante_domain_handler* handler, uint32_t type, const std::vector<uint8_t>& payload) {
    tls_tcp_client_send(handler->channel, type, payload.data(), payload.size());
}

// Sends the handshake with the login's token; the token is dropped once it is on its way.
void send_handshake(dante_domain_handler* handler) {
    const char* token = nullptr;
    size_t length = 0;
    dapi_auth_get_token(handler->auth, &token, &length);
    // The explicit length goes with the token pointer. Without a token the length is still its
    // initial 0 unless the getter changed it, which gives an empty text.
    std::string text(token != nullptr ? token : "", length);
    std::vector<uint8_t> payload;
    const aud_error made = ddm_message_handshake(text.c_str(), &payload);
    // The copy is wiped right after the message is built, before the result is looked at, so the
    // failure path leaves no token behind either.
    wipe(&text);
    if (made != AUD_SUCCESS) {
        std::fprintf(stderr, "%s: Failed to allocate json for handshake message.\n",
                     "handle_tls_tcp_client_message");
        return;
    }
    send_frame(handler, DDM_FRAME_JSON, payload);
    // The payload contains the token as well. Wiping it here relies on the send being finished
    // with the bytes when it returns.
    OPENSSL_cleanse(payload.data(), payload.size());
    dapi_auth_drop_token(handler->auth);
    set_state(handler, STATE_HANDSHAKE);
}

// Starts the session's exchange once the channel is up and ends the session when it closes. Closed
// reports outside the channel states change nothing.
void handle_channel_state(tls_tcp_client*, tls_tcp_client_state state, void* context) {
    auto* handler = static_cast<dante_domain_handler*>(context);
    if (state == TLS_TCP_CLIENT_CONNECTED && handler->state == STATE_CHANNEL) {
        // Servers below protocol 2 get the token at once: an opening frame of four zero bytes,
        // then the token frame, with no hello. Later ones get a JSON hello, and the token follows
        // in send_handshake.
        if (handler->service_protocol < 2) {
            const std::vector<uint8_t> opening(4, 0);
            send_frame(handler, DDM_FRAME_OPENING, opening);
            const char* token = nullptr;
            size_t length = 0;
            dapi_auth_get_token(handler->auth, &token, &length);
            // Sent as raw bytes with its length, not as JSON, and dropped from the login object
            // directly afterwards.
            tls_tcp_client_send(handler->channel, DDM_FRAME_TOKEN,
                                reinterpret_cast<const uint8_t*>(token), length);
            dapi_auth_drop_token(handler->auth);
            set_state(handler, STATE_HANDSHAKE);
        } else {
            std::vector<uint8_t> payload;
            if (ddm_message_hello(&payload) == AUD_SUCCESS) {
                send_frame(handler, DDM_FRAME_JSON, payload);
                set_state(handler, STATE_HELLO);
            } else {
                std::fprintf(stderr, "%s: Failed to allocate json for hello message.\n",
                             "handle_tls_tcp_client_state_changed");
            }
        }
    } else if (state == TLS_TCP_CLIENT_CLOSED && in_channel_range(handler->state)) {
        // A close of a channel this handler no longer uses (after a logout) reports nothing.
        set_state(handler, STATE_DISCONNECTED);
        // Only an unexpected close counts as an error; one made by this handler just changes the
        // state.
        if (!handler->logout) set_error(handler, AUD_ERR_NOTCONN);
        handler->logout = false;
    }
    report(handler);
}

// Applies one packed domain list part (frame type 3).
void process_domain_list(dante_domain_handler* handler, const uint8_t* packet, size_t length) {
    ddm_domain_list_range range{};
    // An unreadable packet is ignored, leaving the lists and the state as they were.
    if (ddm_domain_list_packet_read(packet, length, &handler->staging, &range) != AUD_SUCCESS) {
        return;
    }
    bool changed = false;
    aud_error applied = AUD_SUCCESS;
    // A part with an id range replaces just that range of the list in force. Without a range, or
    // with nothing to merge into, the packet is taken as the complete list.
    if (range.present && handler->domains.count > 0) {
        applied = dante_domain_list_merge(&handler->domains, &handler->staging, range.first,
                                          range.last, &changed);
        if (applied == AUD_SUCCESS && changed) {
            handler->changes.flags |= DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST;
        }
        if (applied == AUD_SUCCESS) {
            // The current domain may have been changed or removed by the part, so it is checked
            // again even if the merge reports no difference.
            follow_current(handler,
                           dante_domain_current_check(&handler->current, &handler->domains));
        }
    } else {
        applied = apply_complete_list(handler);
    }
    if (applied != AUD_SUCCESS) return;
    // A part ending at id 0x0100 leaves the session waiting for more, while one ending at 0xFFFE
    // completes the list. The list is applied first, so the connection hook already sees the new
    // domains. In CONNECTED the call has no effect.
    if (!range.present || range.last > LAST_PART_ID) set_state(handler, STATE_CONNECTED);
}

// Applies the domains of a JSON "domain_list" as a complete list.
void process_json_domain_list(dante_domain_handler* handler, const ddm_message& message) {
    // Has to make room for all domains of the message behind the ad-hoc entry, because the loop
    // below appends without checking the capacity.
    if (dante_domain_list_reset_with_adhoc(&handler->staging, message.domains.size()) !=
        AUD_SUCCESS) {
        return;
    }
    for (const dante_domain& domain : message.domains) {
        handler->staging.entries[handler->staging.count++] = domain;
    }
    apply_complete_list(handler);
}

// The parse outcome is read from the message kind, so a malformed message arrives as its own case
// and is dropped.
void handle_json(dante_domain_handler* handler, const uint8_t* payload, size_t length) {
    ddm_message message;
    ddm_message_parse(payload, length, &message);
    switch (message.kind) {
        case DDM_MESSAGE_MALFORMED:
            return;
        case DDM_MESSAGE_HELLO_RESPONSE:
            // The state test keeps a repeated response from triggering a second handshake.
            if (handler->state == STATE_HELLO) send_handshake(handler);
            return;
        case DDM_MESSAGE_HANDSHAKE_RESPONSE:
            // A response without an error does nothing here: it is the domain list that completes
            // the connection.
            if (handler->state == STATE_HANDSHAKE && message.handshake_error != AUD_SUCCESS) {
                // The refused session's channel is closed, so a new login opens a new one.
                set_error(handler, message.handshake_error);
                // Covers a closed report made from inside the close. Without the flag it would
                // replace the handshake's error with NOTCONN.
                handler->logout = true;
                tls_tcp_client_close(handler->channel);
                // If the close made no report, nothing else has cleared the flag.
                handler->logout = false;
                // Has no effect if the closed report already moved the state.
                set_state(handler, STATE_DISCONNECTED);
                report(handler);
            }
            return;
        case DDM_MESSAGE_DOMAIN_LIST:
            // Unlike the packed list, the JSON list moves the state before it is applied, so the
            // connection hook runs ahead of the domain changes. Both still go into the single
            // report below.
            if (handler->state == STATE_HANDSHAKE) set_state(handler, STATE_CONNECTED);
            if (handler->state == STATE_CONNECTED) {
                process_json_domain_list(handler, message);
                report(handler);
            }
            return;
        case DDM_MESSAGE_UNKNOWN:
            std::fprintf(stderr, "%s: Unrecognised type for json message (type=%s).\n",
                         "handle_tls_tcp_client_message", message.type.c_str());
            return;
    }
}

// Sorts incoming frames by type. The state tests in the cases drop frames that arrive too early or
// after the session has ended.
void handle_channel_message(tls_tcp_client*, uint32_t type, const uint8_t* payload, size_t length,
                            void* context) {
    auto* handler = static_cast<dante_domain_handler*>(context);
    switch (type) {
        case DDM_FRAME_DDP:
            if (handler->state == STATE_CONNECTED && handler->hooks.ddp_packet != nullptr) {
                handler->hooks.ddp_packet(handler->owner, payload, length);
            }
            break;
        case DDM_FRAME_DOMAIN_LIST:
            // The first packed list answers the handshake. If it is already complete,
            // process_domain_list goes on to CONNECTED within the same call, and the client gets
            // one report for both steps.
            if (handler->state == STATE_HANDSHAKE) set_state(handler, STATE_LIST_IN_PARTS);
            if (handler->state == STATE_LIST_IN_PARTS || handler->state == STATE_CONNECTED) {
                process_domain_list(handler, payload, length);
                report(handler);
            }
            break;
        case DDM_FRAME_JSON:
            handle_json(handler, payload, length);
            break;
        // Unknown frame types are ignored, leaving the session running.
        default:
            break;
    }
}

void handle_keepalive(int, aud_timer* timer) {
    auto* handler = static_cast<dante_domain_handler*>(aud_timer_get_context(timer));
    // A timer that fires after the session has ended sends nothing and is not armed again.
    if (handler->state != STATE_CONNECTED) return;
    tls_tcp_client_send(handler->channel, DDM_FRAME_KEEPALIVE, nullptr, 0);
    // The timer is armed for one interval at a time, so the next one must be requested here.
    start_keepalive(handler);
}

void handle_server_found(void* context, const char* host, uint16_t port) {
    auto* handler = static_cast<dante_domain_handler*>(context);
    // Takes the first server found; later finds arrive in another state and are ignored.
    if (handler->state != STATE_DISCOVERING) return;
    // Stopped but not freed, because this runs inside the discovery's own callback. The object is
    // freed by the next start or on deletion.
    stop_discovery(handler);
    // An address the login object refuses leaves no usable server, hence DISABLED with an error
    // instead of DISCONNECTED.
    if (dapi_auth_set_server(handler->auth, host, port) != AUD_SUCCESS) {
        set_error(handler, AUD_ERR_INVALIDDATA);
        set_state(handler, STATE_DISABLED);
    } else {
        set_state(handler, STATE_DISCONNECTED);
    }
    report(handler);
}

// Creates the parts in turn and stops at the first failure that matters. What was made so far
// stays in the handler, and the caller frees it through dante_domain_handler_delete.
aud_error make_parts(dante_domain_handler* handler) {
    aud_error result = aud_timer_new(aud_env_get_event_loop(handler->env), handle_keepalive,
                                     handler, &handler->keepalive);
    if (result != AUD_SUCCESS) {
        std::fprintf(stderr, "%s: Failed to allocate keepalive timer\n",
                     "dante_domain_handler_new");
        // Not fatal: the result is overwritten by the next step, and the null pointer makes the
        // keepalive functions do nothing.
        handler->keepalive = nullptr;
    }
    result = dapi_auth_new(handler->env, &handler->auth);
    if (result != AUD_SUCCESS) return result;
    dapi_auth_set_context(handler->auth, handler);
    dapi_auth_set_completion_callback(handler->auth, handle_auth_result);
    dapi_auth_set_trust_settings(handler->auth, handler->trust);
    result = tls_tcp_client_new(handler->env, DDM_SYNC_SERVER, DDM_SYNC_CLIENT, &handler->channel);
    if (result != AUD_SUCCESS) return result;
    tls_tcp_client_set_trust_settings(handler->channel, handler->trust);
    result =
        tls_tcp_client_set_ca_certificate(handler->channel, handler->trust.builtInCaPem.c_str());
    if (result != AUD_SUCCESS) return result;
    result = dante_domain_list_reserve(&handler->domains, INITIAL_LIST_CAPACITY);
    if (result == AUD_SUCCESS)
        result = dante_domain_list_reserve(&handler->staging, INITIAL_LIST_CAPACITY);
    if (result != AUD_SUCCESS) return result;
    tls_tcp_client_set_context(handler->channel, handler);
    tls_tcp_client_set_state_callback(handler->channel, handle_channel_state);
    tls_tcp_client_set_message_callback(handler->channel, handle_channel_message);
    // Guarantees an ad-hoc entry at index 0, which dante_domain_handler_new reads straight after
    // this.
    return dante_domain_list_reset_with_adhoc(&handler->domains, 0);
}

}  // namespace

const char* dante_domain_handler_state_to_string(dante_domain_handler_state state) {
    switch (state) {
        case DANTE_DOMAIN_HANDLER_STATE_DISABLED:
            return "DISABLED";
        case DANTE_DOMAIN_HANDLER_STATE_DISCOVERING:
            return "DISCOVERING";
        case DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED:
            return "DISCONNECTED";
        case DANTE_DOMAIN_HANDLER_STATE_CONNECTING:
            return "CONNECTING";
        case DANTE_DOMAIN_HANDLER_STATE_CONNECTED:
            return "CONNECTED";
    }
    // Reached by numbers without a case above, such as the outward value 7.
    return "???";
}

uint32_t dante_domain_handler_changes_get_flags(const dante_domain_handler_changes* changes) {
    return changes != nullptr ? changes->flags : 0;
}

aud_error dante_domain_handler_changes_get_error(const dante_domain_handler_changes* changes) {
    return changes != nullptr ? changes->error : AUD_SUCCESS;
}

// Builds the handler and hands it out only when complete; on failure the output stays null. Hooks
// and keepalive interval are copied from the caller.
aud_error dante_domain_handler_new(aud_env* env, dapi_handle* owner,
                                   const dante_domain_handler_hooks* hooks,
                                   const uint32_t* keepalive_seconds,
                                   dante_domain_handler** handler) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *handler = nullptr;
    if (env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* made = new (std::nothrow) dante_domain_handler;
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->env = env;
    made->owner = owner;
    // Lets the changes callback find the handler from the change record it is given.
    made->changes.handler = made;
    // Must be in place before make_parts, which passes these settings to the login object and the
    // channel.
    made->trust = TlsTrustSettings::defaults();
    if (hooks != nullptr) made->hooks = *hooks;
    if (keepalive_seconds != nullptr) made->keepalive_seconds = *keepalive_seconds;

    const aud_error result = make_parts(made);
    if (result != AUD_SUCCESS) {
        // Deletion copes with members that were not created, since they all start out null or
        // empty.
        dante_domain_handler_delete(made);
        return result;
    }
    // The current record is still all zero here, so the ad-hoc domain counts as a change and the
    // domain-changed hook runs before the caller has received the handler.
    follow_current(made, dante_domain_current_make(&made->current, made->domains.entries[0]));
    // The starting domain is no news for the client, so it must not turn up in the first report.
    made->changes.flags = 0;
    *handler = made;
    return AUD_SUCCESS;
}

void dante_domain_handler_delete(dante_domain_handler* handler) {
    if (handler == nullptr) return;
    // First of all, while the channel that supplies the socket still exists; afterwards the event
    // loop no longer holds a pointer to this handler through it.
    watch_wake_socket(handler, false);
    wipe_credentials(handler);
    // Goes before the channel, because the timer's callback sends on it.
    if (handler->keepalive != nullptr) aud_timer_delete(handler->keepalive);
    dapi_auth_delete(handler->auth);
    tls_tcp_client_delete(&handler->channel);
    free_discovery(handler);
    dante_domain_list_free(&handler->domains);
    dante_domain_list_free(&handler->staging);
    delete handler;
}

void dante_domain_handler_set_changes_callback(dante_domain_handler* handler,
                                               dante_domain_handler_changes_callback callback,
                                               void* context) {
    if (handler == nullptr) return;
    // With a null callback, report still clears the gathered flags, so a callback set later does
    // not receive old changes.
    handler->changes_callback = callback;
    handler->changes_context = context;
}

aud_error dante_domain_handler_set_trust_settings(dante_domain_handler* handler,
                                                  const TlsTrustSettings& settings) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Allowed in states 0 to 2 only: login object and channel must work under the same settings
    // throughout a session.
    if (handler->state > STATE_DISCONNECTED) return AUD_ERR_INVALIDSTATE;
    handler->trust = settings;
    dapi_auth_set_trust_settings(handler->auth, settings);
    tls_tcp_client_set_trust_settings(handler->channel, settings);
    return tls_tcp_client_set_ca_certificate(handler->channel, settings.builtInCaPem.c_str());
}

aud_error dante_domain_handler_set_discovery_settings(dante_domain_handler* handler,
                                                      const ddm_discovery_settings& settings) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Only stored here; the settings are handed over at the next start_discovery.
    handler->discovery_settings = settings;
    return AUD_SUCCESS;
}

aud_error dante_domain_handler_start_discovery(dante_domain_handler* handler,
                                               uint32_t interface_index) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return api_call(handler, [&] {
        // Possible with no server or with a known one, but not while a discovery or a session is
        // under way.
        if (handler->state != STATE_DISABLED && handler->state != STATE_DISCONNECTED) {
            return AUD_ERR_INVALIDSTATE;
        }
        // An earlier discovery was only stopped, and here, outside its callback, it can be freed.
        free_discovery(handler);
        // Interface 0 means any: the first interface that is up is used. With interface 1 down and
        // 3 up, the result is 3.
        if (interface_index == 0) {
            aud_interface* list = nullptr;
            unsigned count = 0;
            const aud_error listed = aud_interface_list_with_env(handler->env, &list, &count);
            if (listed != AUD_SUCCESS) return listed;
            for (unsigned i = 0; i < count && interface_index == 0; ++i) {
                if (list[i].up) interface_index = list[i].index;
            }
            // The list is freed before the result is judged, so the not-found return leaks
            // nothing.
            aud_free(list);
            if (interface_index == 0) return AUD_ERR_NOTFOUND;
        }
        aud_error result = ddm_client_url_discovery_new(handler->env, &handler->discovery,
                                                        handle_server_found, handler);
        if (result != AUD_SUCCESS) return result;
        ddm_client_url_discovery_set_interface(handler->discovery, interface_index);
        ddm_client_url_discovery_set_settings(handler->discovery, handler->discovery_settings);
        result = ddm_client_url_discovery_start(handler->discovery);
        if (result != AUD_SUCCESS) {
            free_discovery(handler);
            return result;
        }
        // Entered only after a successful start; a failed one leaves the state as it was.
        set_state(handler, STATE_DISCOVERING);
        return AUD_SUCCESS;
    });
}

aud_error dante_domain_handler_stop_discovery(dante_domain_handler* handler) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return api_call(handler, [&] {
        if (handler->state != STATE_DISCOVERING) return AUD_ERR_INVALIDSTATE;
        stop_discovery(handler);
        // A server known before the discovery is not returned to: the state becomes DISABLED, not
        // DISCONNECTED.
        set_state(handler, STATE_DISABLED);
        return AUD_SUCCESS;
    });
}

aud_error dante_domain_handler_connect_to_host(dante_domain_handler* handler, const char* host,
                                               uint16_t port) {
    if (handler == nullptr || host == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return api_call(handler, [&] {
        // The server can be changed only without a session, that is in states 0 to 2.
        if (handler->state > STATE_DISCONNECTED) return AUD_ERR_INVALIDSTATE;
        if (handler->state == STATE_DISCOVERING) {
            stop_discovery(handler);
            // Passing through DISABLED means that a refused address below leaves the handler there
            // instead of in DISCOVERING with a stopped discovery.
            set_state(handler, STATE_DISABLED);
        }
        const aud_error result =
            dapi_auth_set_server(handler->auth, host, port != 0 ? port : DEFAULT_SERVER_PORT);
        if (result != AUD_SUCCESS) return result;
        // Does nothing if a server was known already; the new address then simply replaces the old
        // one.
        set_state(handler, STATE_DISCONNECTED);
        return AUD_SUCCESS;
    });
}

// Starts a login and returns before it has finished; SUCCESS means the request is under way, and
// its outcome comes through the changes callback. From DISCONNECTED the server is identified
// first.
aud_error dante_domain_handler_login(dante_domain_handler* handler, const char* user,
                                     const char* password) {
    if (handler == nullptr || user == nullptr || password == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    return api_call(handler, [&] {
        // The server is identified already, so the credentials go straight into the request and
        // are not stored.
        if (handler->state == STATE_IDENTIFIED) {
            set_state(handler, STATE_LOGGING_IN);
            const aud_error result = dapi_auth__login(handler->auth, user, password);
            if (result != AUD_SUCCESS) set_state(handler, STATE_DISCONNECTED);
            return result;
        }
        if (handler->state != STATE_DISCONNECTED) return AUD_ERR_INVALIDSTATE;
        uint16_t port = 0;
        if (dapi_auth_get_server(handler->auth, nullptr, &port) != AUD_SUCCESS) {
            return AUD_ERR_NOTSUPPORTED;
        }
        // Set before the state change, so the client sees CONNECTING straight away and not the
        // identification states.
        handler->login_requested = true;
        // Kept until handle_auth_result has the identification and can send the login.
        handler->user = user;
        handler->password = password;
        // Precedes the request, because its completion is accepted only in this state.
        set_state(handler, STATE_IDENTIFYING);
        const aud_error result = dapi_auth__identify(handler->auth);
        if (result != AUD_SUCCESS) {
            wipe_credentials(handler);
            set_state(handler, STATE_DISCONNECTED);
        }
        return result;
    });
}

// Ends a session or a login in progress, whichever stage it has reached. The known server is kept,
// so a new login can follow directly.
aud_error dante_domain_handler_logout(dante_domain_handler* handler) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return api_call(handler, [&] {
        if (handler->state <= STATE_DISCONNECTED) return AUD_ERR_INVALIDSTATE;
        // Makes a closed report that arrives during the close count as intended and not as an
        // error.
        handler->logout = true;
        tls_tcp_client_close(handler->channel);
        // Without an open channel no closed report clears the flag: a later channel's loss
        // must still be reported.
        handler->logout = false;
        // A login that was still waiting for identification has stored credentials.
        wipe_credentials(handler);
        // Also resets the login object and, when coming from CONNECTED, reduces the domains to the
        // ad-hoc one.
        set_state(handler, STATE_DISCONNECTED);
        return AUD_SUCCESS;
    });
}

aud_error dante_domain_handler_get_server_address(const dante_domain_handler* handler,
                                                  const char** host, uint16_t* port) {
    if (handler == nullptr || host == nullptr || port == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // From DISCONNECTED upwards a server is known; below that there is none to give.
    if (handler->state < STATE_DISCONNECTED) return AUD_ERR_INVALIDSTATE;
    return dapi_auth_get_server(handler->auth, host, port);
}

size_t dante_domain_handler_get_domain_count(const dante_domain_handler* handler) {
    return handler != nullptr ? handler->domains.count : 0;
}

dante_domain dante_domain_handler_get_domain_by_index(const dante_domain_handler* handler,
                                                      size_t index) {
    // Handler null or index out of range gives the all-zero record, which stands for no domain.
    // The result is a copy, so later list changes do not affect it.
    if (handler == nullptr || index >= handler->domains.count) return dante_domain{};
    return handler->domains.entries[index];
}

aud_error dante_domain_handler_select_domain(dante_domain_handler* handler, const uint8_t* uuid) {
    if (handler == nullptr || uuid == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return api_call(handler, [&] {
        // The lists are filled by the server, so selecting makes sense only in a connected
        // session.
        if (handler->state != STATE_CONNECTED) return AUD_ERR_INVALIDSTATE;
        dante_domain_current_change change{};
        const aud_error result =
            dante_domain_current_select(&handler->current, &handler->domains, uuid, &change);
        // The owner's hook is called from here, but api_call drops the change flag: the caller
        // learns of the change from the result.
        if (result == AUD_SUCCESS) follow_current(handler, change);
        return result;
    });
}

// Does not go through api_call, as it changes neither the state nor the flags.
aud_error dante_domain_handler_send_ddp(dante_domain_handler* handler, const uint8_t* packet,
                                        size_t length) {
    if (handler == nullptr || packet == nullptr || length == 0) return AUD_ERR_INVALIDPARAMETER;
    if (handler->state != STATE_CONNECTED) return AUD_ERR_INVALIDSTATE;
    const aud_error result = tls_tcp_client_send(handler->channel, DDM_FRAME_DDP, packet, length);
    if (result != AUD_SUCCESS) return result;
    // The packet itself shows the server that the client is alive, so the keepalive interval
    // starts anew.
    start_keepalive(handler);
    return AUD_SUCCESS;
}

dante_domain dante_domain_handler_get_current_domain(const dante_domain_handler* handler) {
    if (handler == nullptr) return dante_domain{};
    // Looked up in the list instead of returned from the stored record, since a new list updates
    // only the access there, while a changed name or role is found in the entry.
    const dante_domain* entry =
        dante_domain_list_find(&handler->domains, handler->current.record.uuid);
    return entry != nullptr ? *entry : dante_domain{};
}

uint32_t dante_domain_handler_get_capability_mask(const dante_domain_handler* handler) {
    return handler != nullptr ? handler->current.capability_mask : 0;
}

uint32_t dante_domain_handler_get_policy_flags(const dante_domain_handler* handler) {
    return handler != nullptr ? handler->current.policy_flags : 0;
}

dante_domain_handler_state dante_domain_handler_get_state(const dante_domain_handler* handler) {
    if (handler == nullptr) return DANTE_DOMAIN_HANDLER_STATE_DISABLED;
    // The client sees the folded value; the internal number does not leave this file except where
    // outward_state passes it on.
    return outward_state(handler->state, handler->login_requested);
}

aud_error dante_domain_handler_get_ddm_endpoint(const dante_domain_handler* handler, int remote,
                                                aud_sockaddr* address) {
    if (handler == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Gives NOTCONN here, where the other operations use INVALIDSTATE.
    if (handler->state != STATE_CONNECTED) return AUD_ERR_NOTCONN;
    return tls_tcp_client_get_endpoint(handler->channel, remote, address);
}

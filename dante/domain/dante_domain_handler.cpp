#include "dante/domain/dante_domain_handler.h"

#include <cstdlib>
#include <cstring>

#include "dante/domain/dante_domain_current.h"
#include "dante/domain/dante_domain_list.h"

namespace {

// The client's internal states; 5 to 11 are the login and the opening of the channel, all
// reported as CONNECTING.
enum : uint32_t {
    STATE_DISABLED = 0,      // no server known, no discovery
    STATE_DISCOVERING = 1,   // looking for the server
    STATE_DISCONNECTED = 2,  // server known, no session
    STATE_IDENTIFYING = 3,   // identifying the server
    STATE_IDENTIFIED = 4,    // server identified, login needed
    STATE_CONNECTED = 12,
};

// The outward value of an internal state beyond the known ones.
constexpr uint32_t OUTWARD_UNKNOWN = 7;

// Room the domain list has from the start.
constexpr size_t INITIAL_LIST_CAPACITY = 4;

}  // namespace

struct dante_domain_handler {
    aud_env* env;
    dapi_handle* owner;
    bool login_requested;
    uint32_t state;
    dante_domain_current current;
    dante_domain_list domains;
    uint32_t keepalive_seconds;
    dante_domain_handler_hooks hooks;
};

namespace {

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

void make_current(dante_domain_handler* handler, const dante_domain& record) {
    const dante_domain_current_change change = dante_domain_current_make(&handler->current, record);
    if (change.notify_owner && handler->hooks.domain_changed != nullptr) {
        handler->hooks.domain_changed(handler->owner);
    }
}

}  // namespace

aud_error dante_domain_handler_new(aud_env* env, dapi_handle* owner,
                                   const dante_domain_handler_hooks* hooks,
                                   const uint32_t* keepalive_seconds,
                                   dante_domain_handler** handler) {
    if (handler == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *handler = nullptr;
    if (env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* made = static_cast<dante_domain_handler*>(std::calloc(1, sizeof(dante_domain_handler)));
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->env = env;
    made->owner = owner;
    if (hooks != nullptr) made->hooks = *hooks;
    made->keepalive_seconds = keepalive_seconds != nullptr
                                  ? *keepalive_seconds
                                  : DANTE_DOMAIN_HANDLER_DEFAULT_KEEPALIVE_SECONDS;

    aud_error result = dante_domain_list_reserve(&made->domains, INITIAL_LIST_CAPACITY);
    if (result == AUD_SUCCESS) result = dante_domain_list_reset_with_adhoc(&made->domains, 0);
    if (result != AUD_SUCCESS) {
        dante_domain_handler_delete(made);
        return result;
    }
    make_current(made, made->domains.entries[0]);
    made->state = STATE_DISABLED;
    *handler = made;
    return AUD_SUCCESS;
}

void dante_domain_handler_delete(dante_domain_handler* handler) {
    if (handler == nullptr) return;
    dante_domain_list_free(&handler->domains);
    std::free(handler);
}

aud_error dante_domain_handler_send_ddp(dante_domain_handler* handler, const uint8_t* packet,
                                        size_t length) {
    if (handler == nullptr || packet == nullptr || length == 0) return AUD_ERR_INVALIDPARAMETER;
    // Packets travel only on the channel of a connected session, which this client does not
    // open: it never leaves the states without a channel.
    return AUD_ERR_INVALIDSTATE;
}

dante_domain dante_domain_handler_get_current_domain(const dante_domain_handler* handler) {
    if (handler == nullptr) return dante_domain{};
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
    return outward_state(handler->state, handler->login_requested);
}

aud_error dante_domain_handler_get_ddm_endpoint(const dante_domain_handler* handler, int remote,
                                                aud_sockaddr* address) {
    if (handler == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    (void)remote;
    // Only a connected session has a channel with two ends (see dante_domain_handler_send_ddp).
    return AUD_ERR_NOTCONN;
}

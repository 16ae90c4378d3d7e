// The client's domain state and what follows from it: the ready flags, the maximum control
// body size, client events and the component's events.
#include <cstring>

#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client_domain.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/domain/dante_domain.h"

namespace {

const uint8_t AD_HOC_ID[CONMON_DOMAIN_ID_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t UNKNOWN_ID[CONMON_DOMAIN_ID_SIZE] = {};

}  // namespace

// Reads the component's domain id afresh on each call and compares it with the two reserved ids;
// any other id counts as managed. Nothing is cached, so two calls around a domain change can
// differ.
conmon_client_domain_state conmon_client_get_domain_state(const conmon_client* client) {
    // A client without a component works as ad hoc. It also means that a managed result implies a
    // component, which conmon_client_update_ready relies on.
    if (client->component == nullptr) return CONMON_DOMAIN_AD_HOC;
    uint8_t id[CONMON_DOMAIN_ID_SIZE];
    dapi_component_get_domain_id(client->component, id);
    if (dante_domain_uuid_compare(id, AD_HOC_ID) == 0) return CONMON_DOMAIN_AD_HOC;
    if (dante_domain_uuid_compare(id, UNKNOWN_ID) == 0) return CONMON_DOMAIN_UNKNOWN;
    return CONMON_DOMAIN_MANAGED;
}

// Stores the new ready states and returns flags only for those that changed, so a second call with
// nothing new returns 0. The caller has to pass the flags on, or the change goes unreported.
uint32_t conmon_client_update_ready(conmon_client* client) {
    conmon_client_domain_state domain = conmon_client_get_domain_state(client);
    bool local = conmon_client_get_connection_state(client) == CONMON_CLIENT_CONNECTED &&
                 domain != CONMON_DOMAIN_UNKNOWN;
    bool remote = false;
    if (domain == CONMON_DOMAIN_AD_HOC) {
        // In the ad hoc domain other devices are reached through the local service, so both states
        // move together.
        remote = local;
    } else if (domain == CONMON_DOMAIN_MANAGED) {
        // Here the local connection plays no part: with it down and the DDM connected, local is
        // false and remote is true.
        remote = dapi_component_get_ddm_state(client->component) == DAPI_DDM_STATE_CONNECTED;
    }
    uint32_t flags = 0;
    if (local != client->local_ready) flags |= CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED;
    if (remote != client->remote_ready) flags |= CONMON_CLIENT_EVENT_REMOTE_READY_CHANGED;
    client->local_ready = local;
    client->remote_ready = remote;
    return flags;
}

uint32_t conmon_client_update_max_body_size(conmon_client* client) {
    // An unknown domain gets the same limit as the ad hoc one.
    uint16_t size = conmon_client_get_domain_state(client) == CONMON_DOMAIN_MANAGED
                        ? CONMON_MAX_BODY_SIZE_MANAGED
                        : CONMON_MESSAGE_BODY_MAX;
    if (size == client->max_body_size) return 0;
    client->max_body_size = size;
    return CONMON_CLIENT_EVENT_MAX_BODY_SIZE_CHANGED;
}

void conmon_client_raise_event(conmon_client* client, uint32_t flags) {
    if (flags == 0 || client->event_callback == nullptr) return;
    // The event lives on the stack, so the callback must not keep the pointer after it returns.
    conmon_client_event event{client, flags};
    client->event_callback(&event);
}

void conmon_client_on_connection_changed(conmon_client* client) {
    uint32_t flags = conmon_client_update_ready(client);
    // The connection flag is always added, so an event goes out even when neither ready state
    // changed.
    conmon_client_raise_event(client, flags | CONMON_CLIENT_EVENT_LOCAL_CONNECTION_CHANGED);
}

// Handlers for the own device stay. Those for other devices, from type 1 up, and all subscriptions
// are dropped and must be made again by the owner.
void conmon_client_forget_remote(conmon_client* client) {
    for (uint16_t type = 1; type < CONMON_CHANNEL_TYPE_COUNT; ++type) {
        client->handlers[type][CONMON_DIRECTION_OTHER_DEVICES] = conmon_client_handler_entry{};
    }
    if (client->subscriptions != nullptr) *client->subscriptions = conmon_rx_table{};
}

void conmon_client_on_component_event(dapi_component* component,
                                      const dapi_component_event* event) {
    auto* client = static_cast<conmon_client*>(dapi_component_get_context(component));
    if (client == nullptr || event == nullptr) return;
    uint32_t type = dapi_component_event_get_type(event);
    if (type == DAPI_COMPONENT_EVENT_DOMAIN_CHANGING) {
        // The owner is told first, while handlers and subscriptions are still there. Subscription
        // entries made from this callback do not last, since the table is emptied below.
        conmon_client_raise_event(
            client, conmon_client_update_ready(client) | CONMON_CLIENT_EVENT_DOMAIN_CHANGING);
        conmon_client_domain_reset(client->domain);
        conmon_client_adhoc_domain_changing(client);
        conmon_client_forget_remote(client);
        return;
    }
    uint32_t flags = 0;
    bool ad_hoc = conmon_client_get_domain_state(client) == CONMON_DOMAIN_AD_HOC;
    if (type == DAPI_COMPONENT_EVENT_DOMAIN_CHANGED) {
        // Serial and vendor broadcast are enabled only in the ad hoc domain, matching the
        // registration code, which sends no request for them there.
        conmon_channels_set_ad_hoc(client->channels, ad_hoc);
        conmon_client_domain_announce(client->domain);
        conmon_channels_enable(client->channels, CONMON_CHANNEL_TYPE_SERIAL, ad_hoc);
        conmon_channels_enable(client->channels, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, ad_hoc);
        flags |= CONMON_CLIENT_EVENT_DOMAIN_CHANGED;
    } else if (type == DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED) {
        bool up = dapi_component_get_ddm_state(component) == DAPI_DDM_STATE_CONNECTED;
        if (up) {
            // A connection is passed on in any domain, but a loss matters only in a managed one;
            // elsewhere it must not wipe handlers and subscriptions.
            conmon_client_domain_on_ddm_connection(client->domain, true);
        } else if (conmon_client_get_domain_state(client) == CONMON_DOMAIN_MANAGED) {
            conmon_client_domain_on_ddm_connection(client->domain, false);
            conmon_client_forget_remote(client);
        }
        flags |= CONMON_CLIENT_EVENT_DDM_CONNECTION_CHANGED;
    }
    // Both updates run before the event is raised, so the callback sees the new values and gets
    // all changes in one event.
    flags |= conmon_client_update_max_body_size(client);
    flags |= conmon_client_update_ready(client);
    conmon_client_raise_event(client, flags);
}

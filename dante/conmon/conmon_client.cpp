// The client's configuration, life, queries and callback setters.
#include <cstring>
#include <new>

#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client_domain.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_string.h"

namespace {

// Bit n of the mask stands for channel type n. The default mask 0x15D has bits 0, 2, 3, 4, 6 and 8
// set, so types 1, 5 and 7 fail the test and a default config gets no channel object here. The
// type must stay below 32, the width of the mask, because a larger shift is undefined.
bool channel_enabled(const conmon_client_config& config, uint16_t type) {
    return (config.channel_mask >> type) & 1u;
}

// Makes the channel objects of the enabled types among metering, serial and
// vendor_broadcast, opening the sockets the configuration asks for.
aud_error make_channels(conmon_client* client) {
    const conmon_client_config& config = client->config;
    // The set goes straight into the client, so when a later step fails, free_client still finds
    // it and closes what was opened. The set reads the name and the interface record in place;
    // both belong to the client, which therefore has to outlive the set.
    aud_error result =
        conmon_channels_new(client->env, config.name, &client->networks, &client->channels);
    if (result != AUD_SUCCESS) return result;
    conmon_channels* set = client->channels;
    conmon_channels_set_own_id(set, &client->device_id, client->process_id);
    // The client has no core component at this point, so it counts as ad hoc. conmon_client_new
    // sets these flags again once the component and the domain path exist.
    bool ad_hoc = conmon_client_get_domain_state(client) == CONMON_DOMAIN_AD_HOC;
    conmon_channels_set_ad_hoc(set, ad_hoc);

    struct channel_row {
        uint16_t type;
        uint16_t batch_size;
    };
    const channel_row rows[] = {
        {CONMON_CHANNEL_TYPE_METERING, config.metering_batch_size},
        {CONMON_CHANNEL_TYPE_SERIAL, config.serial_batch_size},
        {CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, config.vendor_broadcast_batch_size},
    };
    for (const channel_row& row : rows) {
        // A type left out of the mask gets no channel object at all, which differs from a channel
        // that exists but is not enabled.
        if (!channel_enabled(config, row.type)) continue;
        conmon_channel* channel = nullptr;
        result = conmon_channels_add(set, row.type, &channel);
        if (result != AUD_SUCCESS) return result;
        channel->batch_size = row.batch_size;
        channel->handler = conmon_client_handle_channel_message;
        channel->handler_context = client;
        // Metering is enabled in every domain state; the two multicast types are enabled only
        // outside a managed domain.
        channel->enabled = row.type == CONMON_CHANNEL_TYPE_METERING || ad_hoc;
        if (row.type == CONMON_CHANNEL_TYPE_METERING) {
            // The metering channel keeps pointers to both tables, so they must be allocated before
            // this function runs and freed only after the channel set.
            conmon_rx_table* tables[2] = {client->subscriptions, client->full_list_table};
            result =
                conmon_channel_initialise_remote_unicast(channel, config.metering_port, tables);
            // With metering_optional set, a port that cannot be opened does not end the loop, and
            // serial and vendor_broadcast are still set up. The metering channel object stays in
            // the set.
            if (result != AUD_SUCCESS && config.metering_optional) result = AUD_SUCCESS;
        } else if (row.type == CONMON_CHANNEL_TYPE_SERIAL) {
            result = conmon_channel_initialise_remote_multicast(channel, CONMON_SERIAL_PORT,
                                                                CONMON_SERIAL_GROUP);
        } else if (aud_ipv4_is_multicast(config.vendor_broadcast_group)) {
            result = conmon_channel_initialise_remote_multicast(
                channel, CONMON_VENDOR_BROADCAST_PORT, config.vendor_broadcast_group);
        }
        if (result != AUD_SUCCESS) return result;
    }
    return AUD_SUCCESS;
}

// Frees whatever part of the client exists.
void free_client(conmon_client* client) {
    conmon_client_local_delete(client->connection);
    conmon_client_domain_delete(client->domain);
    // The channels go before the two tables because the metering channel points into them.
    conmon_channels_delete(client->channels);
    delete client->subscriptions;
    delete client->full_list_table;
    // The flag is set only after conmon_client_new has obtained a component, so a client from
    // conmon_client_new_with_env, or one that failed earlier, skips the release.
    if (client->owns_component) dapi_component_release(client->component);
    delete client;
}

}  // namespace

// ---- Configuration

conmon_client_config* conmon_client_config_new(const char* name) {
    auto* config = new (std::nothrow) conmon_client_config;
    if (config != nullptr) conmon_client_config_init(config, name);
    return config;
}

void conmon_client_config_delete(conmon_client_config* config) {
    delete config;
}

void conmon_client_config_init(conmon_client_config* config, const char* name) {
    if (config == nullptr) return;
    *config = conmon_client_config{};
    if (name != nullptr) aud_strlcpy(config->name, name, sizeof config->name);
    aud_sockaddr_from_text(&config->server_address, AUD_AF_INET, CONMON_CLIENT_SERVER_ADDRESS,
                           CONMON_CLIENT_SERVER_PORT);
    config->protocol_version = CONMON_IPC_VERSION;
    config->channel_mask = CONMON_CLIENT_DEFAULT_CHANNEL_MASK;
    config->keepalive_interval = {3, 0};
    // With these defaults KEEPALIVEs fall due at about 3, 6 and 9 s of silence before the 10 s
    // timeout ends the connection, so one lost datagram does not. Unanswered requests are checked
    // by the same watch, so the 5 s request timeout takes effect after 5 to 8 s.
    config->connection_timeout = {10, 0};
    config->request_timeout = {5, 0};
}

void conmon_client_config_enable_vendor_broadcast(conmon_client_config* config, int flag) {
    if (config == nullptr) return;
    // Bit 7 is 0x80: setting it turns the default mask 0x15D into 0x1DD, and clearing it gives
    // 0x15D again. Other bits are kept. The client copies the config when it is made, so a change
    // after that does not reach it.
    constexpr uint32_t bit = 1u << CONMON_CHANNEL_TYPE_VENDOR_BROADCAST;
    config->channel_mask = flag ? config->channel_mask | bit : config->channel_mask & ~bit;
}

// ---- Life

namespace {

// Makes the client on the environment (without a core component).
aud_error conmon_client_new_inner(aud_env* env, const conmon_client_config* config,
                                  conmon_client** out) {
    // The empty braces leave the pointers null and the flags false. free_client relies on this
    // when a step below fails before the later members are set.
    auto* client = new (std::nothrow) conmon_client{};
    if (client == nullptr) return AUD_ERR_NOMEMORY;
    client->env = env;
    client->config = *config;
    // An application may fill the name array without conmon_client_config_init, so the copy is
    // terminated here before it is used as a string.
    client->config.name[CONMON_CLIENT_NAME_SIZE - 1] = '\0';
    client->protocol_version = config->protocol_version;
    client->requests.last = CONMON_REQUEST_SLOT_COUNT - 1;
    client->max_body_size = CONMON_MESSAGE_BODY_MAX;
    aud_error result = conmon_client_local_new(client, &client->connection);
    if (result == AUD_SUCCESS) {
        // Both tables must exist before make_channels, which passes their addresses to the
        // metering channel. If only one allocation succeeds, free_client deletes that one and
        // ignores the null.
        client->subscriptions = new (std::nothrow) conmon_rx_table{};
        client->full_list_table = new (std::nothrow) conmon_rx_table{};
        if (client->subscriptions == nullptr || client->full_list_table == nullptr) {
            result = AUD_ERR_NOMEMORY;
        }
    }
    if (result == AUD_SUCCESS) result = make_channels(client);
    // Every failure above ends here, so the partly built client is freed in one place and the
    // out-parameter is left unwritten.
    if (result != AUD_SUCCESS) {
        free_client(client);
        return result;
    }
    conmon_client_update_max_body_size(client);
    *out = client;
    return AUD_SUCCESS;
}

}  // namespace

aud_error conmon_client_new(dapi_handle* handle, const conmon_client_config* config,
                            conmon_client** client) {
    // Cleared before the checks, so the caller reads null after any failure, including a bad
    // handle or config.
    if (client != nullptr) *client = nullptr;
    if (handle == nullptr || config == nullptr || client == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    aud_env* env = dapi_get_env(handle);
    dapi_registry* registry = dapi_registry_from_env(env);
    uint32_t mode = 0;
    if (env == nullptr || registry == nullptr ||
        dapi_registry_get_mode(registry, &mode) != AUD_SUCCESS || (mode != 1 && mode != 2)) {
        return AUD_ERR_INVALIDDATA;
    }
    conmon_client* made = nullptr;
    aud_error result = conmon_client_new_inner(env, config, &made);
    if (result != AUD_SUCCESS) return result;
    // The component receives the client's address along with its two callbacks, so the client is
    // built first.
    made->component = dapi_core_component_new(registry, made, conmon_client_on_component_event,
                                              conmon_client_domain_handle_ddp);
    if (made->component == nullptr) {
        // owns_component is still false here, so the deletion does not try to release the null
        // component.
        conmon_client_delete(made);
        return AUD_ERR_NOMEMORY;
    }
    // From here on conmon_client_delete also releases the component, which covers the failures
    // below.
    made->owns_component = true;
    if (config->fixed_domain) {
        result = dapi_core_component_set_fixed_domain(made->component, config->fixed_domain_id);
    }
    if (result == AUD_SUCCESS) result = conmon_client_domain_new(made, &made->domain);
    if (result != AUD_SUCCESS) {
        conmon_client_delete(made);
        return result;
    }
    // The channels follow the component's domain from now on.
    bool ad_hoc = conmon_client_get_domain_state(made) == CONMON_DOMAIN_AD_HOC;
    // Repeats what make_channels decided without a component. If the domain state is now anything
    // but ad hoc, serial and vendor_broadcast are turned off, while metering is left as it was.
    conmon_channels_set_ad_hoc(made->channels, ad_hoc);
    conmon_channels_enable(made->channels, CONMON_CHANNEL_TYPE_SERIAL, ad_hoc);
    conmon_channels_enable(made->channels, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, ad_hoc);
    conmon_client_update_max_body_size(made);
    // Activation comes last, when the domain path, channel flags and body size are in place,
    // because the component's callbacks work on this client.
    dapi_component_set_active(made->component, true);
    *client = made;
    return AUD_SUCCESS;
}

aud_error conmon_client_new_with_env(aud_env* env, const conmon_client_config* config,
                                     conmon_client** client) {
    if (client != nullptr) *client = nullptr;
    if (env == nullptr || config == nullptr || client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return conmon_client_new_inner(env, config, client);
}

aud_error conmon_client_delete(conmon_client* client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The connection is ended while its objects still exist. The result is ignored because the
    // client is freed either way.
    conmon_client_local_disconnect(client->connection);
    free_client(client);
    return AUD_SUCCESS;
}

aud_error conmon_client_connect(conmon_client* client, conmon_client_response_fn callback,
                                conmon_client_request_id* request_id) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_error result = conmon_client_local_connect(client->connection, callback);
    // The id is the address of a slot inside the connection, not one from client->requests, so
    // CONNECT takes none of the slots that conmon_client_get_free_request_slots counts. After a
    // failure the caller's variable is left unchanged.
    if (result == AUD_SUCCESS && request_id != nullptr) {
        *request_id = &client->connection->connect_slot;
    }
    return result;
}

aud_error conmon_client_disconnect(conmon_client* client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (client->connection == nullptr) return AUD_ERR_INVALIDSTATE;
    return conmon_client_local_disconnect(client->connection);
}

// ---- Queries

aud_log* conmon_client_log(const conmon_client* client) {
    return aud_env_get_log(client->env);
}

aud_timeval conmon_client_run_time(const conmon_client* client) {
    aud_timeval now{};
    aud_event_loop_run_time(aud_env_get_event_loop(client->env), &now);
    return now;
}

aud_timeval conmon_client_timer_time(const conmon_client* client, const aud_timeval& at) {
    return aud_timeval_add(at, aud_event_loop_held(aud_env_get_event_loop(client->env)));
}

void* conmon_client_get_context(const conmon_client* client) {
    return client != nullptr ? client->context : nullptr;
}

void conmon_client_set_context(conmon_client* client, void* context) {
    // The client only stores this pointer and does not free it on deletion, so what it points to
    // stays with the application.
    if (client != nullptr) client->context = context;
}

uint16_t conmon_client_get_connection_state(const conmon_client* client) {
    if (client == nullptr || client->connection == nullptr) return CONMON_CLIENT_NO_CONNECTION;
    return client->connection->state;
}

namespace {

// A null client reads as NO_CONNECTION, which is why the getters below can dereference the client
// after this test alone.
bool is_connected(const conmon_client* client) {
    return conmon_client_get_connection_state(client) == CONMON_CLIENT_CONNECTED;
}

}  // namespace

const char* conmon_client_get_dante_device_name(const conmon_client* client) {
    return is_connected(client) ? client->dante_device_name : nullptr;
}

const char* conmon_client_get_dns_domain_name(const conmon_client* client) {
    return is_connected(client) ? client->dns_domain_name : nullptr;
}

const conmon_network_info* conmon_client_get_networks(const conmon_client* client) {
    // This is the client's own record, the same one the channel set reads, so the pointer must not
    // be used after the client is deleted.
    return is_connected(client) ? &client->networks : nullptr;
}

bool conmon_client_is_local_ready(const conmon_client* client) {
    return client != nullptr && client->local_ready;
}

bool conmon_client_is_remote_ready(const conmon_client* client) {
    return client != nullptr && client->remote_ready;
}

unsigned conmon_client_get_free_request_slots(const conmon_client* client) {
    return client != nullptr ? conmon_request_free_count(&client->requests) : 0;
}

uint16_t conmon_client_get_lost_reason(const conmon_client* client) {
    if (client == nullptr) return CONMON_CLIENT_LOST_NONE;
    return client->connection->lost_reason;
}

const conmon_rx_entry* conmon_client_find_rx_entry(const conmon_client* client,
                                                   uint16_t channel_type, const char* device_name) {
    if (client == nullptr || client->subscriptions == nullptr || device_name == nullptr) {
        return nullptr;
    }
    for (const conmon_rx_entry& entry : client->subscriptions->entries) {
        // An entry counts once the service has reported a status for it.
        if ((entry.field_mask & CONMON_RX_FIELD_CHANNEL_TYPE) &&
            (entry.field_mask & CONMON_RX_FIELD_STATUS) && entry.channel_type == channel_type &&
            entry.port == 0 && aud_strcasecmp(entry.device_name, device_name) == 0) {
            // The result points into the live table, not to a copy: its contents can change with a
            // later status, and unsubscribing clears the entry.
            return &entry;
        }
    }
    return nullptr;
}

const char* conmon_client_device_name_for_id(const conmon_client* client,
                                             const conmon_message_source* source) {
    if (client == nullptr || source == nullptr) return nullptr;
    // Both ids must match. Another process with the same device id is not taken for this client
    // and goes on to the lookups below.
    bool own = source->process_id == client->process_id &&
               std::memcmp(source->device_id.data, client->device_id.data, 8) == 0;
    // While the own name is still empty, the search continues instead of returning an empty
    // string.
    if (own && client->dante_device_name[0] != '\0') return client->dante_device_name;
    if (client->subscriptions != nullptr) {
        for (const conmon_rx_entry& entry : client->subscriptions->entries) {
            // Only the device id is compared, so a message from any process of a subscribed device
            // gets that device's name. With several entries for one device, the first in the table
            // supplies it.
            if ((entry.field_mask & CONMON_RX_FIELD_IDS) &&
                std::memcmp(entry.device_id.data, source->device_id.data, 8) == 0) {
                return entry.device_name;
            }
        }
    }
    if (client->delivering_sender != nullptr && client->delivering_message != nullptr) {
        conmon_message_source sender{};
        conmon_message_get_source(client->delivering_message, &sender);
        // The process id counts here as well, because the sender name belongs only to the source
        // of the message being delivered, not to every source on that device.
        if (sender.process_id == source->process_id &&
            std::memcmp(sender.device_id.data, source->device_id.data, 8) == 0) {
            return client->delivering_sender;
        }
    }
    return nullptr;
}

conmon_client* conmon_client_event_get_client(const conmon_client_event* event) {
    return event != nullptr ? event->client : nullptr;
}

// ---- Callback setters

void conmon_client_set_connection_state_callback(conmon_client* client,
                                                 conmon_client_callback callback) {
    // Like the setters below, this only stores the pointer, replacing the previous one. It does
    // not report the present state, so a change that happened earlier has to be read through the
    // queries.
    if (client != nullptr) client->connection_state_callback = callback;
}

void conmon_client_set_event_callback(conmon_client* client,
                                      conmon_client_event_callback callback) {
    if (client != nullptr) client->event_callback = callback;
}

void conmon_client_set_networks_callback(conmon_client* client, conmon_client_callback callback) {
    if (client != nullptr) client->networks_callback = callback;
}

void conmon_client_set_dante_device_name_callback(conmon_client* client,
                                                  conmon_client_callback callback) {
    if (client != nullptr) client->dante_device_name_callback = callback;
}

void conmon_client_set_rx_status_callback(conmon_client* client,
                                          conmon_client_rx_status_callback callback) {
    if (client != nullptr) client->rx_status_callback = callback;
}

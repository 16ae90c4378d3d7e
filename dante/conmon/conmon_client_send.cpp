// Registration, subscription and control messages, and the ad-hoc path that sends them to
// the ConMon service over the local IPC.
#include <cstring>

#include "dante/conmon/conmon_client_domain.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/runtime/aud_string.h"

namespace {

// Logs "<operation>: starting" and "<operation>: finished" around an operation.
class operation_log {
public:
    // The name pointer is kept, not copied, so it must outlive the object; callers here pass
    // string literals. The log is looked up once, so both lines go to the same one.
    operation_log(const conmon_client* client, const char* name)
        : log_(conmon_client_log(client)), name_(name) {
        aud_log_printf(log_, AUD_LOG_DEBUG, "%s: starting", name_);
    }
    // Runs on every way out of the scope, so an early error return after the object is made still
    // logs its finish. A return before that point logs neither line.
    ~operation_log() { aud_log_printf(log_, AUD_LOG_DEBUG, "%s: finished", name_); }
    // A copy would log a second "finished" for the same operation.
    operation_log(const operation_log&) = delete;
    operation_log& operator=(const operation_log&) = delete;

private:
    aud_log* log_;
    const char* name_;
};

bool in_mask(const conmon_client* client, uint16_t channel_type) {
    // The range test must come first: it keeps the shift within bounds, and callers also rely on
    // it before they index the handler table. With a mask of 0x6, type 2 gives 0x6 >> 2 = 1 and
    // passes, while type 3 gives 0 and does not.
    return channel_type < CONMON_CHANNEL_TYPE_COUNT &&
           ((client->config.channel_mask >> channel_type) & 1u);
}

aud_error not_initialised(const conmon_client* client, const char* name) {
    aud_log_printf(conmon_client_log(client), AUD_LOG_ERROR, "%s: not initialised", name);
    return AUD_ERR_NOTINITIALISED;
}

// Called before the parameter checks, so a caller whose request is refused early finds null and
// not a stale id. The id itself is optional.
void clear_request_id(conmon_client_request_id* request_id) {
    if (request_id != nullptr) *request_id = nullptr;
}

// Sends the request built in the transmit buffer through the connection.
aud_error adhoc_send(conmon_client* client, const char* step, conmon_client_response_fn callback,
                     conmon_client_request_id* request_id, aud_error built, size_t length) {
    // The builder's result comes in as a parameter so that build and send failures share one log
    // line and one return. After a failed build nothing is sent and length is not used.
    aud_error result = built;
    if (result == AUD_SUCCESS) {
        result = conmon_client_local_send_request(client->connection, callback, request_id, length);
    }
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(conmon_client_log(client), AUD_LOG_DEBUG, "%s: error sending message: %s",
                       step, aud_error_to_string(result, text));
    }
    return result;
}

// Builds a registration, or its removal when register_flag is false, and sends it at once. The
// transmit buffer belongs to the client and is shared by its requests, so nothing else may build
// into it between the two steps.
aud_error adhoc_register(conmon_client* client, const char* step,
                         conmon_client_response_fn callback, conmon_client_request_id* request_id,
                         bool register_flag, uint16_t channel_type, uint16_t direction,
                         uint16_t port) {
    conmon_ipc_registration registration{register_flag, channel_type, direction, port};
    size_t length = 0;
    // The capacity comes from sizeof, which is right only while tx_buffer is an array member and
    // not a pointer. The result is not tested here because adhoc_send takes it.
    aud_error built = conmon_ipc_register_build(client->tx_buffer, sizeof client->tx_buffer,
                                                client->protocol_version, &registration, &length);
    return adhoc_send(client, step, callback, request_id, built, length);
}

// One builder serves both directions, told apart by the subscribe flag. It uses the same shared
// buffer as adhoc_register, with the same need to send straight after building.
aud_error adhoc_subscribe(conmon_client* client, const char* step,
                          conmon_client_response_fn callback, conmon_client_request_id* request_id,
                          bool subscribe, uint16_t channel_type, uint16_t port,
                          const char* device_name) {
    size_t length = 0;
    aud_error built = conmon_ipc_subscribe_build(client->tx_buffer, sizeof client->tx_buffer,
                                                 client->protocol_version, subscribe, channel_type,
                                                 port, device_name, &length);
    return adhoc_send(client, step, callback, request_id, built, length);
}

bool is_audinate(const void* vendor_id) {
    // Reads CONMON_VENDOR_ID_SIZE bytes without a null check, so the caller must have rejected
    // null and must supply an id of at least that size.
    return std::memcmp(vendor_id, CONMON_VENDOR_ID_AUDINATE, CONMON_VENDOR_ID_SIZE) == 0;
}

// The target is this computer's own device when no name is given or it is the own name.
bool is_own_device(const conmon_client* client, const char* device_name) {
    // The null test has to stay first, since the two tests after it read the string.
    return device_name == nullptr || device_name[0] == '\0' ||
           std::strcmp(device_name, client->dante_device_name) == 0;
}

// The subscription entry this client made for the channel type and name, or a free entry
// made into one. Only the client's own subscriptions have entries, so the service's status
// lists can neither fill the table nor bring back an entry that unsubscribing removed. The
// entry has no status until the service reports one. Null when the table is full.
conmon_rx_entry* make_subscription(conmon_client* client, uint16_t channel_type,
                                   const char* device_name) {
    // The first free entry is only remembered while the search goes on, because a match may sit
    // behind a slot that was freed earlier. With entry 0 free and entry 1 matching, entry 1 is
    // returned and no duplicate is made in entry 0.
    conmon_rx_entry* free_entry = nullptr;
    for (conmon_rx_entry& entry : client->subscriptions->entries) {
        if ((entry.field_mask & CONMON_RX_FIELD_CHANNEL_TYPE) == 0) {
            if (free_entry == nullptr) free_entry = &entry;
        } else if (entry.channel_type == channel_type && entry.port == 0 &&
                   aud_strcasecmp(entry.device_name, device_name) == 0) {
            // An existing entry is returned untouched, so a status the service has already
            // reported for it survives a repeated subscribe.
            return &entry;
        }
    }
    if (free_entry == nullptr) return nullptr;
    *free_entry = conmon_rx_entry{};
    // The channel type bit is what marks an entry as used, both here and in clear_subscription.
    // The port stays 0 from the reset above, and the status bit stays clear, which
    // subscription_request tests after a failed send.
    free_entry->field_mask =
        CONMON_RX_FIELD_CHANNEL_TYPE | CONMON_RX_FIELD_DEVICE_NAME | CONMON_RX_FIELD_PORT;
    free_entry->channel_type = channel_type;
    aud_strlcpy(free_entry->device_name, device_name, sizeof free_entry->device_name);
    return free_entry;
}

void clear_subscription(conmon_client* client, uint16_t channel_type, const char* device_name) {
    // Goes through the whole table and does not stop at the first match. Resetting an entry also
    // clears its field mask, which makes the slot free for make_subscription.
    for (conmon_rx_entry& entry : client->subscriptions->entries) {
        if ((entry.field_mask & CONMON_RX_FIELD_CHANNEL_TYPE) &&
            entry.channel_type == channel_type &&
            aud_strcasecmp(entry.device_name, device_name) == 0) {
            entry = conmon_rx_entry{};
        }
    }
}

// SUBSCRIBE or UNSUBSCRIBE through the path of the client's domain. A metering
// subscription announces the metering channel's port.
aud_error subscription_request(conmon_client* client, const char* name,
                               conmon_client_response_fn callback,
                               conmon_client_request_id* request_id, uint16_t channel_type,
                               const char* device_name, bool subscribe) {
    clear_request_id(request_id);
    // Must come before the log object, which uses the client, and before the table search, which
    // compares the name.
    if (client == nullptr || device_name == nullptr) return AUD_ERR_INVALIDPARAMETER;
    operation_log log(client, name);
    if (!in_mask(client, channel_type)) return not_initialised(client, name);
    // Only a subscribe for metering carries a port; an unsubscribe sends 0 even for that channel
    // type.
    uint16_t port = subscribe && channel_type == CONMON_CHANNEL_TYPE_METERING
                        ? conmon_client_metering_port(client)
                        : 0;
    switch (conmon_client_get_domain_state(client)) {
        case CONMON_DOMAIN_AD_HOC: {
            conmon_rx_entry* entry = nullptr;
            if (subscribe) {
                // The entry is taken before anything is sent, so a full table ends the call with
                // AUD_ERR_NOBUFS and the service never holds a subscription that the client has no
                // entry for.
                entry = make_subscription(client, channel_type, device_name);
                if (entry == nullptr) return AUD_ERR_NOBUFS;
            }
            // When this fails for a repeated subscribe, an entry whose status the service has
            // already reported is kept, because the failed repeat does not end the earlier
            // subscription.
            aud_error result = adhoc_subscribe(client, name, callback, request_id, subscribe,
                                               channel_type, port, device_name);
            // A subscription that was never asked for is not kept.
            if (entry != nullptr && result != AUD_SUCCESS &&
                (entry->field_mask & CONMON_RX_FIELD_STATUS) == 0) {
                *entry = conmon_rx_entry{};
            }
            return result;
        }
        case CONMON_DOMAIN_MANAGED:
            // On this path no table entry is made; the request goes to the client's domain object
            // with the same port and flag.
            return conmon_client_domain_subscribe(client->domain, callback, request_id,
                                                  channel_type, device_name, port, subscribe);
        default:
            // With the domain unknown there is no path to choose, so the request is refused and
            // not held for later.
            return AUD_ERR_INVALIDSTATE;
    }
}

}  // namespace

// Asks the service to clear its remote state, and only in the ad hoc domain. The caller in the
// component event handler goes on with the domain change whatever happens, so a failure is logged
// and not returned.
void conmon_client_adhoc_domain_changing(conmon_client* client) {
    if (conmon_client_get_domain_state(client) != CONMON_DOMAIN_AD_HOC) return;
    size_t length = 0;
    aud_error result = conmon_ipc_head_only_build(client->tx_buffer, sizeof client->tx_buffer,
                                                  client->protocol_version,
                                                  CONMON_IPC_OPCODE_CLEAR_REMOTE, &length);
    if (result == AUD_SUCCESS)
        result = conmon_client_local_send_no_slot(client->connection, length);
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(conmon_client_log(client), AUD_LOG_DEBUG,
                       "%s: error sending CLEAR_REMOTE message: %s",
                       "conmon_client_adhoc_domain_changing", aud_error_to_string(result, text));
    }
}

aud_error conmon_client_register_control_messages(conmon_client* client,
                                                  conmon_client_response_fn callback,
                                                  conmon_client_request_id* request_id,
                                                  conmon_client_control_handler handler) {
    constexpr const char* name = "conmon_client_register_control_messages";
    clear_request_id(request_id);
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    operation_log log(client, name);
    // Stored before the request goes out, so the handler is in place by the time the service can
    // act on it. A null handler clears the entry and turns the request into a removal.
    client->handlers[CONMON_CHANNEL_TYPE_CONTROL][CONMON_DIRECTION_OTHER_DEVICES].control = handler;
    return adhoc_register(client, name, callback, request_id, handler != nullptr,
                          CONMON_CHANNEL_TYPE_CONTROL, CONMON_DIRECTION_OTHER_DEVICES, 0);
}

// Checks the arguments against the domain state, stores the handler, then takes one of three ways:
// no request at all, a request to the local service, or one through the domain object. A null
// handler unregisters.
aud_error conmon_client_register_monitoring_messages(conmon_client* client,
                                                     conmon_client_response_fn callback,
                                                     conmon_client_request_id* request_id,
                                                     uint16_t channel_type, uint16_t direction,
                                                     conmon_client_monitoring_handler handler) {
    constexpr const char* name = "conmon_client_register_monitoring_messages";
    clear_request_id(request_id);
    // The direction is an index into the handler table, so it is bounded here; the channel type is
    // bounded by in_mask below.
    if (client == nullptr || direction >= CONMON_DIRECTION_COUNT) return AUD_ERR_INVALIDPARAMETER;
    operation_log log(client, name);
    if (!in_mask(client, channel_type)) return not_initialised(client, name);
    conmon_client_domain_state domain = conmon_client_get_domain_state(client);
    bool others = direction == CONMON_DIRECTION_OTHER_DEVICES;
    // An unknown domain blocks only registrations for other devices. Those for the own device go
    // on, since they need nothing beyond the local side.
    if (others && domain == CONMON_DOMAIN_UNKNOWN) return AUD_ERR_INVALIDSTATE;
    // In a managed domain only other devices can be registered for, and not on the local channel
    // type.
    if (domain == CONMON_DOMAIN_MANAGED && (!others || channel_type == CONMON_CHANNEL_TYPE_LOCAL)) {
        return AUD_ERR_INVALIDSTATE;
    }
    // Stored after all the checks, so a refused call leaves the earlier handler in place.
    client->handlers[channel_type][direction].monitoring = handler;
    bool ad_hoc = domain == CONMON_DOMAIN_AD_HOC;
    // Success here comes without a request, so the callback is not called from this function and
    // the request id stays null. Callers must not wait for a response in these cases.
    if ((channel_type == CONMON_CHANNEL_TYPE_SERIAL ||
         channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST) &&
        (!others || ad_hoc)) {
        // These arrive on the client's own multicast sockets: nothing to ask for.
        return AUD_SUCCESS;
    }
    bool register_flag = handler != nullptr;
    uint16_t port = register_flag && channel_type == CONMON_CHANNEL_TYPE_METERING
                        ? conmon_client_metering_port(client)
                        : 0;
    // What falls through to the domain call is a registration for other devices in a managed
    // domain, as the unknown state was turned away above.
    if (!others || ad_hoc) {
        return adhoc_register(client, name, callback, request_id, register_flag, channel_type,
                              direction, port);
    }
    return conmon_client_domain_register_monitoring(client->domain, callback, request_id,
                                                    channel_type, direction, port, register_flag);
}

aud_error conmon_client_subscribe(conmon_client* client, conmon_client_response_fn callback,
                                  conmon_client_request_id* request_id, uint16_t channel_type,
                                  const char* device_name) {
    return subscription_request(client, "conmon_client_subscribe", callback, request_id,
                                channel_type, device_name, true);
}

aud_error conmon_client_unsubscribe(conmon_client* client, conmon_client_response_fn callback,
                                    conmon_client_request_id* request_id, uint16_t channel_type,
                                    const char* device_name) {
    // Success also proves that client and device_name passed the null checks, which
    // clear_subscription does not repeat.
    aud_error result = subscription_request(client, "conmon_client_unsubscribe", callback,
                                            request_id, channel_type, device_name, false);
    // The subscription is forgotten once its end has been asked for; a request that could not
    // go leaves it known, so that the subscription the service still holds can be ended later.
    if (result == AUD_SUCCESS) clear_subscription(client, channel_type, device_name);
    return result;
}

aud_error conmon_client_send_control_message(conmon_client* client,
                                             conmon_client_response_fn callback,
                                             conmon_client_request_id* request_id,
                                             const char* device_name, uint16_t message_type,
                                             const void* vendor_id, const void* body,
                                             size_t body_length, const aud_timeval* timeout) {
    constexpr const char* name = "conmon_client_send_control_message";
    clear_request_id(request_id);
    // A null body is accepted only with a length of 0, which stands for a message without a body.
    if (client == nullptr || vendor_id == nullptr || (body == nullptr && body_length != 0)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    operation_log log(client, name);
    conmon_client_domain_state domain = conmon_client_get_domain_state(client);
    if (domain == CONMON_DOMAIN_UNKNOWN) return AUD_ERR_INVALIDSTATE;
    // The limit follows the domain state through conmon_client_update_max_body_size. A body over
    // it is refused whole, not cut short, in spite of the error's name.
    if (body_length > client->max_body_size) return AUD_ERR_TRUNCATED;
    // Bodies under this vendor id must be at least as long as their fixed head. Under other ids a
    // short or empty body passes.
    if (is_audinate(vendor_id) && body_length < CONMON_AUD_BODY_HEAD_SIZE) {
        aud_log_printf(conmon_client_log(client), AUD_LOG_ERROR,
                       "%s: message (body) size too small %u\n", name,
                       static_cast<unsigned>(body_length));
        return AUD_ERR_MSGSIZE;
    }
    if (domain == CONMON_DOMAIN_MANAGED) {
        // This also rejects a null or empty name, so the domain call below gets a real name of
        // another device.
        if (is_own_device(client, device_name)) return AUD_ERR_INVALIDSTATE;
        return conmon_client_domain_send_control_message(client->domain, callback, request_id,
                                                         device_name, message_type, vendor_id, body,
                                                         body_length, timeout);
    }
    size_t length = 0;
    // Here the name is passed on as it came, so null, empty and the own name all reach the
    // builder.
    aud_error built = conmon_ipc_control_build(client->tx_buffer, sizeof client->tx_buffer,
                                               client->protocol_version, timeout, device_name,
                                               message_type, vendor_id, body, body_length, &length);
    return adhoc_send(client, name, callback, request_id, built, length);
}

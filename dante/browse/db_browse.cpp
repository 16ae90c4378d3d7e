/*
 * Ties one environment's device discovery together: it makes the ad-hoc, SAP and domain browses
 * that the policy flags and requested types call for, gives them one shared tree to write into,
 * and starts and stops them as a unit. Configuring only records the domain and makes browses;
 * startBrowses then opens those that exist, provided the capability is enabled. Component events
 * go through reconfigure, which stops, configures and restarts, while DDP records are handed to
 * the lookup service they belong to. With a component the domain is read afresh at each start;
 * without one it is set at construction.
 */
#include "dante/browse/db_browse.h"

#include <bit>
#include <cstring>
#include <new>

#include "dante/browse/db_adhoc_browse.h"
#include "dante/browse/db_domain_browse.h"
#include "dante/browse/db_sap_browse.h"
#include "dante/runtime/aud_log.h"

namespace {

// Either of these types lets the SAP policy make a SAP browse, and makes db_browse_set_max_sockets
// hold one socket back.
constexpr uint32_t kSdpTypes = DB_BROWSE_TYPE_SAP | DB_BROWSE_TYPE_DOMAIN_SDP;

}  // namespace

struct db_browse {
    aud_env* env;
    bool running;
    // The domain last configured, zeroed again when making one of its browses fails.
    uint8_t domain_id[DAPI_DOMAIN_ID_SIZE];
    uint32_t policy_flags;
    // Bit 0 of the capability mask when there is a component. While false, browses may exist but
    // none is started.
    bool enabled;
    dapi_core_component* component;
    // The tree reads this through a pointer, so it is overwritten in place and has to live as long
    // as the tree does.
    db_browse_network_config config;
    // Set once a caller has supplied a configuration; until then each start puts the defaults
    // back.
    bool config_given;
    uint32_t types;
    db_browse_tree* tree;
    uint32_t dnssd_type_count;
    uint32_t max_sockets;  // 0: not set
    // This and the other browse pointers are null until a configuration first makes the browse, so
    // they are tested before use.
    db_adhoc_browse* adhoc;
    db_sap_browse* sap;
    db_domain_lookup_service* device_lookups;  // with a component
    db_domain_lookup_service* sdp_lookups;     // likewise
    db_domain_browse* domain_devices;
    db_domain_browse* domain_sdp;
    void* context;
};

namespace {

// The component was created with the browse as its context, so the cast gets back the object that
// db_browse_new made.
void onComponentEvent(dapi_component* component, const dapi_component_event* event) {
    db_browse_handle_component_event(static_cast<db_browse*>(dapi_component_get_context(component)),
                                     event);
}

void onDdpRecord(const ddp_event* event, void* context) {
    db_browse_handle_ddp_message(static_cast<db_browse*>(context), event);
}

// Configures for the component's current domain, then starts the ad-hoc, SAP and domain browses in
// that order. On an error it returns with the earlier ones still started and running still false,
// so db_browse_start undoes them with stopBrowses.
aud_error startBrowses(db_browse* browse) {
    if (!browse->config_given) db_browse_network_config_init(&browse->config);
    if (browse->component != nullptr) {
        uint8_t domain[DAPI_DOMAIN_ID_SIZE];
        dapi_component_get_domain_id(browse->component, domain);
        // Replaces whatever domain, policy and capability were stored before, so a restart after
        // an event ends up with what the component reports at this moment.
        const aud_error error = db_browse_configure_domain(
            browse, domain, dapi_component_get_policy_flags(browse->component),
            dapi_component_get_capabilities(browse->component) & 1);
        if (error != AUD_SUCCESS) return error;
    }
    // Without the capability nothing browses until an event grants it.
    const bool domainBrowses = browse->domain_devices != nullptr || browse->domain_sdp != nullptr;
    if (browse->enabled && browse->adhoc != nullptr) {
        aud_error error = AUD_SUCCESS;
        // The limit is applied at each start because the ad-hoc browse may have been made only by
        // the configuration just above, long after the caller set the number.
        if (browse->max_sockets != 0)
            error = db_adhoc_browse_set_max_sockets(browse->adhoc, browse->max_sockets);
        if (error == AUD_SUCCESS)
            error = db_adhoc_browse_start_config(browse->adhoc, &browse->config, 0);
        // The domain browses still find devices when the ad-hoc browse cannot.
        if (error != AUD_SUCCESS && !domainBrowses) return error;
    }
    // SAP listens on the interface of the first network only. Unlike an ad-hoc failure, a failure
    // here ends the start even when a domain browse exists.
    if (browse->enabled && browse->sap != nullptr) {
        const aud_error error =
            db_sap_browse_open(browse->sap, browse->config.interface_indexes[0], DB_SAP_GROUP);
        if (error != AUD_SUCCESS) return error;
    }
    for (db_domain_browse* domain : {browse->domain_devices, browse->domain_sdp}) {
        if (browse->enabled && domain != nullptr) {
            const aud_error error = db_domain_browse_start(domain);
            if (error != AUD_SUCCESS) return error;
        }
    }
    browse->running = true;
    if (browse->component != nullptr) dapi_component_set_active(browse->component, true);
    return AUD_SUCCESS;
}

// Also copes with a partly started set, as after a failed start. With notify the tree reports each
// device and SDP entry it drops. The component is left active, since a reconfiguration restarts at
// once; db_browse_stop is what deactivates it.
void stopBrowses(db_browse* browse, bool notify) {
    if (browse->adhoc != nullptr) db_adhoc_browse_stop(browse->adhoc, notify);
    if (browse->sap != nullptr) db_sap_browse_close(browse->sap, notify);
    for (db_domain_browse* domain : {browse->domain_devices, browse->domain_sdp}) {
        if (db_domain_browse_get_state(domain) != DB_DOMAIN_BROWSE_STOPPED) {
            db_domain_browse_stop(domain, notify);
        }
    }
    // Cleared only after the browses that write into the tree have been stopped.
    db_browse_tree_clear(browse->tree, notify);
    browse->running = false;
}

// A stopped object stays stopped: only its domain is configured.
void reconfigure(db_browse* browse, const uint8_t* domain_id, uint32_t policy, bool enable) {
    // stopBrowses resets running, so the earlier state is saved here to decide on the restart.
    const bool wasRunning = browse->running;
    // The stop has to notify, and come first: db_browse_configure_domain clears the tree silently,
    // so nodes still in it would vanish without a removal report.
    if (wasRunning) stopBrowses(browse, true);
    // Only the four bits that have a DB_POLICY flag are kept: 0x15 becomes 0x5, ad-hoc and SAP.
    if (db_browse_configure_domain(browse, domain_id, policy & 0xF, enable) != AUD_SUCCESS ||
        !wasRunning)
        return;
    const aud_error error = startBrowses(browse);
    if (error != AUD_SUCCESS) {
        aud_log_printf(browse->env->log, AUD_LOG_WARNING, "%s: restart failed : %d\n",
                       "db_browse_handle_component_event", static_cast<int>(error));
    }
}

}  // namespace

// With a registry no browse is made yet; that waits for the first start or component event, when
// the domain is known. Without one the browses of the pseudo-domain are made here, ready to start.
// On failure *out is not written.
aud_error db_browse_new(aud_env* env, uint32_t types, db_browse** out) {
    if (env == nullptr || out == nullptr || (types & 0xFF) == 0) return AUD_ERR_INVALIDPARAMETER;
    auto* browse = new (std::nothrow) db_browse{};
    if (browse == nullptr) return AUD_ERR_NOMEMORY;
    browse->env = env;
    browse->types = types;
    // One DNS-SD browse is needed per type bit, so this count is the floor that the socket limit
    // must exceed.
    browse->dnssd_type_count = static_cast<uint32_t>(
        std::popcount(types & (DB_BROWSE_DEVICE_KINDS | DB_BROWSE_TYPE_MEDIA_CHANNEL)));
    db_browse_network_config_init(&browse->config);
    browse->tree = db_browse_tree_new(&browse->config, types);
    if (browse->tree == nullptr) {
        delete browse;
        return AUD_ERR_NOMEMORY;
    }
    // The tree passes its owner as the first argument of the change callbacks, which is how a
    // listener gets from a change to this object.
    db_browse_tree_set_owner(browse->tree, browse);
    auto* registry = static_cast<dapi_registry*>(aud_env_get_registry(env));
    if (registry != nullptr) {
        browse->component =
            dapi_core_component_new(registry, browse, onComponentEvent, onDdpRecord);
        aud_error error = browse->component != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
        // Devices and SDP get a lookup service each; db_browse_handle_ddp_message picks between
        // them by opcode.
        if (error == AUD_SUCCESS)
            error = db_domain_lookup_service_new(env, browse->component, &browse->device_lookups);
        if (error == AUD_SUCCESS)
            error = db_domain_lookup_service_new(env, browse->component, &browse->sdp_lookups);
        // From here on the object is complete enough for db_browse_delete to release whatever has
        // been made so far.
        if (error != AUD_SUCCESS) {
            db_browse_delete(browse);
            return error;
        }
    } else {
        uint8_t adhoc[DAPI_DOMAIN_ID_SIZE];
        std::memset(adhoc, 0xFF, sizeof adhoc);
        const aud_error error =
            db_browse_configure_domain(browse, adhoc, DB_POLICY_ADHOC | DB_POLICY_SAP, true);
        if (error != AUD_SUCCESS) {
            db_browse_delete(browse);
            return error;
        }
    }
    *out = browse;
    return AUD_SUCCESS;
}

// The order follows the dependencies: the browses go before the lookup services and the tree they
// were given, and the component goes after the lookup services that were made with it.
void db_browse_delete(db_browse* browse) {
    if (browse == nullptr) return;
    db_browse_stop(browse);
    db_adhoc_browse_delete(browse->adhoc);
    db_sap_browse_delete(browse->sap);
    db_domain_browse_delete(browse->domain_devices);
    db_domain_browse_delete(browse->domain_sdp);
    db_domain_device_lookup_delete(browse->device_lookups);
    db_domain_device_lookup_delete(browse->sdp_lookups);
    db_browse_tree_delete(browse->tree);
    dapi_component_release(browse->component);
    delete browse;
}

// A null config keeps the one from an earlier start, or the defaults if none was ever given. A
// failed start is rolled back with the tree cleared silently, so the call can be repeated.
aud_error db_browse_start(db_browse* browse, const db_browse_network_config* config) {
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->running) return AUD_ERR_INVALIDSTATE;
    if (config != nullptr) {
        browse->config = *config;
        browse->config_given = true;
    }
    const aud_error error = startBrowses(browse);
    if (error != AUD_SUCCESS) stopBrowses(browse, false);
    return error;
}

// Deactivates the component even when nothing is running. The tree is emptied without removal
// reports, unlike in a reconfiguration.
void db_browse_stop(db_browse* browse) {
    if (browse == nullptr) return;
    if (browse->component != nullptr) dapi_component_set_active(browse->component, false);
    if (browse->running) stopBrowses(browse, false);
}

bool db_browse_is_running(const db_browse* browse) {
    return browse != nullptr && browse->running;
}

// The test is made on what remains for DNS-SD after the SAP socket. With three DNS-SD types and
// SAP, n = 5 leaves 4 and is accepted, while n = 4 leaves 3 and is refused. The stored value
// reaches the ad-hoc browse at the next start.
aud_error db_browse_set_max_sockets(db_browse* browse, uint32_t n) {
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->running) return AUD_ERR_INVALIDSTATE;
    if (browse->types & kSdpTypes) {
        // Must precede the decrement, which would wrap 0 to 0xFFFFFFFF and pass the comparison
        // below.
        if (n == 0) return AUD_ERR_INVALIDPARAMETER;
        --n;  // one socket is kept back for SAP
    }
    if (n <= browse->dnssd_type_count) return AUD_ERR_INVALIDPARAMETER;
    browse->max_sockets = n;
    return AUD_SUCCESS;
}

// The tree sets both callbacks together, so the current network callback is handed back in to
// preserve it.
void db_browse_set_node_changed_callback(db_browse* browse, db_browse_node_changed_fn callback) {
    if (browse != nullptr)
        db_browse_tree_set_callbacks(browse->tree, callback, browse->tree->network_changed);
}

void db_browse_set_network_changed_callback(db_browse* browse,
                                            db_browse_network_changed_fn callback) {
    if (browse != nullptr)
        db_browse_tree_set_callbacks(browse->tree, browse->tree->node_changed, callback);
}

void db_browse_set_context(db_browse* browse, void* context) {
    if (browse != nullptr) browse->context = context;
}

void* db_browse_get_context(const db_browse* browse) {
    return browse != nullptr ? browse->context : nullptr;
}

db_browse_tree* db_browse_get_tree(const db_browse* browse) {
    return browse != nullptr ? browse->tree : nullptr;
}

aud_env* db_browse_get_env(const db_browse* browse) {
    return browse != nullptr ? browse->env : nullptr;
}

aud_error db_browse_send_mdns_query(db_browse* browse, uint32_t types) {
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Also the answer for an object with a component that has not been configured yet, since its
    // browses are made only then.
    if (browse->adhoc == nullptr) return AUD_ERR_NOTSUPPORTED;
    return db_adhoc_browse_send_query(browse->adhoc, types);
}

aud_error db_browse_device_reconfirm(db_browse* browse, const db_browse_device* device,
                                     uint32_t kinds, bool with_channels) {
    if (browse == nullptr || device == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->adhoc == nullptr) return AUD_ERR_NOTSUPPORTED;
    return db_adhoc_browse_reconfirm_device(browse->adhoc, device, kinds, with_channels);
}

// Makes in turn each browse that the policy and the types ask for and that does not exist yet; the
// first failure skips the rest. Nothing is started here, and a browse left from an earlier policy
// is not taken away.
aud_error db_browse_configure_domain(db_browse* browse, const uint8_t* domain_id,
                                     uint32_t policy_flags, bool enable) {
    if (browse == nullptr || domain_id == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memcpy(browse->domain_id, domain_id, DAPI_DOMAIN_ID_SIZE);
    browse->policy_flags = policy_flags;
    browse->enabled = enable;
    db_browse_tree_clear(browse->tree, false);
    // Without the capability only the domain and policy are recorded; a later capabilities event
    // with bit 0 set comes back here and makes the browses.
    if (!enable) return AUD_SUCCESS;
    aud_error error = AUD_SUCCESS;
    if ((policy_flags & DB_POLICY_ADHOC) && (browse->types & DB_BROWSE_DEVICE_KINDS) &&
        browse->adhoc == nullptr) {
        error = db_adhoc_browse_new(browse->env, browse->types, browse->tree, &browse->adhoc);
        if (error != AUD_SUCCESS) {
            aud_log_printf(browse->env->log, AUD_LOG_WARNING,
                           "%s: Error constructing Adhoc browsing : %d\n",
                           "db_browse_configure_domain", static_cast<int>(error));
        }
    }
    if (error == AUD_SUCCESS && (policy_flags & DB_POLICY_SAP) && (browse->types & kSdpTypes) &&
        browse->sap == nullptr) {
        // A SAP browse that cannot be made is a failure of the configuration.
        error = db_sap_browse_new(browse->env, browse->tree, &browse->sap);
        if (error != AUD_SUCCESS) {
            aud_log_printf(browse->env->log, AUD_LOG_WARNING,
                           "%s: Error constructing SAP browsing : %d\n",
                           "db_browse_configure_domain", static_cast<int>(error));
        }
    }
    // Domain browses depend on a lookup service, which exists only with a component, so without
    // one these two policy flags have no effect.
    if (error == AUD_SUCCESS && (policy_flags & DB_POLICY_DOMAIN_DEVICES) &&
        (browse->types & DB_BROWSE_DEVICE_KINDS) && browse->domain_devices == nullptr &&
        browse->device_lookups != nullptr) {
        error = db_domain_browse_device_new(browse, browse->types, browse->tree,
                                            browse->device_lookups, &browse->domain_devices);
    }
    if (error == AUD_SUCCESS && (policy_flags & DB_POLICY_DOMAIN_SDP) &&
        (browse->types & DB_BROWSE_TYPE_DOMAIN_SDP) && browse->domain_sdp == nullptr &&
        browse->sdp_lookups != nullptr) {
        error = db_domain_browse_sdp_new(browse, browse->tree, browse->sdp_lookups,
                                         &browse->domain_sdp);
    }
    // Browses made before the failure are kept, as are the new policy flags and enabled.
    if (error != AUD_SUCCESS) std::memset(browse->domain_id, 0, DAPI_DOMAIN_ID_SIZE);
    return error;
}

void db_browse_handle_component_event(db_browse* browse, const dapi_component_event* event) {
    if (browse == nullptr || event == nullptr) return;
    // Every domain, policy or capability event reconfigures, whatever the domain id it names:
    // an event for another domain with the same policy still moves the browse to that domain.
    switch (event->type) {
        case DAPI_COMPONENT_EVENT_DOMAIN_CHANGED:
            reconfigure(browse, event->domain_id, event->policy_flags,
                        (event->capability_mask & 1) != 0);
            break;
        case DAPI_COMPONENT_EVENT_POLICY_CHANGED:
            // Only the flags come from this event; the domain and the capability stay as last
            // stored.
            reconfigure(browse, browse->domain_id, event->policy_flags, browse->enabled);
            break;
        case DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED:
            reconfigure(browse, browse->domain_id, browse->policy_flags,
                        (event->capability_mask & 1) != 0);
            break;
        // The connection state does not alter which browses are wanted, so nothing restarts and
        // the tree is kept.
        case DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED:
            db_domain_browse_reconsider(browse->domain_devices);
            db_domain_browse_reconsider(browse->domain_sdp);
            break;
        default:
            break;
    }
}

void db_browse_handle_ddp_message(db_browse* browse, const ddp_event* event) {
    if (browse == nullptr || event == nullptr) return;
    const ddp_record_reader* record = ddp_event_get_record(event);
    if (record == nullptr) return;
    // The SDP opcodes form one contiguous range, and any opcode outside it is taken as a device
    // record. A record whose domain browse has not been made is dropped.
    const bool sdp = record->opcode >= DB_DOMAIN_OPCODE_SDP_LOOKUP &&
                     record->opcode <= DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE;
    if (sdp && browse->domain_sdp != nullptr) {
        db_domain_device_lookup_handle_message(browse->sdp_lookups, event);
    } else if (!sdp && browse->domain_devices != nullptr) {
        db_domain_device_lookup_handle_message(browse->device_lookups, event);
    }
}

uint32_t db_browse_get_ddm_state(const db_browse* browse) {
    if (browse == nullptr || browse->component == nullptr) return DAPI_DDM_STATE_DISCONNECTED;
    return dapi_component_get_ddm_state(browse->component);
}

void db_browse_get_domain_id(const db_browse* browse, uint8_t* domain_id) {
    if (domain_id == nullptr) return;
    if (browse == nullptr || browse->component == nullptr) {
        std::memset(domain_id, 0xFF, DAPI_DOMAIN_ID_SIZE);
        return;
    }
    dapi_component_get_domain_id(browse->component, domain_id);
}

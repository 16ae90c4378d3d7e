/*
 * Keeps the list of components of one root handle and tells them when the domain, the policy, the
 * capabilities or the Domain Manager connection changes. Current values come from optional hooks;
 * a notice reads them once, compares them with what each component holds, stores the differences
 * and sends events. While a notice walks the list, the notifying flag makes dapi_component_release
 * only mark components, and the marked ones are deleted after the walk. The registry must be
 * initialised before components are made, and detaching requires that all of them are gone.
 */
#include "dante/runtime/dapi_registry.h"

#include <cstring>
#include <new>

#include "dante/runtime/dapi_component.h"

namespace {

constexpr uint8_t ADHOC_BYTE = 0xFF;

// What a component pinned to the ad-hoc domain holds.
constexpr uint32_t FIXED_DOMAIN_CAPABILITY_MASK = 3;
constexpr uint32_t FIXED_DOMAIN_POLICY_FLAGS = 5;

// The mode a component takes when the registry has no mode hook: no valid mode.
constexpr uint32_t NO_MODE = AUD_ERR_INVALIDPARAMETER;

// Valid only for nodes whose item was set by dapi_core_component_new, which stores the component
// there before linking the node.
dapi_core_component* component_of(const aud_list_node* node) {
    return static_cast<dapi_core_component*>(node->item);
}

// The record is zeroed first, so whatever the hook does not fill in reads as 0. Without a hook the
// component is in the ad-hoc domain with the default masks.
void read_domain_info(const dapi_registry* registry, dapi_domain_info* info) {
    *info = dapi_domain_info{};
    if (registry->hooks.get_domain_info != nullptr) {
        registry->hooks.get_domain_info(registry->hooks.context, info);
        return;
    }
    std::memset(info->domain_id, ADHOC_BYTE, DAPI_DOMAIN_ID_SIZE);
    info->capability_mask = DAPI_DEFAULT_CAPABILITY_MASK;
    info->policy_flags = DAPI_DEFAULT_POLICY_FLAGS;
}

// A component marked for deletion is still in the list, so its id stays taken until it is really
// deleted.
bool id_in_use(const dapi_registry* registry, uint16_t id) {
    for (const aud_list_node* node = registry->components.head; node != nullptr;
         node = node->next) {
        if (component_of(node)->get_id() == id) return true;
    }
    return false;
}

// The first id no component has, searching from the next id up to the maximum and then on
// from base + 1; false when every id of the range is taken.
bool allocate_id(const dapi_registry* registry, uint16_t* id) {
    // 32-bit arithmetic keeps base + 1 from wrapping: a base of 65535 gives 65536, which is above
    // any maximum, and the search fails cleanly.
    const uint32_t lowest = uint32_t{registry->id_base} + 1;
    const uint32_t highest = registry->id_max;
    if (highest < lowest) return false;
    // id_next is only a starting hint; one outside the range is replaced by the lowest id.
    const uint32_t start =
        registry->id_next >= lowest && registry->id_next <= highest ? registry->id_next : lowest;
    uint32_t candidate = start;
    // Visits each id of the range once. With the range 11 to 14 and a start of 13 the order is 13,
    // 14, 11, 12; coming back to 13 means that all are taken.
    do {
        if (!id_in_use(registry, static_cast<uint16_t>(candidate))) {
            *id = static_cast<uint16_t>(candidate);
            return true;
        }
        candidate = candidate == highest ? lowest : candidate + 1;
    } while (candidate != start);
    return false;
}

void send_event(dapi_core_component* component, const dapi_component_event& event) {
    // The checks are repeated for every event, so a handler that releases its component during
    // DOMAIN_CHANGING does not get the DOMAIN_CHANGED that would follow.
    if (component->active && component->event_handler != nullptr && !component->delete_pending) {
        component->event_handler(component, &event);
    }
}

// Deletes the components released while events were being sent; true when there were any.
bool delete_pending_components(dapi_registry* registry) {
    bool deleted = false;
    aud_list_node* node = registry->components.head;
    while (node != nullptr) {
        // Taken before the deletion, because the destructor unlinks the node and frees the memory
        // that holds it.
        aud_list_node* next = node->next;
        dapi_core_component* component = component_of(node);
        if (component->delete_pending) {
            component->delete_pending = false;
            delete component;
            deleted = true;
        }
        node = next;
    }
    return deleted;
}

}  // namespace

// ---- Registry

aud_error dapi_registry_init(dapi_registry* registry, aud_env* env,
                             const dapi_registry_hooks* hooks) {
    if (registry == nullptr || env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    registry->env = env;
    // The hooks are copied, so the caller's structure need not outlive this call, but whatever
    // their context points to must stay valid as long as the hooks can be called.
    registry->hooks = hooks != nullptr ? *hooks : dapi_registry_hooks{};
    registry->components = aud_list{};
    registry->notifying = false;
    return aud_env_attach(env, registry, nullptr);
}

aud_error dapi_registry_detach(dapi_registry* registry) {
    if (registry == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Components keep a pointer to the registry and a node in its list, so they have to be deleted
    // first.
    if (registry->components.count > 0) return AUD_ERR_INVALIDSTATE;
    // Undoes the attachment made by dapi_registry_init. Clearing env afterwards lets a second
    // detach succeed without touching the environment.
    if (registry->env != nullptr) aud_env_attach(registry->env, nullptr, nullptr);
    registry->env = nullptr;
    return AUD_SUCCESS;
}

dapi_registry* dapi_registry_from_env(const aud_env* env) {
    return static_cast<dapi_registry*>(aud_env_get_registry(env));
}

aud_error dapi_registry_get_mode(const dapi_registry* registry, uint32_t* mode) {
    if (registry == nullptr || mode == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // *mode is left unchanged on failure.
    if (registry->hooks.get_mode == nullptr) return AUD_ERR_NOTFOUND;
    *mode = registry->hooks.get_mode(registry->hooks.context);
    return AUD_SUCCESS;
}

uint16_t dapi_registry_set_id_range(dapi_registry* registry, uint16_t base, uint16_t count) {
    if (registry == nullptr) return 0;
    // The base itself counts towards the range but is never handed out: base 10 and count 5 give a
    // maximum of 14, ids 11 to 14 and a result of 4, provided the limit is not lower. A count of 1
    // therefore leaves no id. For base 0 and count 0 the subtraction wraps, which the count test
    // below covers.
    uint32_t maximum = uint32_t{base} + count - 1;
    if (count == 0 || maximum > DAPI_COMPONENT_ID_MAX) maximum = DAPI_COMPONENT_ID_MAX;
    registry->id_base = base;
    registry->id_max = static_cast<uint16_t>(maximum);
    registry->id_next = static_cast<uint16_t>(base + 1);
    return base < maximum ? static_cast<uint16_t>(maximum - base) : 0;
}

aud_error dapi_registry_renumber(dapi_registry* registry, int32_t difference) {
    if (registry == nullptr) return AUD_ERR_INVALIDPARAMETER;
    for (aud_list_node* node = registry->components.head; node != nullptr; node = node->next) {
        dapi_core_component* component = component_of(node);
        // The sum is cut to 16 bits, so 14 with a difference of -10 becomes 4, and 65530 with 10
        // becomes 4 as well. Since all ids shift by the same amount, distinct ids stay distinct.
        // No event is sent.
        component->set_id(static_cast<uint16_t>(component->get_id() + difference));
    }
    return AUD_SUCCESS;
}

aud_error dapi_registry_notify_domain(dapi_registry* registry) {
    if (registry == nullptr) return AUD_ERR_INVALIDPARAMETER;
    dapi_domain_info info{};
    read_domain_info(registry, &info);
    // One record serves all components, and only its type changes between sends. Its ddm_state
    // stays 0 here and says nothing about the connection.
    dapi_component_event event{};
    std::memcpy(event.domain_id, info.domain_id, DAPI_DOMAIN_ID_SIZE);
    event.capability_mask = info.capability_mask;
    event.policy_flags = info.policy_flags;

    // From here to the end of the walk a released component is only marked, so the component in
    // hand and its next pointer stay valid after a handler returns.
    registry->notifying = true;
    for (aud_list_node* node = registry->components.head; node != nullptr; node = node->next) {
        dapi_core_component* component = component_of(node);
        if (!(component->flags & DAPI_COMPONENT_FLAG_FOLLOWS_DOMAIN)) continue;
        if (std::memcmp(component->domain_id, info.domain_id, DAPI_DOMAIN_ID_SIZE) != 0) {
            // During the first event the getters still return the old domain, policy and
            // capabilities while the record already carries the new ones. The fields are replaced
            // between the two events, so a handler of DOMAIN_CHANGED sees the same values in both
            // places.
            component->domain_changing = true;
            event.type = DAPI_COMPONENT_EVENT_DOMAIN_CHANGING;
            send_event(component, event);
            std::memcpy(component->domain_id, info.domain_id, DAPI_DOMAIN_ID_SIZE);
            component->policy_flags = info.policy_flags;
            component->capability_mask = info.capability_mask;
            component->domain_changing = false;
            event.type = DAPI_COMPONENT_EVENT_DOMAIN_CHANGED;
            send_event(component, event);
            // DOMAIN_CHANGED already carries the new policy flags and capability mask, so no
            // separate events follow for them.
            continue;
        }
        // In an unchanged domain each differing value gets its own event. When both differ, the
        // policy event comes first, and the component still holds the old capability mask at that
        // moment.
        if (component->policy_flags != info.policy_flags) {
            component->policy_flags = info.policy_flags;
            event.type = DAPI_COMPONENT_EVENT_POLICY_CHANGED;
            send_event(component, event);
        }
        if (component->capability_mask != info.capability_mask) {
            component->capability_mask = info.capability_mask;
            event.type = DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED;
            send_event(component, event);
        }
    }
    // Cleared before the marked components are deleted, so a release from now on takes effect at
    // once.
    registry->notifying = false;
    delete_pending_components(registry);
    return AUD_SUCCESS;
}

uint32_t dapi_registry_notify_ddm_state(dapi_registry* registry) {
    if (registry == nullptr) return 0;
    const uint32_t state = registry->hooks.get_ddm_state != nullptr
                               ? registry->hooks.get_ddm_state(registry->hooks.context)
                               : 0;
    dapi_component_event event{};
    // The domain id, mask and flags of this record stay zero; a handler that needs them reads them
    // from the component.
    event.type = DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED;
    event.ddm_state = state;

    registry->notifying = true;
    for (aud_list_node* node = registry->components.head; node != nullptr; node = node->next) {
        dapi_core_component* component = component_of(node);
        // The state is stored even for inactive components and those pinned to the ad-hoc domain;
        // only the event depends on the component being active.
        if (component->ddm_state == state) continue;
        component->ddm_state = state;
        send_event(component, event);
    }
    registry->notifying = false;
    // The result is also 0 when a marked component was deleted, so 0 does not prove that the state
    // is 0.
    return delete_pending_components(registry) ? 0 : state;
}

// ---- Core components

dapi_core_component::~dapi_core_component() {
    // Unlinking here lets plain deletion serve as unregistration, both on release and when
    // creation fails after the component has been linked.
    aud_list_remove(&node);
}

aud_error dapi_core_component::get_ddm_endpoint(int remote, aud_sockaddr* address) const {
    if (registry == nullptr || registry->hooks.get_ddm_endpoint == nullptr) {
        return AUD_ERR_NOTCONN;
    }
    return registry->hooks.get_ddm_endpoint(registry->hooks.context, remote, address);
}

dapi_core_component* dapi_core_component_new(dapi_registry* registry, void* context,
                                             dapi_component_event_handler event_handler,
                                             ddp_record_handler ddp_handler) {
    if (registry == nullptr) return nullptr;
    auto* component = new (std::nothrow) dapi_core_component();
    if (component == nullptr) return nullptr;

    const dapi_registry_hooks& hooks = registry->hooks;
    // Read once at creation; the notices in this file do not refresh the mode.
    component->mode = hooks.get_mode != nullptr ? hooks.get_mode(hooks.context) : NO_MODE;
    component->flags = DAPI_COMPONENT_FLAG_FOLLOWS_DOMAIN;
    dapi_domain_info info{};
    read_domain_info(registry, &info);
    std::memcpy(component->domain_id, info.domain_id, DAPI_DOMAIN_ID_SIZE);
    component->capability_mask = info.capability_mask;
    component->policy_flags = info.policy_flags;
    component->ddm_state = hooks.get_ddm_state != nullptr ? hooks.get_ddm_state(hooks.context) : 0;

    uint16_t id = 0;
    // The id is needed before the DDP component, which is made with it as its address. At this
    // point the component is not yet in the list, so the search does not meet it.
    if (!allocate_id(registry, &id)) {
        delete component;
        return nullptr;
    }
    component->set_id(id);
    // With the registry set, a release during a notice is deferred and endpoint queries reach the
    // hook.
    component->registry = registry;
    component->node.item = component;
    aud_list_push_back(&registry->components, &component->node);

    ddp_demux* demux =
        hooks.get_ddp_demux != nullptr ? hooks.get_ddp_demux(hooks.context) : nullptr;
    component->ddp_component = dapi_ddp_demux_new(demux, id);
    if (component->ddp_component == nullptr) {
        // The component is already linked; its destructor takes it out of the list again.
        delete component;
        return nullptr;
    }
    // Comes last because it registers the record handler on the DDP component. The component is
    // still inactive, so it gets no events until dapi_component_set_active is called.
    component->set_handlers(context, event_handler, ddp_handler);
    return component;
}

void dapi_component_release(dapi_component* component) {
    if (component == nullptr) return;
    // Only core components carry a registry to ask; another kind of component is deleted at once.
    auto* core = dynamic_cast<dapi_core_component*>(component);
    if (core != nullptr && core->registry != nullptr && core->registry->notifying) {
        // The memory stays valid until the running notice ends, which is what lets a handler
        // release its own component.
        core->delete_pending = true;
        return;
    }
    delete component;
}

aud_error dapi_core_component_set_fixed_domain(dapi_core_component* component,
                                               const uint8_t* domain_id) {
    if (component == nullptr || domain_id == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // All bytes are checked before anything is changed, so a refused id leaves the component as it
    // was.
    for (unsigned i = 0; i < DAPI_DOMAIN_ID_SIZE; ++i) {
        if (domain_id[i] != ADHOC_BYTE) return AUD_ERR_NOTSUPPORTED;
    }
    // dapi_registry_notify_domain skips the component from now on, while connection state changes
    // still reach it. The new values are set without sending an event, and nothing in this file
    // sets the flag again.
    component->flags &= ~DAPI_COMPONENT_FLAG_FOLLOWS_DOMAIN;
    std::memset(component->domain_id, ADHOC_BYTE, DAPI_DOMAIN_ID_SIZE);
    component->capability_mask = FIXED_DOMAIN_CAPABILITY_MASK;
    component->policy_flags = FIXED_DOMAIN_POLICY_FLAGS;
    return AUD_SUCCESS;
}

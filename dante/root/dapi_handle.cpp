/*
 * Builds the root object that ties the environments, component registry, runtime, domain handler
 * and DDP demultiplexer together, and routes calls between them. An incoming packet goes from the
 * domain handler through dapi_on_ddp_packet to the demultiplexer, which finds its component in the
 * registry by id; outgoing packets go from the demultiplexer through dapi_ddp_send_hook back to
 * the domain handler. Domain and connection changes pass from the handler to the registry, whose
 * hooks read the present state back from the handle. The handle owns all these parts.
 */
#include "dante/root/dapi_handle.h"

#include <cstdlib>
#include <cstring>

#include "dante/domain/dante_domain.h"
#include "dante/domain/dante_domain_handler.h"
#include "dante/runtime/dapi_component.h"
#include "dante/runtime/ddp_reader.h"

// dapi_hook_get_domain_info copies DAPI_DOMAIN_ID_SIZE bytes out of domain uuids, so a differing
// size would overrun one side or leave part of the id unset.
static_assert(DAPI_DOMAIN_ID_SIZE == DANTE_DOMAIN_UUID_SIZE &&
                  DAPI_DOMAIN_ID_SIZE == DDP_DOMAIN_ID_SIZE,
              "a domain id is the same 16 bytes everywhere");

namespace {

// Component ids start above this base; the demultiplexer itself has the base as address.
constexpr uint16_t COMPONENT_ID_BASE = 1;

// The context must be the dapi_handle registered in dapi_new_with_config: the cast cannot check
// it. Null stays null, which the callers test for.
dapi_handle* handle_of(void* context) {
    return static_cast<dapi_handle*>(context);
}

}  // namespace

aud_error dapi_new(dapi_handle** handle) {
    return dapi_new_with_config(nullptr, handle);
}

// A null config is allowed. On failure the caller's pointer is left null and whatever was already
// made is released.
aud_error dapi_new_with_config(const dapi_config* config, dapi_handle** handle) {
    if (handle == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *handle = nullptr;
    // Zeroed memory matters: after an early failure dapi_delete runs on this object and must find
    // null for the parts not yet made.
    auto* made = static_cast<dapi_handle*>(std::calloc(1, sizeof(dapi_handle)));
    if (made == nullptr) return AUD_ERR_NOMEMORY;

    const dapi_registry_hooks registry_hooks{
        made,
        dapi_hook_get_mode,
        dapi_hook_get_ddp_demux,
        dapi_hook_get_domain_info,
        dapi_hook_get_ddm_endpoint,
        dapi_hook_get_ddm_state,
    };
    const dante_domain_handler_hooks handler_hooks{
        dapi_on_ddp_packet,
        dapi_on_domain_changed,
        dapi_on_ddm_connection_changed,
    };
    // Each step runs only if those before it succeeded, so the first error survives to the single
    // cleanup below.
    aud_error result = aud_library_init(&made->shared_env);
    if (result == AUD_SUCCESS) {
        result = aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &made->env);
    }
    if (result == AUD_SUCCESS)
        result = dapi_registry_init(&made->registry, made->env, &registry_hooks);
    if (result == AUD_SUCCESS) result = dapi_runtime_new(made->env, &made->runtime);
    if (result == AUD_SUCCESS) {
        result = dante_domain_handler_new(made->env, made, &handler_hooks,
                                          config != nullptr ? config->keepalive_seconds : nullptr,
                                          &made->domain_handler);
    }
    if (result == AUD_SUCCESS) result = ddp_demux_new(&made->demux);
    if (result == AUD_SUCCESS) {
        result = ddp_demux_set_tx_buffer(made->demux, made->ddp_tx_buffer, DAPI_DDP_TX_BUFFER_SIZE);
    }
    if (result != AUD_SUCCESS) {
        dapi_delete(made);
        return result;
    }
    // Needs the domain handler and the demultiplexer, so it cannot run earlier.
    dapi_assign_component_addresses(made);
    ddp_demux_set_lookup(made->demux, dapi_demux_find_component, made);
    ddp_demux_set_send_hook(made->demux, dapi_ddp_send_hook, made);
    *handle = made;
    return AUD_SUCCESS;
}

// Releases the parts in the reverse of the order they were made, so the environments outlive what
// was created with them. Also takes a partly built handle.
void dapi_delete(dapi_handle* handle) {
    if (handle == nullptr) return;
    ddp_demux_delete(handle->demux);
    dante_domain_handler_delete(handle->domain_handler);
    // Null when creation failed before the runtime was made.
    if (handle->runtime != nullptr) dapi_runtime_delete(handle->runtime);
    dapi_registry_detach(&handle->registry);  // refused while components remain
    aud_env_delete(handle->env);
    aud_env_release(handle->shared_env);
    std::free(handle);
}

// The pointer is borrowed, as with the two getters below: it is gone after dapi_delete.
dante_domain_handler* dapi_get_domain_handler(const dapi_handle* handle) {
    return handle != nullptr ? handle->domain_handler : nullptr;
}

aud_env* dapi_get_env(const dapi_handle* handle) {
    return handle != nullptr ? handle->env : nullptr;
}

dapi_runtime* dapi_get_runtime(const dapi_handle* handle) {
    return handle != nullptr ? handle->runtime : nullptr;
}

void dapi_assign_component_addresses(dapi_handle* handle) {
    if (handle == nullptr || handle->domain_handler == nullptr) return;
    // Read before the new range is set, because the shift needs the old base.
    const uint16_t previous_base = handle->registry.id_base;
    dapi_registry_set_id_range(&handle->registry, COMPONENT_ID_BASE, 0);
    if (previous_base != COMPONENT_ID_BASE) {
        // The shift is signed: an old base of 11 gives 1 - 11 = -10.
        dapi_registry_renumber(&handle->registry, int32_t{COMPONENT_ID_BASE} - previous_base);
    }
    ddp_demux_set_address(handle->demux, COMPONENT_ID_BASE);
}

// Walks the registry's list and takes the first component with this id; null when none matches.
dapi_ddp_component* dapi_demux_find_component(void* context, uint16_t id) {
    dapi_handle* handle = handle_of(context);
    if (handle == nullptr) return nullptr;
    for (const aud_list_node* node = handle->registry.components.head; node != nullptr;
         node = node->next) {
        // List items are untyped, so each must have been stored as a dapi_core_component pointer.
        const auto* component = static_cast<const dapi_core_component*>(node->item);
        if (component->get_id() == id) return component->get_ddp_component();
    }
    return nullptr;
}

aud_error dapi_ddp_send_hook(void* context, const uint8_t* packet, size_t length) {
    dapi_handle* handle = handle_of(context);
    if (handle == nullptr || handle->domain_handler == nullptr) return AUD_ERR_NOTSUPPORTED;
    return dante_domain_handler_send_ddp(handle->domain_handler, packet, length);
}

// A packet the reader refuses never reaches the demultiplexer. The reader lives on this stack
// frame, so it is valid only during the call.
aud_error dapi_on_ddp_packet(dapi_handle* handle, const uint8_t* packet, size_t length) {
    if (handle == nullptr) return AUD_ERR_INVALIDPARAMETER;
    ddp_packet_reader reader{};
    const aud_error result = ddp_packet_init_reader(&reader, packet, length);
    if (result != AUD_SUCCESS) return result;
    return ddp_demux_receive(handle->demux, &reader);
}

void dapi_on_domain_changed(dapi_handle* handle) {
    if (handle == nullptr) return;
    dapi_registry_notify_domain(&handle->registry);
}

// Ids are settled before the components are told, so a component reacting to the news finds its
// current id. Returns the registry's result, or 0 without a handle.
uint32_t dapi_on_ddm_connection_changed(dapi_handle* handle) {
    if (handle == nullptr) return 0;
    dapi_assign_component_addresses(handle);
    return dapi_registry_notify_ddm_state(&handle->registry);
}

uint32_t dapi_hook_get_mode(void*) {
    return DAPI_MODE;
}

ddp_demux* dapi_hook_get_ddp_demux(void* context) {
    dapi_handle* handle = handle_of(context);
    return handle != nullptr ? handle->demux : nullptr;
}

// Fills in one of three sets: defaults without a domain handler, fixed ad hoc values, or the
// handler's own values for a managed domain.
void dapi_hook_get_domain_info(void* context, dapi_domain_info* info) {
    if (info == nullptr) return;
    dapi_handle* handle = handle_of(context);
    if (handle == nullptr || handle->domain_handler == nullptr) {
        std::memcpy(info->domain_id, DANTE_DOMAIN_UUID_ADHOC, DAPI_DOMAIN_ID_SIZE);
        info->capability_mask = DAPI_DEFAULT_CAPABILITY_MASK;
        info->policy_flags = DAPI_DEFAULT_POLICY_FLAGS;
        return;
    }
    const dante_domain current = dante_domain_handler_get_current_domain(handle->domain_handler);
    std::memcpy(info->domain_id, current.uuid, DAPI_DOMAIN_ID_SIZE);
    // In the ad hoc domain the handler's capability mask and policy flags are not consulted.
    if (dante_domain_uuid_compare(current.uuid, DANTE_DOMAIN_UUID_ADHOC) == 0) {
        info->capability_mask = DAPI_ADHOC_CAPABILITY_MASK;
        info->policy_flags = DAPI_ADHOC_POLICY_FLAGS;
    } else {
        info->capability_mask = dante_domain_handler_get_capability_mask(handle->domain_handler);
        // Only flags within DAPI_POLICY_FLAGS_MASK are passed on; the capability mask goes through
        // uncut.
        info->policy_flags =
            dante_domain_handler_get_policy_flags(handle->domain_handler) & DAPI_POLICY_FLAGS_MASK;
    }
}

// Unless connected, the address is left untouched.
aud_error dapi_hook_get_ddm_endpoint(void* context, int remote, aud_sockaddr* address) {
    dapi_handle* handle = handle_of(context);
    if (handle == nullptr || dante_domain_handler_get_state(handle->domain_handler) !=
                                 DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
        return AUD_ERR_NOTCONN;
    }
    return dante_domain_handler_get_ddm_endpoint(handle->domain_handler, remote, address);
}

// Reduces the handler's states to two: anything other than connected counts as disconnected.
uint32_t dapi_hook_get_ddm_state(void* context) {
    dapi_handle* handle = handle_of(context);
    if (handle == nullptr) return DAPI_DDM_STATE_DISCONNECTED;
    return dante_domain_handler_get_state(handle->domain_handler) ==
                   DANTE_DOMAIN_HANDLER_STATE_CONNECTED
               ? DAPI_DDM_STATE_CONNECTED
               : DAPI_DDM_STATE_DISCONNECTED;
}

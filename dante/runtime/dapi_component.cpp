/*
 * Holds the state common to components and gives clients null-tolerant functions over the virtual
 * interface. Getters only read stored fields; the registry code fills and updates those fields and
 * calls the event handler, which can read the new values from the event record through the
 * accessors at the end. The one query not answered from stored state is the Domain Manager
 * endpoint, which goes to the derived class.
 */
#include "dante/runtime/dapi_component.h"

#include <cstring>

// ---- dapi_component_common

dapi_component_common::~dapi_component_common() {
    // Runs after the derived destructor, so a core component has already left the registry's list.
    // The pointer is still null when creation failed before the DDP component was made.
    dapi_ddp_component_delete(ddp_component);
}

void* dapi_component_common::get_context() const {
    return context;
}

dapi_ddp_component* dapi_component_common::get_ddp_component() const {
    return ddp_component;
}

void dapi_component_common::get_domain_id(uint8_t* out) const {
    std::memcpy(out, domain_id, DAPI_DOMAIN_ID_SIZE);
}

uint32_t dapi_component_common::get_policy_flags() const {
    return policy_flags;
}

uint32_t dapi_component_common::get_capabilities() const {
    return capability_mask;
}

uint32_t dapi_component_common::get_ddm_state() const {
    return ddm_state;
}

bool dapi_component_common::get_domain_changing() const {
    return domain_changing;
}

uint32_t dapi_component_common::get_mode() const {
    return mode;
}

uint16_t dapi_component_common::get_id() const {
    return id;
}

void dapi_component_common::set_active(bool flag) {
    // send_event reads this flag before each call, so a change made inside a handler already
    // applies to the next event.
    active = flag;
}

void dapi_component_common::set_id(uint16_t new_id) {
    // No check for duplicates is made here; dapi_core_component_new passes an id that allocate_id
    // found free.
    id = new_id;
}

void dapi_component_common::set_handlers(void* new_context,
                                         dapi_component_event_handler new_event_handler,
                                         ddp_record_handler ddp_handler) {
    // The event handler is given the component rather than the context and can fetch it with
    // get_context; the DDP handler is registered with the same pointer. The DDP component must
    // therefore exist before this call. A null event handler turns events off.
    context = new_context;
    event_handler = new_event_handler;
    ddp_component_set_record_handler(ddp_component, ddp_handler, new_context);
}

// ---- Plain calls

void* dapi_component_get_context(const dapi_component* component) {
    return component != nullptr ? component->get_context() : nullptr;
}

dapi_ddp_component* dapi_component_get_ddp_component(const dapi_component* component) {
    return component != nullptr ? component->get_ddp_component() : nullptr;
}

const uint8_t* dapi_component_get_domain_id(const dapi_component* component, uint8_t* domain_id) {
    if (component == nullptr || domain_id == nullptr) return nullptr;
    component->get_domain_id(domain_id);
    return domain_id;
}

uint32_t dapi_component_get_policy_flags(const dapi_component* component) {
    // 0 is also a possible flag value, so a caller that must tell the two apart has to check for
    // null itself.
    return component != nullptr ? component->get_policy_flags() : 0;
}

uint32_t dapi_component_get_capabilities(const dapi_component* component) {
    return component != nullptr ? component->get_capabilities() : 0;
}

uint32_t dapi_component_get_ddm_state(const dapi_component* component) {
    return component != nullptr ? component->get_ddm_state() : 0;
}

bool dapi_component_get_domain_changing(const dapi_component* component) {
    return component != nullptr && component->get_domain_changing();
}

uint32_t dapi_component_get_mode(const dapi_component* component) {
    return component != nullptr ? component->get_mode() : 0;
}

uint16_t dapi_component_get_id(const dapi_component* component) {
    return component != nullptr ? component->get_id() : 0;
}

aud_error dapi_component_set_active(dapi_component* component, bool active) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    component->set_active(active);
    return AUD_SUCCESS;
}

aud_error dapi_component_set_id(dapi_component* component, uint16_t id) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    component->set_id(id);
    return AUD_SUCCESS;
}

aud_error dapi_component_get_ddm_endpoint(const dapi_component* component, int remote,
                                          aud_sockaddr* address) {
    if (component == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Both pointers are checked above, so an implementation receives a non-null address; the value
    // of remote is passed on unchecked.
    return component->get_ddm_endpoint(remote, address);
}

// ---- Event records

uint32_t dapi_component_event_get_type(const dapi_component_event* event) {
    // The 0 given for a null record equals DAPI_COMPONENT_EVENT_DOMAIN_CHANGING, so the type alone
    // does not reveal a null record.
    return event != nullptr ? event->type : 0;
}

const uint8_t* dapi_component_event_get_domain_id(const dapi_component_event* event,
                                                  uint8_t* domain_id) {
    if (event == nullptr || domain_id == nullptr) return nullptr;
    std::memcpy(domain_id, event->domain_id, DAPI_DOMAIN_ID_SIZE);
    return domain_id;
}

uint32_t dapi_component_event_get_capabilities(const dapi_component_event* event) {
    return event != nullptr ? event->capability_mask : 0;
}

uint32_t dapi_component_event_get_policy_flags(const dapi_component_event* event) {
    return event != nullptr ? event->policy_flags : 0;
}

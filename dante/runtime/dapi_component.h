// Components: every client of the runtime that may work inside a managed Dante domain (the
// ConMon client, the configuration-manager client, the browse object) owns one
// dapi_core_component registered in the root handle's component registry. Through it the
// client learns the current domain id, the domain's capability mask and policy flags and
// whether the Domain Manager connection is up, each change arriving as a component event;
// it also owns the client's DDP endpoint, whose address is the component's id.
//
// Clients use the plain functions below; the classes are visible so that a
// dapi_core_component is a dapi_component.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_list.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/dapi_registry.h"
#include "dante/runtime/ddp_demux.h"

struct dapi_component;

// Component event types.
enum : uint32_t {
    DAPI_COMPONENT_EVENT_DOMAIN_CHANGING = 0,  // before the component's domain fields change
    DAPI_COMPONENT_EVENT_DOMAIN_CHANGED = 1,   // after
    DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED = 2,
    DAPI_COMPONENT_EVENT_POLICY_CHANGED = 3,
    DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED = 4,
};

// What an event handler receives: the event type and the new values.
struct dapi_component_event {
    uint32_t type;
    uint8_t domain_id[DAPI_DOMAIN_ID_SIZE];
    uint32_t capability_mask;
    uint32_t policy_flags;
    uint32_t ddm_state;
};

typedef void (*dapi_component_event_handler)(dapi_component* component,
                                             const dapi_component_event* event);

// The component interface. Operations in this order: get context, get DDP component, get
// domain id, get policy flags, get capability mask, get Domain Manager connection state, get
// domain-changing flag, get mode, get id, set active flag, set id, get Domain Manager
// endpoint, set context and handlers.
struct dapi_component {
    virtual ~dapi_component() = default;
    virtual void* get_context() const = 0;
    virtual dapi_ddp_component* get_ddp_component() const = 0;
    virtual void get_domain_id(uint8_t* domain_id) const = 0;
    virtual uint32_t get_policy_flags() const = 0;
    virtual uint32_t get_capabilities() const = 0;
    virtual uint32_t get_ddm_state() const = 0;
    virtual bool get_domain_changing() const = 0;
    virtual uint32_t get_mode() const = 0;
    virtual uint16_t get_id() const = 0;
    virtual void set_active(bool active) = 0;
    virtual void set_id(uint16_t id) = 0;
    virtual aud_error get_ddm_endpoint(int remote, aud_sockaddr* address) const = 0;
    virtual void set_handlers(void* context, dapi_component_event_handler event_handler,
                              ddp_record_handler ddp_handler) = 0;
};

// The state every component keeps; all operations but the endpoint query.
struct dapi_component_common : dapi_component {
    uint32_t mode = 0;
    uint16_t id = 0;
    void* context = nullptr;
    dapi_ddp_component* ddp_component = nullptr;  // owned
    uint8_t domain_id[DAPI_DOMAIN_ID_SIZE] = {};
    uint32_t capability_mask = 0;
    uint32_t policy_flags = 0;
    uint32_t ddm_state = 0;
    dapi_component_event_handler event_handler = nullptr;
    bool active = false;
    bool domain_changing = false;

    ~dapi_component_common() override;
    void* get_context() const override;
    dapi_ddp_component* get_ddp_component() const override;
    void get_domain_id(uint8_t* out) const override;
    uint32_t get_policy_flags() const override;
    uint32_t get_capabilities() const override;
    uint32_t get_ddm_state() const override;
    bool get_domain_changing() const override;
    uint32_t get_mode() const override;
    uint16_t get_id() const override;
    void set_active(bool flag) override;
    void set_id(uint16_t new_id) override;
    void set_handlers(void* new_context, dapi_component_event_handler new_event_handler,
                      ddp_record_handler ddp_handler) override;
};

// Flag of a component that takes every domain the registry announces.
inline constexpr uint32_t DAPI_COMPONENT_FLAG_FOLLOWS_DOMAIN = 1;

// A component registered in a registry.
struct dapi_core_component final : dapi_component_common {
    dapi_registry* registry = nullptr;
    aud_list_node node{};
    uint32_t flags = 0;
    bool delete_pending = false;

    // Unregisters the component.
    ~dapi_core_component() override;
    aud_error get_ddm_endpoint(int remote, aud_sockaddr* address) const override;
};

// Makes a component on the registry and registers it: mode, domain id, capability mask,
// policy flags and Domain Manager connection state from the registry's hooks, the first
// free id, a DDP component with that id as address on the registry's DDP demultiplexer.
// Then sets the context, the event handler and the DDP record handler (which receives the
// context too). Null for a null registry, without memory or without a free id.
dapi_core_component* dapi_core_component_new(dapi_registry* registry, void* context,
                                             dapi_component_event_handler event_handler,
                                             ddp_record_handler ddp_handler);

// Deletes the component, unregistering it and deleting its DDP component; while the
// registry is sending events the deletion waits until it has finished, and the component
// gets no further events. Null is ignored.
void dapi_component_release(dapi_component* component);

// Keeps the component in the ad-hoc domain instead of following the current domain: its
// domain id becomes all 0xFF, its capability mask 3 and its policy flags 5, and domain
// notices pass it by. INVALIDPARAMETER for nulls; NOTSUPPORTED for any other domain id.
aud_error dapi_core_component_set_fixed_domain(dapi_core_component* component,
                                               const uint8_t* domain_id);

// The operations as plain calls. Getters give null or 0 for a null component.
void* dapi_component_get_context(const dapi_component* component);
dapi_ddp_component* dapi_component_get_ddp_component(const dapi_component* component);
// Copies the 16-byte domain id into domain_id and returns it; null (nothing copied) for a
// null component or buffer.
const uint8_t* dapi_component_get_domain_id(const dapi_component* component, uint8_t* domain_id);
uint32_t dapi_component_get_policy_flags(const dapi_component* component);
uint32_t dapi_component_get_capabilities(const dapi_component* component);
// DAPI_DDM_STATE_DISCONNECTED or DAPI_DDM_STATE_CONNECTED (0 before any is known).
uint32_t dapi_component_get_ddm_state(const dapi_component* component);
bool dapi_component_get_domain_changing(const dapi_component* component);
uint32_t dapi_component_get_mode(const dapi_component* component);
uint16_t dapi_component_get_id(const dapi_component* component);
// Events are sent only to active components. INVALIDPARAMETER for null.
aud_error dapi_component_set_active(dapi_component* component, bool active);
aud_error dapi_component_set_id(dapi_component* component, uint16_t id);
// The local (remote 0) or remote (remote 1) end of the Domain Manager connection, from the
// registry's endpoint hook. INVALIDPARAMETER for nulls; NOTCONN without registry or hook.
aud_error dapi_component_get_ddm_endpoint(const dapi_component* component, int remote,
                                          aud_sockaddr* address);

// The parts of an event record; 0 (or null) for a null record.
uint32_t dapi_component_event_get_type(const dapi_component_event* event);
// Copies the 16 bytes and returns domain_id; null for a null record or buffer.
const uint8_t* dapi_component_event_get_domain_id(const dapi_component_event* event,
                                                  uint8_t* domain_id);
uint32_t dapi_component_event_get_capabilities(const dapi_component_event* event);
uint32_t dapi_component_event_get_policy_flags(const dapi_component_event* event);

/*
 * Tests how a registry hands out ids, fills new components from its hooks and tells them about
 * changes of domain, policy, capabilities and connection state. The hooks read fields of the
 * fixture, so a test alters info or ddm_state, calls a notify function and examines the events
 * that record() stored. Handlers may release components while a notification is running, which is
 * covered separately. Components have to be released before the registry is detached, and the
 * environment is deleted last.
 */
#include "dante/runtime/dapi_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "dante/runtime/dapi_component.h"

namespace {

using DomainId = std::array<uint8_t, DAPI_DOMAIN_ID_SIZE>;

DomainId filled(uint8_t value) {
    DomainId id;
    id.fill(value);
    return id;
}

// The registry uses this value itself when it has no hooks, as RegistryWithoutHooks shows.
// kManaged just has to differ from it.
const DomainId kAdhoc = filled(0xFF);
const DomainId kManaged = filled(0x42);

DomainId domain_of(const dapi_component* component) {
    DomainId id{};
    dapi_component_get_domain_id(component, id.data());
    return id;
}

// One event as a handler saw it, with the component's own values at that moment.
struct SeenEvent {
    // Kept for comparison alone: the component may have been released since, so this pointer must
    // not be followed. The other values are copies taken during the event.
    dapi_component* component;
    uint32_t type;
    DomainId event_domain;
    DomainId component_domain;
    bool changing;
    uint32_t ddm_state;
};

// The registry's hooks give what the test puts here.
class RegistryTest : public ::testing::Test {
protected:
    // The environment comes first because the registry attaches itself to it. Values set in info
    // here are what the first components receive.
    void SetUp() override {
        ASSERT_EQ(aud_env_new(0, &env), AUD_SUCCESS);
        std::memcpy(info.domain_id, kAdhoc.data(), kAdhoc.size());
        info.capability_mask = 0x1FFFFFFF;
        info.policy_flags = 5;
        // The hooks are plain function pointers, so the lambdas capture nothing and reach the
        // fixture through the context pointer. The entries are matched by position, which means
        // their order must follow the struct; the third entry, after the context and the mode
        // hook, is left empty.
        const dapi_registry_hooks hooks{
            this,
            [](void*) -> uint32_t { return 2; },
            nullptr,
            [](void* context, dapi_domain_info* out) {
                *out = static_cast<RegistryTest*>(context)->info;
            },
            [](void* context, int remote, aud_sockaddr* address) {
                auto* self = static_cast<RegistryTest*>(context);
                // Stored so that a test can see which endpoint the registry asked for.
                self->endpoint_asked = remote;
                return aud_sockaddr_from_text(address, AUD_AF_INET, "127.0.0.1", 4455);
            },
            [](void* context) { return static_cast<RegistryTest*>(context)->ddm_state; },
        };
        ASSERT_EQ(dapi_registry_init(&registry, env, &hooks), AUD_SUCCESS);
        // Base 1 with no count gives ids from 2 up to 0x7FFF.
        dapi_registry_set_id_range(&registry, 1, 0);
    }

    // Detaching is refused while components are registered, so the ones still listed are released
    // first. A test that has already detached the registry passes as well, since detaching again
    // succeeds.
    void TearDown() override {
        for (dapi_core_component* component : components)
            dapi_component_release(component);
        EXPECT_EQ(dapi_registry_detach(&registry), AUD_SUCCESS);
        aud_env_delete(env);
    }

    // Takes the snapshot before releasing anything, because the component's own domain and
    // changing flag can be read only while it exists. The event's domain is stored beside the
    // component's, so tests can tell the announced domain from the one in force.
    static void record(dapi_component* component, const dapi_component_event* event) {
        auto* self = static_cast<RegistryTest*>(dapi_component_get_context(component));
        DomainId event_domain{};
        dapi_component_event_get_domain_id(event, event_domain.data());
        self->seen.push_back({component, dapi_component_event_get_type(event), event_domain,
                              domain_of(component), dapi_component_get_domain_changing(component),
                              event->ddm_state});
        // Releases the component whose handler is running, in the middle of the registry's
        // notification.
        if (self->release_in_handler == component) {
            dapi_component_release(component);
            // Without this, TearDown would release the same component a second time.
            self->forget(component);
        }
        if (self->release_other != nullptr) {
            dapi_component_release(self->release_other);
            self->forget(self->release_other);
            // Cleared so that later events do not release the component again.
            self->release_other = nullptr;
        }
    }

    // Creates a component that reports to record() with the fixture as its context. Returns null
    // when the registry cannot create one, which the test for exhausted ids relies on.
    dapi_core_component* add(bool active = true) {
        dapi_core_component* component = dapi_core_component_new(&registry, this, record, nullptr);
        if (component != nullptr) {
            components.push_back(component);
            dapi_component_set_active(component, active);
        }
        return component;
    }

    // Compares addresses without following them, so it may be called after the release.
    void forget(dapi_component* component) {
        std::erase_if(components, [&](dapi_core_component* c) { return c == component; });
    }

    // Keeps the order of arrival, so tests can check the sequence of events as well as their
    // kinds.
    std::vector<uint32_t> types_seen_by(const dapi_component* component) const {
        std::vector<uint32_t> types;
        for (const SeenEvent& event : seen)
            if (event.component == component) types.push_back(event.type);
        return types;
    }

    aud_env* env = nullptr;
    dapi_registry registry{};
    dapi_domain_info info{};
    uint32_t ddm_state = DAPI_DDM_STATE_DISCONNECTED;
    // -1 means that the hook has not been asked; the tests use 0 and 1.
    int endpoint_asked = -1;
    // Components the fixture still has to release. Whoever releases one earlier must also call
    // forget().
    std::vector<dapi_core_component*> components;
    std::vector<SeenEvent> seen;
    dapi_component* release_in_handler = nullptr;
    dapi_component* release_other = nullptr;
};

TEST_F(RegistryTest, ComponentTakesItsStateFromTheHooks) {
    // Set before the component is created, since the component reads its state from the hooks at
    // that moment.
    ddm_state = DAPI_DDM_STATE_CONNECTED;
    dapi_core_component* component = add();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(dapi_component_get_mode(component), 2u);
    EXPECT_EQ(domain_of(component), kAdhoc);
    EXPECT_EQ(dapi_component_get_capabilities(component), 0x1FFFFFFFu);
    EXPECT_EQ(dapi_component_get_policy_flags(component), 5u);
    EXPECT_EQ(dapi_component_get_ddm_state(component), DAPI_DDM_STATE_CONNECTED);
    EXPECT_EQ(dapi_component_get_context(component), this);
    EXPECT_NE(dapi_component_get_ddp_component(component), nullptr);
    // The environment and the registry refer to each other: the registry is stored in the
    // environment and can be found again through it.
    EXPECT_EQ(env->attached_object, &registry);
    EXPECT_EQ(dapi_registry_from_env(env), &registry);
}

TEST_F(RegistryTest, IdsStartAboveTheBaseAndFreedIdsAreReused) {
    dapi_core_component* first = add();
    dapi_core_component* second = add();
    dapi_core_component* third = add();
    EXPECT_EQ(dapi_component_get_id(first), 2);
    EXPECT_EQ(dapi_component_get_id(second), 3);
    EXPECT_EQ(dapi_component_get_id(third), 4);
    // Frees id 3 between two used ids. The next component takes that gap, and the one after it
    // continues with 5.
    dapi_component_release(second);
    forget(second);
    EXPECT_EQ(dapi_component_get_id(add()), 3);
    EXPECT_EQ(dapi_component_get_id(add()), 5);
}

TEST(RegistryIdRange, MaximumAndCount) {
    struct Case {
        uint16_t base, count, returned, maximum;
    };
    // The count includes the base itself, so ids run from base + 1 to base + count - 1, capped at
    // 0x7FFF. The result is the number of usable ids: for base 0x7000 the end would be 0x8FFF, is
    // cut to 0x7FFF, and leaves 0xFFF.
    const Case cases[] = {
        {1, 0, 0x7FFE, 0x7FFF},           // no count: up to 0x7FFF
        {1, 3, 2, 3},                     // ids 2 and 3
        {0x7000, 0x2000, 0xFFF, 0x7FFF},  // would pass 0x7FFF
        {5, 1, 0, 5},                     // no id above the base
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " count " << c.count);
        dapi_registry registry{};
        EXPECT_EQ(dapi_registry_set_id_range(&registry, c.base, c.count), c.returned);
        EXPECT_EQ(registry.id_max, c.maximum);
        // Holds even for base 5 and count 1, where the next id, 6, already lies above the maximum
        // of 5.
        EXPECT_EQ(registry.id_next, c.base + 1);
    }
}

TEST_F(RegistryTest, NoFreeIdGivesNoComponent) {
    // Leaves ids 2 and 3. The third request must fail without leaving a half-registered component
    // behind, which the count of 2 confirms.
    dapi_registry_set_id_range(&registry, 1, 3);
    ASSERT_NE(add(), nullptr);
    ASSERT_NE(add(), nullptr);
    EXPECT_EQ(add(), nullptr);
    EXPECT_EQ(registry.components.count, 2u);
}

TEST_F(RegistryTest, RenumberMovesEveryId) {
    dapi_core_component* first = add();
    dapi_core_component* second = add();
    // The argument is added to the present ids: 2 + 10 = 12 and 3 + 10 = 13.
    ASSERT_EQ(dapi_registry_renumber(&registry, 10), AUD_SUCCESS);
    EXPECT_EQ(dapi_component_get_id(first), 12);
    EXPECT_EQ(dapi_component_get_id(second), 13);
}

TEST_F(RegistryTest, DomainChangeAnnouncesBeforeAndAfterToActiveComponents) {
    dapi_core_component* active = add();
    dapi_core_component* inactive = add(false);
    std::memcpy(info.domain_id, kManaged.data(), kManaged.size());
    info.capability_mask = 0x7;
    info.policy_flags = 0x9;
    ASSERT_EQ(dapi_registry_notify_domain(&registry), AUD_SUCCESS);

    // Policy and capabilities changed along with the domain but get no events of their own; the
    // two domain events cover them.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, DAPI_COMPONENT_EVENT_DOMAIN_CHANGING);
    // The event already names the new domain while the component still holds the old one, so a
    // handler can compare them or finish work under the old domain.
    EXPECT_EQ(seen[0].event_domain, kManaged);
    EXPECT_EQ(seen[0].component_domain, kAdhoc);  // not yet changed
    EXPECT_TRUE(seen[0].changing);
    EXPECT_EQ(seen[1].type, DAPI_COMPONENT_EVENT_DOMAIN_CHANGED);
    EXPECT_EQ(seen[1].component_domain, kManaged);
    EXPECT_FALSE(seen[1].changing);
    EXPECT_EQ(dapi_component_get_capabilities(active), 0x7u);
    EXPECT_EQ(dapi_component_get_policy_flags(active), 0x9u);

    // The inactive component took the new values silently.
    EXPECT_TRUE(types_seen_by(inactive).empty());
    EXPECT_EQ(domain_of(inactive), kManaged);
    EXPECT_EQ(dapi_component_get_policy_flags(inactive), 0x9u);

    // The same domain again changes nothing.
    seen.clear();
    dapi_registry_notify_domain(&registry);
    EXPECT_TRUE(seen.empty());
}

TEST_F(RegistryTest, PolicyAndCapabilityChangesInTheSameDomain) {
    struct Case {
        const char* what;
        uint32_t policy, capabilities;
        std::vector<uint32_t> events;
    };
    // The rows build on each other, because one component passes through them in turn. The first
    // changes policy 5 to 3 and keeps the mask from SetUp, the second keeps policy 3, and the
    // third changes both, with the policy event first. Reordering the rows would change the
    // expected events.
    const Case cases[] = {
        {"policy only", 0x3, 0x1FFFFFFF, {DAPI_COMPONENT_EVENT_POLICY_CHANGED}},
        {"capabilities only", 0x3, 0x1, {DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED}},
        {"both",
         0x5,
         0xF,
         {DAPI_COMPONENT_EVENT_POLICY_CHANGED, DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED}},
    };
    dapi_core_component* component = add();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        info.policy_flags = c.policy;
        info.capability_mask = c.capabilities;
        dapi_registry_notify_domain(&registry);
        EXPECT_EQ(types_seen_by(component), c.events);
        EXPECT_EQ(dapi_component_get_policy_flags(component), c.policy);
        EXPECT_EQ(dapi_component_get_capabilities(component), c.capabilities);
    }
}

TEST_F(RegistryTest, ComponentReleasedByItsHandlerIsDeletedAfterTheNotification) {
    dapi_core_component* first = add();
    dapi_core_component* second = add();
    // The first component releases itself on the changing event, so it must not get the changed
    // event, and the notification has to go on to the second component without using a deleted
    // one.
    release_in_handler = first;
    std::memcpy(info.domain_id, kManaged.data(), kManaged.size());
    dapi_registry_notify_domain(&registry);

    // The first saw the changing event (and released itself), the second was still told.
    EXPECT_EQ(types_seen_by(first), std::vector<uint32_t>{DAPI_COMPONENT_EVENT_DOMAIN_CHANGING});
    EXPECT_EQ(types_seen_by(second), (std::vector<uint32_t>{DAPI_COMPONENT_EVENT_DOMAIN_CHANGING,
                                                            DAPI_COMPONENT_EVENT_DOMAIN_CHANGED}));
    EXPECT_EQ(registry.components.count, 1u);
}

TEST_F(RegistryTest, ComponentReleasedByAnotherHandlerGetsNoFurtherEvents) {
    dapi_core_component* first = add();
    dapi_core_component* second = add();
    // The component created first is told first, so its handler releases the second before that
    // one's turn comes.
    release_other = second;
    ddm_state = DAPI_DDM_STATE_CONNECTED;
    // A deletion during the notification makes the result 0.
    EXPECT_EQ(dapi_registry_notify_ddm_state(&registry), 0u);
    EXPECT_EQ(types_seen_by(first), std::vector<uint32_t>{DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED});
    EXPECT_TRUE(types_seen_by(second).empty());
    EXPECT_EQ(registry.components.count, 1u);
}

TEST_F(RegistryTest, ConnectionStateIsToldOnlyWhenItChanges) {
    dapi_core_component* component = add();
    ddm_state = DAPI_DDM_STATE_CONNECTED;
    EXPECT_EQ(dapi_registry_notify_ddm_state(&registry), DAPI_DDM_STATE_CONNECTED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED);
    EXPECT_EQ(seen[0].ddm_state, DAPI_DDM_STATE_CONNECTED);
    EXPECT_EQ(dapi_component_get_ddm_state(component), DAPI_DDM_STATE_CONNECTED);

    // With an unchanged state the call still returns it, but no handler runs.
    EXPECT_EQ(dapi_registry_notify_ddm_state(&registry), DAPI_DDM_STATE_CONNECTED);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(RegistryTest, FixedDomainComponentIgnoresDomainChanges) {
    dapi_core_component* pinned = add();
    // Pinning to the managed domain is refused, while the all-0xFF domain is accepted.
    EXPECT_EQ(dapi_core_component_set_fixed_domain(pinned, kManaged.data()), AUD_ERR_NOTSUPPORTED);
    ASSERT_EQ(dapi_core_component_set_fixed_domain(pinned, kAdhoc.data()), AUD_SUCCESS);
    // Pinning replaces the capability mask from the hook with 3 but leaves the policy flags from
    // the hook in place.
    EXPECT_EQ(dapi_component_get_capabilities(pinned), 3u);
    EXPECT_EQ(dapi_component_get_policy_flags(pinned), 5u);

    std::memcpy(info.domain_id, kManaged.data(), kManaged.size());
    dapi_registry_notify_domain(&registry);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(domain_of(pinned), kAdhoc);
}

TEST_F(RegistryTest, EndpointComesFromTheHook) {
    dapi_core_component* component = add();
    aud_sockaddr address{};
    // The remote argument reaches the hook unchanged, and the address the hook produces is handed
    // back to the caller.
    ASSERT_EQ(dapi_component_get_ddm_endpoint(component, 1, &address), AUD_SUCCESS);
    EXPECT_EQ(endpoint_asked, 1);
    EXPECT_EQ(aud_sockaddr_get_port(&address), 4455);
    EXPECT_EQ(dapi_component_get_ddm_endpoint(component, 0, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST_F(RegistryTest, DetachIsRefusedWhileComponentsAreRegistered) {
    dapi_core_component* component = add();
    EXPECT_EQ(dapi_registry_detach(&registry), AUD_ERR_INVALIDSTATE);
    // A refused detach changes nothing: the environment still leads to the registry, so the caller
    // can release the components and try again.
    EXPECT_EQ(dapi_registry_from_env(env), &registry);
    dapi_component_release(component);
    forget(component);
    EXPECT_EQ(dapi_registry_detach(&registry), AUD_SUCCESS);
    EXPECT_EQ(dapi_registry_from_env(env), nullptr);
}

TEST(RegistryWithoutHooks, ComponentGetsTheDefaults) {
    aud_env* env = nullptr;
    ASSERT_EQ(aud_env_new(0, &env), AUD_SUCCESS);
    dapi_registry registry{};
    ASSERT_EQ(dapi_registry_init(&registry, env, nullptr), AUD_SUCCESS);
    dapi_registry_set_id_range(&registry, 1, 0);
    uint32_t mode = 0;
    // Asking the registry for the mode fails without a hook, yet a component can still be created.
    // Its mode then holds an error code instead of a mode number.
    EXPECT_EQ(dapi_registry_get_mode(&registry, &mode), AUD_ERR_NOTFOUND);

    dapi_core_component* component = dapi_core_component_new(&registry, nullptr, nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(dapi_component_get_mode(component), uint32_t{AUD_ERR_INVALIDPARAMETER});
    // Without hooks the component falls back to the all-0xFF domain, fixed capability and policy
    // values and state 0, and an endpoint request is answered with a not-connected error.
    EXPECT_EQ(domain_of(component), kAdhoc);
    EXPECT_EQ(dapi_component_get_capabilities(component), 5u);
    EXPECT_EQ(dapi_component_get_policy_flags(component), 3u);
    EXPECT_EQ(dapi_component_get_ddm_state(component), 0u);
    aud_sockaddr address{};
    EXPECT_EQ(dapi_component_get_ddm_endpoint(component, 0, &address), AUD_ERR_NOTCONN);
    // Without a demultiplexer the DDP component can neither start nor send.
    ddp_builder builder{};
    // The DDP component exists even here, but a request is refused with an error instead of being
    // sent.
    EXPECT_EQ(ddp_component_start_request(dapi_component_get_ddp_component(component), &builder),
              AUD_ERR_NOTINITIALISED);

    dapi_component_release(component);
    EXPECT_EQ(dapi_registry_detach(&registry), AUD_SUCCESS);
    aud_env_delete(env);
}

TEST(ComponentCalls, NullComponentGivesNothing) {
    // Reading from a null component or event gives null, zero or false. The two setters report an
    // invalid parameter, creating a component without a registry gives null, and releasing null
    // does nothing.
    uint8_t id[DAPI_DOMAIN_ID_SIZE];
    EXPECT_EQ(dapi_component_get_context(nullptr), nullptr);
    EXPECT_EQ(dapi_component_get_ddp_component(nullptr), nullptr);
    EXPECT_EQ(dapi_component_get_domain_id(nullptr, id), nullptr);
    EXPECT_EQ(dapi_component_get_policy_flags(nullptr), 0u);
    EXPECT_EQ(dapi_component_get_capabilities(nullptr), 0u);
    EXPECT_EQ(dapi_component_get_ddm_state(nullptr), 0u);
    EXPECT_FALSE(dapi_component_get_domain_changing(nullptr));
    EXPECT_EQ(dapi_component_get_mode(nullptr), 0u);
    EXPECT_EQ(dapi_component_get_id(nullptr), 0);
    EXPECT_EQ(dapi_component_set_active(nullptr, true), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dapi_component_set_id(nullptr, 3), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dapi_core_component_new(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dapi_component_event_get_type(nullptr), 0u);
    EXPECT_EQ(dapi_component_event_get_domain_id(nullptr, id), nullptr);
    dapi_component_release(nullptr);
}

}  // namespace

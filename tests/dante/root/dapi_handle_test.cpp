/*
 * Exercises the root handle through its public calls: creation and deletion, null arguments, the
 * hooks with and without a handle, component addressing, packet routing and stepping the runtime.
 * The fixture makes a fresh handle for each of its tests, reaches the registry through the
 * handle's environment and registers components there. Their static callbacks get the fixture back
 * from the context pointer and append to its vectors, which the tests compare with what they sent
 * in. Components are released before the handle is deleted.
 */
#include "dante/root/dapi_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "dante/domain/dante_domain_handler.h"
#include "dante/runtime/aud_timer.h"
#include "dante/runtime/dapi_component.h"
#include "dante/runtime/ddp_byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kMaxSteps = 50;  // bound on runtime steps waiting for a timer

// True if all DAPI_DOMAIN_ID_SIZE bytes are 0xFF, the id reported while no domain is joined; one
// differing byte makes it false.
bool is_adhoc(const uint8_t* id) {
    for (unsigned i = 0; i < DAPI_DOMAIN_ID_SIZE; ++i)
        if (id[i] != 0xFF) return false;
    return true;
}

// A request from the Domain Manager to a component with one 0x2003 record.
Bytes message_to(uint16_t component, uint16_t request_id) {
    // The builder writes into this local array, so the return statement copies the used bytes out;
    // a pointer into the array would dangle.
    std::array<uint8_t, 128> buffer{};
    ddp_builder builder{};
    EXPECT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    // The component number goes into the destination address. The routing tests vary this number
    // to choose who should get the packet.
    EXPECT_EQ(ddp_message_add_addresses(&builder, ddp_address_make(0x0A000001, component),
                                        DDP_DOMAIN_MANAGER_ADDRESS),
              AUD_SUCCESS);
    ddp_record_builder record{};
    EXPECT_EQ(ddp_message_add_request_id(&builder, &record, 0x2003, request_id), AUD_SUCCESS);
    // The 12 body bytes are not filled in here, because the routing tests tell packets apart by
    // request id alone.
    EXPECT_EQ(ddp_record_add_body(&record, 12), AUD_SUCCESS);
    return Bytes(buffer.data(), buffer.data() + builder.used);
}

TEST(DapiHandleLife, NewAndDeleteLeaveThePlatformShutDown) {
    dapi_handle* handle = nullptr;
    ASSERT_EQ(dapi_new(&handle), AUD_SUCCESS);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dapi_get_env(handle), nullptr);
    EXPECT_NE(dapi_get_runtime(handle), nullptr);
    EXPECT_NE(dapi_get_domain_handler(handle), nullptr);
    EXPECT_NE(aud_env_get_event_loop(dapi_get_env(handle)), nullptr);
    // The registry is a member of the handle, and the environment leads back to that same object.
    // The fixture depends on this lookup.
    EXPECT_EQ(dapi_registry_from_env(dapi_get_env(handle)), &handle->registry);
    // One root handle means one reference. A handle left undeleted by an earlier test in the same
    // process would show up here as a higher count.
    EXPECT_EQ(handle->shared_env->refcount, 1u);
    dapi_delete(handle);

    // The shared environment was given back: the next reference is the first again.
    aud_env* shared = nullptr;
    ASSERT_EQ(aud_library_init(&shared), AUD_SUCCESS);
    EXPECT_EQ(shared->refcount, 1u);
    aud_env_release(shared);
}

TEST(DapiHandleLife, NullArguments) {
    EXPECT_EQ(dapi_new(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dapi_get_env(nullptr), nullptr);
    EXPECT_EQ(dapi_get_runtime(nullptr), nullptr);
    EXPECT_EQ(dapi_get_domain_handler(nullptr), nullptr);
    EXPECT_EQ(dapi_on_ddp_packet(nullptr, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dapi_on_ddm_connection_changed(nullptr), 0u);
    // These three calls return nothing, so the check is that they come back at all when given
    // null.
    dapi_on_domain_changed(nullptr);
    dapi_assign_component_addresses(nullptr);
    dapi_delete(nullptr);
}

TEST(DapiHandleLife, KeepaliveConfiguration) {
    const uint32_t seconds = 30;
    // The config holds a pointer to the seconds and not the number itself, so the variable has to
    // be alive during the call.
    const dapi_config config{&seconds};
    dapi_handle* handle = nullptr;
    ASSERT_EQ(dapi_new_with_config(&config, &handle), AUD_SUCCESS);
    EXPECT_NE(dapi_get_domain_handler(handle), nullptr);
    dapi_delete(handle);
}

// With a null handle the hooks still answer, using fixed fallback values. Mask 5 and flags 3
// differ from the 0x1FFFFFFF and 5 that a real handle outside any domain reports, so the two cases
// can be told apart.
TEST(DapiHandleHooks, WithoutRootHandle) {
    dapi_domain_info info{};
    dapi_hook_get_domain_info(nullptr, &info);
    EXPECT_TRUE(is_adhoc(info.domain_id));
    EXPECT_EQ(info.capability_mask, 5u);
    EXPECT_EQ(info.policy_flags, 3u);
    EXPECT_EQ(dapi_hook_get_ddm_state(nullptr), DAPI_DDM_STATE_DISCONNECTED);
    aud_sockaddr address{};
    EXPECT_EQ(dapi_hook_get_ddm_endpoint(nullptr, 0, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ(dapi_hook_get_ddp_demux(nullptr), nullptr);
    EXPECT_EQ(dapi_hook_get_mode(nullptr), 2u);
    EXPECT_EQ(dapi_ddp_send_hook(nullptr, nullptr, 0), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ(dapi_demux_find_component(nullptr, 2), nullptr);
}

class DapiHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dapi_new(&handle), AUD_SUCCESS);
        registry = dapi_registry_from_env(dapi_get_env(handle));
        ASSERT_NE(registry, nullptr);
    }
    // Runs even when an assertion in SetUp failed. The vector is then empty and the handle may
    // still be null, which dapi_delete accepts.
    void TearDown() override {
        for (dapi_core_component* component : components)
            dapi_component_release(component);
        dapi_delete(handle);
    }

    // Registers a component with the fixture as its context, activates it and keeps it for
    // TearDown to release. Ids follow the order of the calls: the first gets 2, the second 3.
    dapi_core_component* add() {
        dapi_core_component* component =
            dapi_core_component_new(registry, this, on_event, on_record);
        EXPECT_NE(component, nullptr);
        dapi_component_set_active(component, true);
        components.push_back(component);
        return component;
    }

    static void on_event(dapi_component* component, const dapi_component_event* event) {
        // The context was stored from a DapiHandleTest pointer in add(), so it must be cast back
        // to exactly that type, although the running object belongs to a class that TEST_F derives
        // from it.
        static_cast<DapiHandleTest*>(dapi_component_get_context(component))
            ->events.push_back(dapi_component_event_get_type(event));
    }
    static void on_record(const ddp_event* event, void* context) {
        static_cast<DapiHandleTest*>(context)->request_ids.push_back(
            ddp_record_get_request_id(ddp_event_get_record(event)));
    }

    dapi_handle* handle = nullptr;
    dapi_registry* registry = nullptr;
    std::vector<dapi_core_component*> components;
    std::vector<uint32_t> events;
    std::vector<uint16_t> request_ids;
};

TEST_F(DapiHandleTest, DomainHandlerStartsInTheAdhocDomain) {
    EXPECT_EQ(dante_domain_handler_get_state(dapi_get_domain_handler(handle)),
              DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    dapi_domain_info info{};
    dapi_hook_get_domain_info(handle, &info);
    EXPECT_TRUE(is_adhoc(info.domain_id));
    // A real handle reports the wide mask and flags 5 even though its domain handler is disabled
    // and the id is still all 0xFF.
    EXPECT_EQ(info.capability_mask, 0x1FFFFFFFu);
    EXPECT_EQ(info.policy_flags, 5u);
    EXPECT_EQ(dapi_hook_get_ddm_state(handle), DAPI_DDM_STATE_DISCONNECTED);
    aud_sockaddr address{};
    EXPECT_EQ(dapi_hook_get_ddm_endpoint(handle, 0, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ(dapi_hook_get_ddp_demux(handle), handle->demux);
    uint32_t mode = 0;
    ASSERT_EQ(dapi_registry_get_mode(registry, &mode), AUD_SUCCESS);
    EXPECT_EQ(mode, 2u);
}

TEST_F(DapiHandleTest, ComponentsAreAddressedFromTwoAndFound) {
    dapi_core_component* first = add();
    dapi_core_component* second = add();
    EXPECT_EQ(dapi_component_get_id(first), 2);
    EXPECT_EQ(dapi_component_get_id(second), 3);
    EXPECT_EQ(dapi_component_get_mode(first), 2u);
    EXPECT_EQ(dapi_component_get_capabilities(first), 0x1FFFFFFFu);
    EXPECT_EQ(dapi_component_get_policy_flags(first), 5u);
    EXPECT_EQ(dapi_component_get_ddm_state(first), DAPI_DDM_STATE_DISCONNECTED);
    uint8_t id[DAPI_DOMAIN_ID_SIZE];
    EXPECT_TRUE(is_adhoc(dapi_component_get_domain_id(first, id)));
    aud_sockaddr address{};
    EXPECT_EQ(dapi_component_get_ddm_endpoint(first, 1, &address), AUD_ERR_NOTCONN);

    // Ids 2 and 3 are taken at this point, so 3 finds the second component and 4, the next free
    // number, finds nothing.
    EXPECT_EQ(dapi_demux_find_component(handle, 3), dapi_component_get_ddp_component(second));
    EXPECT_EQ(dapi_demux_find_component(handle, 4), nullptr);

    // Notices without a change tell nobody anything.
    dapi_on_domain_changed(handle);
    EXPECT_EQ(dapi_on_ddm_connection_changed(handle), DAPI_DDM_STATE_DISCONNECTED);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dapi_component_get_id(second), 3);
}

TEST_F(DapiHandleTest, ReceivedDdpPacketsAreRoutedToTheirComponent) {
    add();
    dapi_core_component* second = add();
    ASSERT_EQ(dapi_component_get_id(second), 3);
    const Bytes message = message_to(3, 42);
    ASSERT_EQ(dapi_on_ddp_packet(handle, message.data(), message.size()), AUD_SUCCESS);
    EXPECT_EQ(request_ids, std::vector<uint16_t>{42});

    // Number 1 lies below the first component id. The packet is accepted, but no component's
    // record callback sees it.
    const Bytes for_the_demultiplexer = message_to(1, 43);
    EXPECT_EQ(
        dapi_on_ddp_packet(handle, for_the_demultiplexer.data(), for_the_demultiplexer.size()),
        AUD_SUCCESS);
    const Bytes for_nobody = message_to(9, 44);
    EXPECT_EQ(dapi_on_ddp_packet(handle, for_nobody.data(), for_nobody.size()), AUD_ERR_NOTFOUND);
    // The first 7 bytes of a packet that was valid a moment ago: the length passed in decides, and
    // the cut packet is refused before any callback runs.
    EXPECT_EQ(dapi_on_ddp_packet(handle, message.data(), 7), AUD_ERR_INVALIDDATA);
    // Still the single 42, so none of the three later packets reached a component.
    EXPECT_EQ(request_ids, std::vector<uint16_t>{42});
}

TEST_F(DapiHandleTest, SendingNeedsADomainManagerConnection) {
    dapi_core_component* component = add();
    dapi_ddp_component* ddp = dapi_component_get_ddp_component(component);
    ddp_builder builder{};
    ASSERT_EQ(ddp_component_start_request(ddp, &builder), AUD_SUCCESS);
    // The request is built in place in the handle's transmit buffer, not in memory of the
    // component.
    EXPECT_EQ(builder.buffer, handle->ddp_tx_buffer);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, 0x2012, 1), AUD_SUCCESS);
    ASSERT_EQ(ddp_record_add_body(&record, 16), AUD_SUCCESS);
    // The message is complete, so the refusal comes from the missing connection and not from its
    // contents.
    EXPECT_EQ(ddp_component_send(ddp, &builder), AUD_ERR_INVALIDSTATE);
}

TEST_F(DapiHandleTest, StepsItsRuntime) {
    bool fired = false;
    aud_timer* timer = nullptr;
    const aud_timeval delay{0, 1000};
    ASSERT_EQ(aud_timer_new_oneshot(
                  aud_env_get_event_loop(dapi_get_env(handle)),
                  [](int, aud_timer* t) { *static_cast<bool*>(aud_timer_get_context(t)) = true; },
                  nullptr, &delay, &fired, &timer),
              AUD_SUCCESS);
    dapi_runtime* runtime = dapi_get_runtime(handle);
    // Each step runs prepare, select and process in that order, since process works on the socket
    // sets that prepare filled and select narrowed down. The step limit turns a timer that never
    // fires into a failed check instead of a hang.
    for (int step = 0; step < kMaxSteps && !fired; ++step) {
        dapi_runtime_sockets sockets{};
        aud_timeval timeout{};
        ASSERT_EQ(dapi_runtime_prepare(runtime, &sockets, &timeout), AUD_SUCCESS);
        dapi_runtime_select(&sockets, &timeout);
        ASSERT_EQ(dapi_runtime_process(runtime, &sockets), AUD_SUCCESS);
    }
    EXPECT_TRUE(fired);
}

}  // namespace

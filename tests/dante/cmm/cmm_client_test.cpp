// The configuration-manager client against the stand-in manager on loopback, driven by the
// root handle's runtime as the worker drives it.
#include "dante/cmm/cmm_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dante/cmm/cmm_client_internal.h"
#include "dante/cmm/cmm_records.h"
#include "dante/cmm/dgcp2_client.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/dapi_component.h"
#include "peers/cmm/cmm_stand_in.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

// Runs a cmm_client against a manager inside the same process and checks the events it raises and
// what its getters return. The client works on the root handle's runtime, and the manager is
// served from the callback passed to the loop's steps, so an answer arrives only while a test
// steps the loop. A typical test connects, has the manager push its options and state, then starts
// a request or breaks something and looks at the recorded events. The manager's replies, its
// silence and its disappearance are chosen by the test.
constexpr const char* kProcessName = "vendor_controller_cmm";

// The length counts char16_t units, so it is multiplied by their size, and one more is added for
// the terminator. The name has to fit the entry's array. The last byte sets the MAC addresses
// apart, which matters because configurations are put together by MAC.
cmm_interface makeInterface(const char16_t* name, uint8_t last) {
    cmm_interface entry{};
    std::memcpy(entry.name, name,
                (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
    entry.mac[0] = 0x00;
    entry.mac[1] = 0x1d;
    entry.mac[2] = 0xc1;
    entry.mac[5] = last;
    return entry;
}

class CmmClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is a member with an initialiser, so it exists before SetUp runs and its port
        // is known when the client is told where to connect.
        ASSERT_TRUE(manager->isOpen());
        ASSERT_EQ(dapi_new(&root), AUD_SUCCESS);
        loop = std::make_unique<LoopDriver>(dapi_get_runtime(root));
        client = cmm_client_new(root);
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(cmm_client_set_server_port(client, manager->port()), AUD_SUCCESS);
        ASSERT_EQ(cmm_client_init(client, kProcessName), AUD_SUCCESS);
        // The context goes in before the callback, because record casts it to the fixture and
        // writes to it.
        cmm_client_set_context(client, this);
        cmm_client_set_event_callback(client, record);

        cmm_interface_list& offered = manager->options();
        offered.count = 3;
        offered.entries[0] = makeInterface(u"Ethernet", 1);
        offered.entries[1] = makeInterface(u"Ethernet 2", 2);
        offered.entries[2] = makeInterface(u"Wi-Fi", 3);
        // The first offered interface is the one in use at the start. Filling these records sends
        // nothing; the client sees them once a test calls sendOptions or sendState.
        manager->state().current_config.count = 1;
        manager->state().current_config.entries[0] = offered.entries[0];
    }

    void TearDown() override {
        // Client first, as it is registered on the root handle, then the loop driver, which works
        // on the root's runtime, and the root last.
        cmm_client_delete(client);
        loop.reset();
        dapi_delete(root);
    }

    // The callback is a static function, so the fixture travels as the client's context. The event
    // is copied, which keeps it readable after the callback has returned.
    static void record(cmm_client* from, const cmm_event* event) {
        auto* self = static_cast<CmmClientTest*>(cmm_client_get_context(from));
        self->events.push_back(*event);
    }

    // Serving the manager between the loop's steps lets both ends make progress. The null check is
    // for the test that destroys the manager halfway.
    bool stepUntil(const std::function<bool()>& done) {
        return loop->stepUntil(done, [this] {
            if (manager) manager->serve();
        });
    }
    void steps(int count) {
        loop->steps(count, [this] {
            if (manager) manager->serve();
        });
    }

    uint32_t connectionState() const { return cmm_client_get_connection_state(client); }

    // Connected, with the options and the state known; the events so far are cleared.
    void connectFully() {
        // Connecting brings neither options nor state. The manager has to push both, and the wait
        // covers both, since their order of arrival is left open.
        ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
        ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_CONNECTED; }));
        ASSERT_TRUE(manager->sendOptions());
        ASSERT_TRUE(manager->sendState());
        ASSERT_TRUE(stepUntil([&] {
            return cmm_client_get_options(client) != nullptr &&
                   cmm_client_get_state(client) != nullptr;
        }));
        events.clear();
    }

    // Keepalives every 50 ms instead of 10 s, and the manager gone after recv of silence
    // instead of 31 s.
    void shortenKeepalives(aud_timeval recv) {
        const aud_timeval send{0, 50000};
        ASSERT_EQ(dgcp2_client_set_keepalives(client->dgcp2, CMM_PROTOCOL_VERSION, &send, &recv),
                  AUD_SUCCESS);
    }
    static constexpr aud_timeval kPatient{5, 0};  // outlasts any pause of a loaded machine
    // Four times the 50 ms between keepalives, so the loss of the manager is noticed quickly.
    static constexpr aud_timeval kHasty{0, 200000};

    // Held by pointer so that a test can destroy the manager, and with it its port, while the
    // client lives on.
    std::unique_ptr<CmmStandIn> manager = std::make_unique<CmmStandIn>();
    dapi_handle* root = nullptr;
    std::unique_ptr<LoopDriver> loop;
    cmm_client* client = nullptr;
    std::vector<cmm_event> events;
};

}  // namespace

TEST_F(CmmClientTest, ConnectsAndLearnsInfoOptionsAndState) {
    EXPECT_NE(dapi_component_get_id(client->component), 0);  // registered on the root handle
    EXPECT_EQ(cmm_client_get_info(client), nullptr);
    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    // The state changes inside the call, before the manager has seen anything.
    EXPECT_EQ(connectionState(), CMM_CONNECTION_CONNECTING);
    EXPECT_TRUE(cmm_client_is_request_active(client));
    ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_CONNECTED; }));
    // One event for entering the connecting state and one for the answer. The second also ends the
    // request, so its result is the outcome of the connect.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].flags, CMM_EVENT_CONNECTION);
    EXPECT_EQ(events[1].flags, CMM_EVENT_CONNECTION | CMM_EVENT_REQUEST_DONE);
    EXPECT_EQ(events[1].result, AUD_SUCCESS);
    EXPECT_FALSE(cmm_client_is_request_active(client));

    // The manager knows this process by name and id.
    EXPECT_STREQ(manager->clientProcess().name, kProcessName);
    EXPECT_EQ(manager->clientProcess().id, static_cast<uint32_t>(::getpid()));
    cmm_version version{};
    ASSERT_EQ(cmm_info_get_version(cmm_client_get_info(client), &version), AUD_SUCCESS);
    EXPECT_EQ(version.major, 4);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(version.build, 7);
    EXPECT_EQ(cmm_info_get_max_networks(cmm_client_get_info(client)), 2);
    // Still null although connected: options and state come later, in records of their own.
    EXPECT_EQ(cmm_client_get_options(client), nullptr);
    EXPECT_EQ(cmm_client_get_state(client), nullptr);

    ASSERT_TRUE(manager->sendOptions());
    ASSERT_TRUE(stepUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].flags, CMM_EVENT_OPTIONS);
    const cmm_interface_list* options = cmm_client_get_options(client);
    ASSERT_EQ(cmm_interface_list_get_count(options), 3);
    EXPECT_NE(cmm_interface_list_find_by_name(options, u"Wi-Fi"), nullptr);

    ASSERT_TRUE(manager->sendState());
    ASSERT_TRUE(stepUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events[3].flags, CMM_EVENT_STATE);
    const cmm_state* state = cmm_client_get_state(client);
    EXPECT_STREQ(cmm_state_get_device_name(state), "velmora-pc");
    EXPECT_EQ(cmm_state_get_system_status(state), CMM_SYSTEM_STATUS_READY);
    EXPECT_EQ(cmm_state_get_process_count(state), 1);
    EXPECT_EQ(cmm_interface_list_get_count(cmm_state_get_current_config(state)), 1);

    // The same options and state again change nothing.
    ASSERT_TRUE(manager->sendOptions());
    ASSERT_TRUE(manager->sendState());
    // No event is expected, so there is nothing to wait for. A fixed number of steps gives the
    // records time to arrive before the count is checked.
    steps(10);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(cmm_client_connect(client), AUD_ERR_INVALIDSTATE);  // connected already
}

TEST_F(CmmClientTest, SecondConnectWhileTheFirstAwaitsItsResponse) {
    manager->setConnectReply(CmmStandIn::Reply::Silent);
    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    // Waits until the manager has the request, so that the second connect meets one that is really
    // under way.
    ASSERT_TRUE(stepUntil([&] { return manager->connects() == 1; }));
    EXPECT_EQ(cmm_client_connect(client), AUD_ERR_INVALIDSTATE);
    // The refused call leaves the first attempt as it was.
    EXPECT_EQ(connectionState(), CMM_CONNECTION_CONNECTING);
}

TEST_F(CmmClientTest, RefusedConnect) {
    manager->setConnectReply(CmmStandIn::Reply::Refuse, DGCP2_STATUS_TOO_MANY_CLIENTS);
    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].flags, CMM_EVENT_CONNECTION | CMM_EVENT_REQUEST_DONE);
    // The manager's status is translated: too many clients becomes AUD_ERR_NOBUFS.
    EXPECT_EQ(events[1].result, AUD_ERR_NOBUFS);
    // Back to the initial state and not stuck in connecting, which is what allows the retry below.
    EXPECT_EQ(connectionState(), CMM_CONNECTION_INITIALISED);
    EXPECT_EQ(cmm_client_get_info(client), nullptr);
    EXPECT_FALSE(cmm_client_is_request_active(client));
    // Once the manager has room, connecting works.
    manager->setConnectReply(CmmStandIn::Reply::Answer);
    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_CONNECTED; }));
}

TEST_F(CmmClientTest, LockFlagOfThisProcess) {
    connectFully();
    cmm_state& state = manager->state();
    state.process_count = 1;
    // The entry carries this process's name and id, so its lock flag concerns the client itself
    // and not some other process.
    std::strcpy(state.processes[0].name, kProcessName);
    state.processes[0].id = static_cast<uint32_t>(::getpid());
    state.processes[0].locked = true;
    ASSERT_TRUE(manager->sendState());
    ASSERT_TRUE(stepUntil([&] { return events.size() == 1; }));
    // A single record gives a single event: the changed state and the changed lock are reported
    // together. Sending the same record again reports neither.
    EXPECT_EQ(events[0].flags, CMM_EVENT_STATE | CMM_EVENT_PROCESS_LOCK);
    EXPECT_TRUE(cmm_process_is_locked(cmm_client_get_process(client)));
    ASSERT_TRUE(manager->sendState());
    steps(10);
    EXPECT_EQ(events.size(), 1u);
}

// Records whose items lie outside the datagram are refused; what the client knew stays.
TEST_F(CmmClientTest, BrokenRecordsChangeNothing) {
    connectFully();
    const uint8_t options[] = {0, 1, 0x10, 0x00};  // an interface list far past the end
    const uint8_t state[] = {0, 5, 0, 1, 0, 12, 0, 0, 0, 0, 'v', 'e'};  // unterminated name
    ASSERT_TRUE(manager->sendEvent(CMM_OPCODE_OPTIONS, options, sizeof options));
    ASSERT_TRUE(manager->sendEvent(CMM_OPCODE_STATE, state, sizeof state));
    ASSERT_TRUE(manager->sendEvent(CMM_OPCODE_STATE, state, 4));  // root array cut short
    steps(10);
    EXPECT_TRUE(events.empty());
    // Still the three interfaces from connectFully: a record that fails to parse must not clear or
    // half fill what was known before.
    EXPECT_EQ(cmm_interface_list_get_count(cmm_client_get_options(client)), 3);
    EXPECT_STREQ(cmm_state_get_device_name(cmm_client_get_state(client)), "velmora-pc");
}

TEST_F(CmmClientTest, NewPrimaryAndSecondaryInterface) {
    connectFully();
    const cmm_interface_list* options = cmm_client_get_options(client);
    // The client's own working copy. Changing it has no effect on the manager until it goes out in
    // a request.
    cmm_interface_list* edit = cmm_client_get_edit_config(client);
    // Starts from an empty list, since the order of adding decides the roles: the first interface
    // becomes the primary, the second the secondary.
    ASSERT_EQ(cmm_config_clear(edit), AUD_SUCCESS);
    const cmm_interface* primary = cmm_interface_list_find_by_name(options, u"Ethernet 2");
    const cmm_interface* secondary = cmm_interface_list_find_by_name(options, u"Wi-Fi");
    ASSERT_EQ(cmm_config_add_interface(edit, options, cmm_interface_get_mac(primary)), AUD_SUCCESS);
    ASSERT_EQ(cmm_config_add_interface(edit, options, cmm_interface_get_mac(secondary)),
              AUD_SUCCESS);
    cmm_set_config_request request{};
    request.flags = CMM_SET_CONFIG_FLAG_CONFIG;
    // Copies the whole list, so the request does not depend on later changes to the working copy.
    request.config = *edit;
    ASSERT_EQ(cmm_client_set_system_config(client, &request), AUD_SUCCESS);
    EXPECT_TRUE(cmm_client_is_request_active(client));
    // Only one request may be open at a time. The refusal does not disturb the first, which
    // completes below.
    EXPECT_EQ(cmm_client_set_system_config(client, &request), AUD_ERR_INVALIDSTATE);

    ASSERT_TRUE(stepUntil([&] { return !cmm_client_is_request_active(client); }));
    ASSERT_EQ(events.size(), 1u);
    // The answer to the request brings the new state with it, so both arrive in one event.
    EXPECT_EQ(events[0].flags, CMM_EVENT_REQUEST_DONE | CMM_EVENT_STATE);
    EXPECT_EQ(events[0].result, AUD_SUCCESS);
    EXPECT_EQ(manager->lastSetConfig().flags, CMM_SET_CONFIG_FLAG_CONFIG);
    EXPECT_TRUE(cmm_interface_list_equal(&manager->lastSetConfig().config, edit));
    const cmm_state* state = cmm_client_get_state(client);
    // Accepted is not yet applied: the status is changing and the two interfaces stand in the
    // pending configuration, not in the current one.
    EXPECT_EQ(cmm_state_get_system_status(state), CMM_SYSTEM_STATUS_CHANGING);
    const cmm_interface_list* pending = cmm_state_get_pending_config(state);
    ASSERT_EQ(cmm_interface_list_get_count(pending), 2);

    // The manager applies it.
    ASSERT_TRUE(manager->applyPending());
    ASSERT_TRUE(stepUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].flags, CMM_EVENT_STATE);
    state = cmm_client_get_state(client);
    // Once applied, the pending configuration reads as null and its interfaces have moved to the
    // current one in the same order.
    EXPECT_EQ(cmm_state_get_pending_config(state), nullptr);
    const cmm_interface_list* current = cmm_state_get_current_config(state);
    ASSERT_EQ(cmm_interface_list_get_count(current), 2);
    EXPECT_EQ(std::u16string(cmm_interface_get_name(cmm_interface_list_get_entry(current, 0))),
              u"Ethernet 2");
    EXPECT_EQ(std::u16string(cmm_interface_get_name(cmm_interface_list_get_entry(current, 1))),
              u"Wi-Fi");
}

// A refusal ends the request with the status's error; the state record the refusal carries
// is not taken for the manager's state.
TEST_F(CmmClientTest, RefusedSetConfig) {
    connectFully();
    manager->setConfigReply(CmmStandIn::Reply::Refuse, DGCP2_STATUS_INVALID_DATA);
    // Makes the manager's state differ from what the client holds. If the record in the refusal
    // were taken over, the last check would find this status instead of ready.
    manager->state().system_status = CMM_SYSTEM_STATUS_INVALID_CONFIG;
    cmm_set_config_request request{};
    request.flags = CMM_SET_CONFIG_FLAG_CONFIG;
    ASSERT_EQ(cmm_config_add_none(&request.config), AUD_SUCCESS);
    ASSERT_EQ(cmm_client_set_system_config(client, &request), AUD_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return !events.empty(); }));
    // The state flag is missing on purpose: the request has ended, but nothing the client knows
    // has changed.
    EXPECT_EQ(events[0].flags, CMM_EVENT_REQUEST_DONE);
    EXPECT_EQ(events[0].result, AUD_ERR_INVALIDDATA);
    EXPECT_EQ(cmm_state_get_system_status(cmm_client_get_state(client)), CMM_SYSTEM_STATUS_READY);
}

TEST_F(CmmClientTest, KeepalivesAndTheLossOfTheManager) {
    // Set before connecting with the long limit, so that a slow machine does not lose a manager
    // that is still answering.
    shortenKeepalives(kPatient);
    connectFully();
    ASSERT_TRUE(stepUntil([&] { return manager->keepalives() >= 5; }));
    EXPECT_EQ(connectionState(), CMM_CONNECTION_CONNECTED);
    // Keepalives that are answered raise no events.
    EXPECT_TRUE(events.empty());

    manager->setSilent(true);
    // The short limit comes in once the manager is silent, and so cannot cut off the living
    // connection above.
    shortenKeepalives(kHasty);
    ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_INITIALISED; }));
    ASSERT_EQ(events.size(), 1u);
    // The loss is one event with three flags, because info, options and state are all dropped
    // together. No request was open, so the request flag is absent.
    EXPECT_EQ(events[0].flags, CMM_EVENT_CONNECTION | CMM_EVENT_OPTIONS | CMM_EVENT_STATE);
    EXPECT_EQ(events[0].result, AUD_ERR_TIMEDOUT);
    EXPECT_EQ(cmm_client_get_info(client), nullptr);
    EXPECT_EQ(cmm_client_get_options(client), nullptr);
    EXPECT_EQ(cmm_client_get_state(client), nullptr);

    // The manager is back: the client connects again.
    manager->setSilent(false);
    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_CONNECTED; }));
}

// The manager's port closes while a request is under way: the request ends and the
// connection with it.
TEST_F(CmmClientTest, VanishedManager) {
    // With five seconds of patience the closed port is noticed long before the silence would count
    // as a loss. The result tells the two apart: AUD_ERR_CONNRESET here, AUD_ERR_TIMEDOUT for
    // silence.
    shortenKeepalives(kPatient);
    connectFully();
    manager->setConfigReply(CmmStandIn::Reply::Silent);
    cmm_set_config_request request{};
    request.flags = CMM_SET_CONFIG_FLAG_LOCK;
    request.lock = 1;
    ASSERT_EQ(cmm_client_set_system_config(client, &request), AUD_SUCCESS);
    // The request has to have reached the manager before it is destroyed, or the test would not
    // cover one that waits for its answer.
    ASSERT_TRUE(stepUntil([&] { return manager->setConfigs() == 1; }));
    manager.reset();
    ASSERT_TRUE(stepUntil([&] { return !events.empty(); }));
    // The open request and the connection end in the same event, so a listener gets one report
    // with one result.
    EXPECT_EQ(events[0].flags,
              CMM_EVENT_REQUEST_DONE | CMM_EVENT_CONNECTION | CMM_EVENT_OPTIONS | CMM_EVENT_STATE);
    EXPECT_EQ(events[0].result, AUD_ERR_CONNRESET);
    EXPECT_FALSE(cmm_client_is_request_active(client));
}

TEST_F(CmmClientTest, Disconnect) {
    connectFully();
    ASSERT_EQ(cmm_client_disconnect(client), AUD_SUCCESS);
    // The event is there before the loop has taken a step: the client ends the connection on its
    // own side at once and does not wait for the manager.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flags, CMM_EVENT_CONNECTION | CMM_EVENT_OPTIONS | CMM_EVENT_STATE);
    EXPECT_EQ(connectionState(), CMM_CONNECTION_INITIALISED);
    // The manager, in contrast, learns of it only when the loop runs.
    ASSERT_TRUE(stepUntil([&] { return manager->disconnects() == 1; }));
    EXPECT_FALSE(manager->clientConnected());
    // Disconnecting when not connected succeeds, sends nothing and raises no event, as the counts
    // below confirm.
    EXPECT_EQ(cmm_client_disconnect(client), AUD_SUCCESS);  // nothing to end
    steps(5);
    EXPECT_EQ(manager->disconnects(), 1);
    EXPECT_EQ(events.size(), 1u);

    ASSERT_EQ(cmm_client_connect(client), AUD_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return connectionState() == CMM_CONNECTION_CONNECTED; }));
    // Disconnecting left the client able to connect again; closing also gives up the socket.
    // TearDown then deletes a client that is already closed.
    cmm_client_close(client);
    EXPECT_EQ(dgcp2_client_get_socket(client->dgcp2), AUD_SOCKET_INVALID);
}

TEST(CmmClientNewTest, RefusesWhatItCannotWorkOn) {
    EXPECT_EQ(cmm_client_new(nullptr), nullptr);
    EXPECT_EQ(cmm_client_new_with_env(nullptr), nullptr);
    // An environment without registry or loop: a client the caller drives by hand.
    aud_env* bare = nullptr;
    ASSERT_EQ(aud_env_new(0, &bare), AUD_SUCCESS);
    cmm_client* client = cmm_client_new_with_env(bare);
    ASSERT_NE(client, nullptr);
    // Without a registry there is nothing to register with, so the component stays null. Code that
    // uses it must allow for that.
    EXPECT_EQ(client->component, nullptr);
    EXPECT_EQ(cmm_client_connect(client), AUD_ERR_INVALIDPARAMETER);  // no socket yet
    EXPECT_FALSE(cmm_client_is_request_active(client));
    // The environment was made by the test and handed to the client, so it is deleted after the
    // client.
    cmm_client_delete(client);
    aud_env_delete(bare);

    // Null handles are tolerated throughout: calls with a result report a bad parameter, getters
    // give null or the initial state.
    EXPECT_EQ(cmm_client_set_server_port(nullptr, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_client_init(nullptr, kProcessName), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_client_connect(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_client_disconnect(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_client_set_system_config(nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_client_get_connection_state(nullptr), CMM_CONNECTION_INITIALISED);
    EXPECT_EQ(cmm_client_get_process(nullptr), nullptr);
    EXPECT_EQ(cmm_client_get_edit_config(nullptr), nullptr);
    EXPECT_EQ(cmm_client_get_state(nullptr), nullptr);
    // Close and delete return nothing, so for them the test is passed by getting through the call.
    cmm_client_close(nullptr);
    cmm_client_delete(nullptr);
}

// A ConMon client on its own environment, pointed at a stand-in ConMon service on
// loopback, with everything its callbacks report recorded. Each step lets the stand-in
// answer what is waiting, then runs one step of the client's event loop; loops of steps
// are bounded and end as soon as what they wait for has happened.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dante/conmon/conmon_client.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/conmon/conmon_stand_in.h"

class ConMonClientFixture : public ::testing::Test {
protected:
    // Since step waits at most 20 ms in select, 100 steps bound that waiting to about 2 seconds.
    static constexpr int kMaxSteps = 100;

    struct Response {
        conmon_client_request_id id;
        aud_error result;
    };
    struct Delivered {
        uint16_t channelType;
        uint16_t direction;
        std::string sender;  // conmon_client_device_name_for_id, empty when unknown
        uint16_t messageType;
        std::string vendorId;
        std::vector<uint8_t> body;
    };
    struct RxChange {
        uint16_t channelType;
        std::string deviceName;
        uint16_t status;
        uint8_t available;
        uint8_t active;
    };

    void SetUp() override {
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env), AUD_SUCCESS);
        ASSERT_EQ(dapi_runtime_new(env, &runtime), AUD_SUCCESS);
        captureLogOf(env);
        current() = this;
    }

    void TearDown() override {
        if (client != nullptr) {
            EXPECT_EQ(conmon_client_delete(client), AUD_SUCCESS);
        }
        client = nullptr;
        if (standIn) standIn->stop();
        if (ownsEnv) {
            if (runtime != nullptr) dapi_runtime_delete(runtime);
            aud_env_delete(env);
        }
        runtime = nullptr;
        env = nullptr;
        // Cleared last, so lines logged during teardown are still captured and later ones are
        // dropped by captureLog.
        current() = nullptr;
    }

    // Uses another environment and runtime (a root handle's) from now on.
    void useEnvironment(aud_env* other, dapi_runtime* otherRuntime) {
        // Only the fixture's own pair is deleted; a borrowed pair stays with its owner, here and
        // in TearDown. Call this before makeClient, because newClient builds the client on the
        // environment current at that moment.
        if (ownsEnv) {
            dapi_runtime_delete(runtime);
            aud_env_delete(env);
        }
        env = other;
        runtime = otherRuntime;
        ownsEnv = false;
        captureLogOf(env);
    }

    static void captureLogOf(aud_env* environment) {
        aud_log* log = aud_env_get_log(environment);
        log->threshold = AUD_LOG_VERBOSE;
        log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_VERBOSE;
        log->callback = captureLog;
    }

    // A stand-in of the protocol version and a client configured to talk to it.
    void makeStandIn(uint16_t version = CONMON_IPC_VERSION) {
        standIn = std::make_unique<ConMonStandIn>(version);
        ASSERT_TRUE(standIn->isOpen());
    }

    void makeClient(const std::function<void(conmon_client_config&)>& adjust = nullptr) {
        if (!standIn) makeStandIn();
        conmon_client_config* config = conmon_client_config_new("test_client");
        ASSERT_NE(config, nullptr);
        config->server_address.sin.sin_port = htons(standIn->port());
        // Runs after the port is filled in, so a test can override any setting, the server address
        // included.
        if (adjust) adjust(*config);
        ASSERT_EQ(newClient(config, &client), AUD_SUCCESS);
        conmon_client_config_delete(config);
        installCallbacks();
    }

    // How the fixture makes its client: on its environment.
    virtual aud_error newClient(const conmon_client_config* config, conmon_client** made) {
        return conmon_client_new_with_env(env, config, made);
    }

    void installCallbacks() {
        // The callbacks below are captureless lambdas, so the context is their only route to the
        // fixture.
        conmon_client_set_context(client, this);
        conmon_client_set_event_callback(client, [](const conmon_client_event* event) {
            self(conmon_client_event_get_client(event))->events.push_back(event->flags);
        });
        conmon_client_set_rx_status_callback(client, [](conmon_client* c, unsigned count,
                                                        const conmon_rx_entry* const* entries) {
            for (unsigned i = 0; i < count; ++i) {
                self(c)->rxChanges.push_back({conmon_rx_entry_get_channel_type(entries[i]),
                                              conmon_rx_entry_get_device_name(entries[i]),
                                              conmon_rx_entry_get_status(entries[i]),
                                              conmon_rx_entry_get_connections_available(entries[i]),
                                              conmon_rx_entry_get_connections_active(entries[i])});
            }
        });
        conmon_client_set_networks_callback(client,
                                            [](conmon_client* c) { ++self(c)->networksChanges; });
        conmon_client_set_dante_device_name_callback(
            client, [](conmon_client* c) { ++self(c)->nameChanges; });
    }

    static ConMonClientFixture* self(conmon_client* c) {
        // The context was stored from a ConMonClientFixture pointer, so this cast back is exact
        // even when the test is a derived class.
        return static_cast<ConMonClientFixture*>(conmon_client_get_context(c));
    }

    // The response callback every test request uses.
    static void onResponse(conmon_client* c, conmon_client_request_id id, aud_error result) {
        self(c)->responses.push_back({id, result});
    }

    static void onMonitoring(conmon_client* c, uint16_t type, uint16_t direction,
                             const uint8_t* message, const uint8_t* body) {
        self(c)->record(type, direction, message, body);
    }

    static void onControl(conmon_client* c, const uint8_t* message, const uint8_t* body) {
        // The control callback receives no channel type or direction, so fixed values are recorded
        // to let both kinds of delivery share one vector.
        self(c)->record(CONMON_CHANNEL_TYPE_CONTROL, CONMON_DIRECTION_OTHER_DEVICES, message, body);
    }

    void record(uint16_t type, uint16_t direction, const uint8_t* message, const uint8_t* body) {
        conmon_message_source source{};
        conmon_message_get_source(message, &source);
        const char* sender = conmon_client_device_name_for_id(client, &source);
        Delivered delivered{
            type,
            direction,
            sender != nullptr ? sender : "",
            static_cast<uint16_t>(message[0] << 8 | message[1]),
            std::string(reinterpret_cast<const char*>(conmon_message_get_vendor_id(message)), 8),
            std::vector<uint8_t>(body, body + conmon_message_get_body_size(message))};
        // The local variable hides the member of the same name, hence the qualifier.
        this->delivered.push_back(delivered);
    }

    // One step: the stand-in answers what waits, then the client's loop runs once (its wait
    // capped at 20 ms).
    void step() {
        if (standIn) standIn->step(0);
        dapi_runtime_sockets sockets{};
        aud_timeval timeout{};
        ASSERT_EQ(dapi_runtime_prepare(runtime, &sockets, &timeout), AUD_SUCCESS);
        const aud_timeval cap{0, 20000};
        if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;
        dapi_runtime_select(&sockets, &timeout);
        ASSERT_EQ(dapi_runtime_process(runtime, &sockets), AUD_SUCCESS);
    }

    // Steps until the condition holds (true) or the step bound is reached (false).
    bool runUntil(const std::function<bool()>& done, int maxSteps = kMaxSteps) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            step();
        }
        // Checks once more so that the effect of the last step counts; with maxSteps 0 this is the
        // only check.
        return done();
    }

    // A few steps, for checking that something does not happen.
    void settle(int steps = 5) {
        for (int i = 0; i < steps; ++i)
            step();
    }

    void connect() {
        ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
        // Any response ends the wait, so responses must be empty on entry.
        ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
        ASSERT_EQ(responses.back().result, AUD_SUCCESS);
        ASSERT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_CONNECTED);
        // Later checks then see only what follows the connection; the other recordings, such as
        // logLines and rxChanges, are kept.
        responses.clear();
        events.clear();
    }

    // Runs until the request has ended; its result.
    aud_error resultOf(conmon_client_request_id id) {
        // Stays the result if the step bound is reached first, so a request that itself ends with
        // this code looks the same. Responses are not removed, so asking again for the same id
        // returns at once.
        aud_error result = AUD_ERR_NOTFOUND;
        runUntil([&] {
            for (const Response& r : responses) {
                if (r.id == id) {
                    result = r.result;
                    return true;
                }
            }
            return false;
        });
        return result;
    }

    // A head-only response of the opcode and sequence number from the stand-in.
    void sendResponse(uint16_t opcode, uint16_t sequence) {
        uint8_t response[CONMON_IPC_HEAD_SIZE];
        conmon_ipc_message_start(response, sizeof response, CONMON_IPC_VERSION, opcode,
                                 CONMON_IPC_STATUS_RESPONSE, sizeof response);
        conmon_ipc_set_sequence(response, sequence);
        standIn->sendRaw({response, response + sizeof response});
    }

    // Matches a case-sensitive substring of any line captured so far.
    bool logged(const std::string& text) const {
        for (const std::string& line : logLines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Returns a reference so that SetUp and TearDown can assign through it.
    static ConMonClientFixture*& current() {
        static ConMonClientFixture* fixture = nullptr;
        return fixture;
    }

    static void captureLog(aud_log*, const char*, uint32_t, const char* text, size_t length) {
        // The text is copied by length, so it need not be null-terminated.
        if (current() != nullptr) current()->logLines.emplace_back(text, length);
    }

    aud_env* env = nullptr;
    dapi_runtime* runtime = nullptr;
    // True until useEnvironment borrows another pair; decides whether the runtime and environment
    // are deleted.
    bool ownsEnv = true;
    std::unique_ptr<ConMonStandIn> standIn;
    conmon_client* client = nullptr;

    std::vector<Response> responses;
    std::vector<uint32_t> events;
    std::vector<RxChange> rxChanges;
    std::vector<Delivered> delivered;
    std::vector<std::string> logLines;
    int networksChanges = 0;
    int nameChanges = 0;
};

// The client's connection to the ConMon service: connecting in both connect-response
// layouts and with the version fall-back, request slots, matching responses, faults.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dante/conmon/conmon_ipc_requests.h"
#include "peers/loopback_udp.h"
#include "tests/dante/conmon/conmon_client_fixture.h"
#include "tests/dante/runtime/stepped_wall_clock.h"

namespace {

using Fault = ConMonStandIn::Fault;

class ConMonConnectTest : public ConMonClientFixture {};

// ---- Connecting to services of several versions

struct VersionCase {
    uint16_t serviceVersion;
    uint16_t spokenVersion;  // what the client speaks once connected
    size_t connects;         // CONNECT requests sent (2 with the fall-back)
    const char* dnsDomain;   // absent from the short connect response
};

class ConMonVersionTest : public ConMonClientFixture,
                          public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ConMonVersionTest, ConnectsAndSpeaksTheAgreedVersion) {
    const VersionCase& c = GetParam();
    makeStandIn(c.serviceVersion);
    makeClient();
    connect();

    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_CONNECT), c.connects);
    std::optional<ConMonStandIn::Received> last = standIn->last(CONMON_IPC_OPCODE_CONNECT);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->version, c.spokenVersion);
    // 44 bytes from 0x1400, else the terminated name "test_client".
    EXPECT_EQ(last->bytes.size(), c.spokenVersion >= 0x1400 ? 44u : 10u + 11u + 1u);
    EXPECT_STREQ(conmon_client_get_dante_device_name(client), "standin-host");
    EXPECT_STREQ(conmon_client_get_dns_domain_name(client), c.dnsDomain);
    const conmon_network_info* networks = conmon_client_get_networks(client);
    ASSERT_NE(networks, nullptr);
    EXPECT_EQ(networks->interface_count, 1);
    EXPECT_EQ(networks->interfaces[0].interface_index,
              standIn->host().interfaces[0].interface_index);
    EXPECT_TRUE(conmon_client_is_local_ready(client));
    EXPECT_TRUE(conmon_client_is_remote_ready(client));

    // Every later request carries the agreed version.
    ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, nullptr, onControl),
              AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
    EXPECT_EQ(standIn->last(CONMON_IPC_OPCODE_REGISTER)->version, c.spokenVersion);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ConMonVersionTest,
    ::testing::Values(VersionCase{0x1503, 0x1503, 1, "standin.local"},
                      VersionCase{0x1400, 0x1503, 1, "standin.local"},
                      VersionCase{0x1300, 0x1300, 2, "standin.local"},  // falls back
                      VersionCase{0x1200, 0x1200, 2, "standin.local"},
                      VersionCase{0x1100, 0x1100, 2, ""}),  // short connect response
    [](const ::testing::TestParamInfo<VersionCase>& info) {
        char name[24];
        std::snprintf(name, sizeof name, "Service%04X", info.param.serviceVersion);
        return std::string(name);
    });

TEST_F(ConMonConnectTest, TheConnectionChangeIsAClientEventNotAStateCallback) {
    makeClient();
    static int stateCallbacks = 0;
    stateCallbacks = 0;
    conmon_client_set_connection_state_callback(client, [](conmon_client*) { ++stateCallbacks; });
    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    EXPECT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_CONNECTING);
    ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], CONMON_CLIENT_EVENT_LOCAL_CONNECTION_CHANGED |
                             CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED |
                             CONMON_CLIENT_EVENT_REMOTE_READY_CHANGED);
    EXPECT_EQ(stateCallbacks, 0);
    EXPECT_TRUE(
        logged("conmon_client_local_to_state_inner(conmon_client_local_on_connect_response): "
               "CONNECTING->CONNECTED (manual connection completed)"));
}

TEST_F(ConMonConnectTest, ConnectingTwiceLeavesTheFirstAttemptAlone) {
    makeClient();
    conmon_client_request_id first = nullptr;
    ASSERT_EQ(conmon_client_connect(client, onResponse, &first), AUD_SUCCESS);
    EXPECT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_ERR_INVALIDSTATE);
    EXPECT_TRUE(logged("Invalid state (Already connecting / connected)"));
    EXPECT_EQ(resultOf(first), AUD_SUCCESS);
    EXPECT_EQ(responses.size(), 1u);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_CONNECT), 1u);
}

TEST_F(ConMonConnectTest, AServiceThatIsNotThereEndsTheAttempt) {
    // A port nobody listens on.
    const LoopbackUdp unused = openLoopbackUdp();
    ASSERT_GE(unused.socket, 0);
    ::close(unused.socket);
    makeClient([&](conmon_client_config& config) {
        config.server_address.sin.sin_port = htons(unused.port);
    });

    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
    EXPECT_EQ(responses[0].result, AUD_ERR_CONNRESET);
    EXPECT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_NO_CONNECTION);
    EXPECT_TRUE(logged("Got a CONNREFUSED while waiting for a connect response"));
    // Not re-made by itself; a new attempt is possible.
    EXPECT_EQ(conmon_client_connect(client, nullptr, nullptr), AUD_SUCCESS);
}

TEST_F(ConMonConnectTest, ARefusedConnectStaysConnecting) {
    makeClient();
    standIn->scriptFault(CONMON_IPC_OPCODE_CONNECT,
                         {Fault::Kind::ErrorStatus, CONMON_IPC_STATUS_INTERNAL_ERROR});
    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
    EXPECT_EQ(responses[0].result, AUD_ERR_SYSTEM);
    EXPECT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_CONNECTING);
    EXPECT_EQ(conmon_client_get_dante_device_name(client), nullptr);
    EXPECT_EQ(conmon_client_disconnect(client), AUD_SUCCESS);
    EXPECT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_NO_CONNECTION);
}

// The watch on the service, with short intervals: a KEEPALIVE every 20 ms, lost after 200 ms
// of silence, a request unanswered for 100 ms ended.
class ConMonWatchTest : public ConMonClientFixture {
protected:
    void connectWatched() {
        makeClient([](conmon_client_config& config) {
            config.keepalive_interval = {0, 20000};
            config.connection_timeout = {0, 200000};
            config.request_timeout = {0, 100000};
        });
        stateCallbacks = 0;
        conmon_client_set_connection_state_callback(client,
                                                    [](conmon_client*) { ++stateCallbacks; });
        ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
        ASSERT_TRUE(runUntil([&] { return !responses.empty(); }));
        ASSERT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_CONNECTED);
        events.clear();
    }

    bool lost() const {
        return conmon_client_get_connection_state(client) == CONMON_CLIENT_NO_CONNECTION;
    }

    // The loss reached the application: state callback and the connection event.
    void expectReported(const char* reason) {
        EXPECT_EQ(stateCallbacks, 1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], CONMON_CLIENT_EVENT_LOCAL_CONNECTION_CHANGED |
                                 CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED |
                                 CONMON_CLIENT_EVENT_REMOTE_READY_CHANGED);
        EXPECT_FALSE(conmon_client_is_local_ready(client));
        EXPECT_TRUE(logged(std::string("ConMon service lost (") + reason + ")"));
        EXPECT_TRUE(logged("CONNECTED->NO_CONNECTION (service lost)"));
    }

    static inline int stateCallbacks = 0;
    // Steps of at most 20 ms each: enough for the time-out on a machine however loaded.
    static constexpr int kPatientSteps = 1500;
};

TEST_F(ConMonWatchTest, AServiceThatAnswersIsKeptAndHearsKeepalives) {
    connectWatched();
    ASSERT_TRUE(runUntil([&] { return standIn->count(CONMON_IPC_OPCODE_KEEPALIVE) >= 3; }));
    settle();
    EXPECT_FALSE(lost());
    EXPECT_EQ(stateCallbacks, 0);
    EXPECT_FALSE(logged("Unhandled response"));
}

TEST_F(ConMonWatchTest, AServiceThatWentAwayIsReportedLost) {
    connectWatched();
    standIn.reset();  // its port is closed: the next KEEPALIVE is refused
    ASSERT_TRUE(runUntil([&] { return lost(); }));
    expectReported("refused");
    // Requests now fail at once; connecting again is the application's choice.
    EXPECT_EQ(
        conmon_client_subscribe(client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "dev-a"),
        AUD_ERR_NOTCONN);
}

TEST_F(ConMonWatchTest, AServiceThatFellSilentIsReportedLost) {
    connectWatched();
    standIn->setSilent(true);
    ASSERT_TRUE(runUntil([&] { return lost(); }, kPatientSteps));
    expectReported("silent");
    // Not before the time-out: the client counts it from the last datagram it heard, which it
    // cannot have heard before the service sent it.
    EXPECT_GE(std::chrono::steady_clock::now() - standIn->lastSentAt(),
              std::chrono::milliseconds(200));
    // A hung service may come back holding the client: it is told to end it.
    standIn->step(0);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_DISCONNECT), 1u);
}

// A service that restarted between two KEEPALIVEs answers the next one "Invalid State": it
// no longer knows the client, so nothing the client asks is done.
TEST_F(ConMonWatchTest, AServiceThatForgotTheClientIsReportedLost) {
    connectWatched();
    standIn->scriptFault(CONMON_IPC_OPCODE_KEEPALIVE,
                         {Fault::Kind::ErrorStatus, CONMON_IPC_STATUS_INVALID_STATE});
    ASSERT_TRUE(runUntil([&] { return lost(); }));
    expectReported("forgotten");
    EXPECT_EQ(conmon_client_get_lost_reason(client), CONMON_CLIENT_LOST_FORGOTTEN);
}

// The loop not run for longer than the connection timeout (its owner held it): nothing was
// read meanwhile, so it is no silence of the service's; the watch goes on and the service,
// which answers, is kept.
TEST_F(ConMonWatchTest, ALoopHeldLongerThanTheTimeoutIsNotSilence) {
    connectWatched();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const size_t keepalives = standIn->count(CONMON_IPC_OPCODE_KEEPALIVE);
    ASSERT_TRUE(runUntil(
        [&] { return lost() || standIn->count(CONMON_IPC_OPCODE_KEEPALIVE) >= keepalives + 3; }));
    EXPECT_FALSE(lost());
    EXPECT_EQ(stateCallbacks, 0);
    EXPECT_TRUE(logged("not counted as silence"));
}

// A step back of the wall clock (NTP, or the time set by hand) stops no part of the watch: the
// KEEPALIVEs go on, an unanswered request ends with TIMEDOUT, and a service that fell silent is
// still found lost.
TEST_F(ConMonWatchTest, AStepBackOfTheWallClockStopsNoWatch) {
    connectWatched();
    responses.clear();
    const WallClockStep back(-120);
    const size_t keepalives = standIn->count(CONMON_IPC_OPCODE_KEEPALIVE);
    ASSERT_TRUE(
        runUntil([&] { return standIn->count(CONMON_IPC_OPCODE_KEEPALIVE) >= keepalives + 3; }));
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Silent});
    ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, nullptr, onControl),
              AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !responses.empty(); }, kPatientSteps));
    EXPECT_EQ(responses[0].result, AUD_ERR_TIMEDOUT);
    standIn->setSilent(true);
    ASSERT_TRUE(runUntil([&] { return lost(); }, kPatientSteps));
    expectReported("silent");
}

// Requests whose answers never come give their slots back with TIMEDOUT; one such is not a
// loss, three in a row are, and the service, which may still hold the client, is told.
struct UnansweredCase {
    int unanswered;
    bool lost;
};

class ConMonUnansweredTest : public ConMonWatchTest,
                             public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(ConMonUnansweredTest, UnansweredRequestsFreeTheirSlots) {
    connectWatched();
    responses.clear();  // the connect's
    for (int i = 0; i < GetParam().unanswered; ++i) {
        standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Silent});
        ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, nullptr, onControl),
                  AUD_SUCCESS);
    }
    ASSERT_TRUE(
        runUntil([&] { return responses.size() == size_t(GetParam().unanswered); }, kPatientSteps));
    for (const Response& response : responses)
        EXPECT_EQ(response.result, AUD_ERR_TIMEDOUT);
    if (!GetParam().lost) {
        EXPECT_EQ(conmon_client_get_free_request_slots(client), 10u);
        settle();
        EXPECT_FALSE(lost());
        return;
    }
    ASSERT_TRUE(runUntil([&] { return lost(); }));
    expectReported("unanswered");
    standIn->step(0);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_DISCONNECT), 1u);
}

INSTANTIATE_TEST_SUITE_P(Requests, ConMonUnansweredTest,
                         ::testing::Values(UnansweredCase{1, false}, UnansweredCase{3, true}));

TEST_F(ConMonConnectTest, DisconnectWhileConnectingDropsTheConnectCallback) {
    makeClient();
    standIn->scriptFault(CONMON_IPC_OPCODE_CONNECT, {Fault::Kind::Late});
    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return standIn->heldCount() == 1; }));
    EXPECT_EQ(conmon_client_disconnect(client), AUD_SUCCESS);
    standIn->step(0);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_DISCONNECT), 1u);
    standIn->releaseHeld();
    settle();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(conmon_client_get_connection_state(client), CONMON_CLIENT_NO_CONNECTION);
}

TEST_F(ConMonConnectTest, AStandInOnItsOwnThreadAnswersWhileTheClientWaits) {
    makeClient();
    standIn->start();
    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    // Only the client's loop runs here; the stand-in answers on its thread.
    for (int i = 0; i < kMaxSteps && responses.empty(); ++i) {
        dapi_runtime_sockets sockets{};
        aud_timeval timeout{0, 20000};
        dapi_runtime_prepare(runtime, &sockets, nullptr);
        dapi_runtime_select(&sockets, &timeout);
        dapi_runtime_process(runtime, &sockets);
    }
    standIn->stop();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].result, AUD_SUCCESS);
}

// ---- Requests and their responses

class ConMonRequestTest : public ConMonClientFixture {
protected:
    void SetUp() override {
        ConMonClientFixture::SetUp();
        makeClient();
        connect();
    }

    conmon_client_request_id registerControl() {
        conmon_client_request_id id = nullptr;
        EXPECT_EQ(conmon_client_register_control_messages(client, onResponse, &id, onControl),
                  AUD_SUCCESS);
        return id;
    }
};

TEST_F(ConMonRequestTest, AnEleventhPendingRequestGetsNoBuffersAndSendsNothing) {
    for (int i = 0; i < 10; ++i)
        standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Silent});
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(registerControl(), nullptr);
    conmon_client_request_id id = reinterpret_cast<conmon_client_request_id>(1);
    EXPECT_EQ(conmon_client_register_control_messages(client, onResponse, &id, onControl),
              AUD_ERR_NOBUFS);
    EXPECT_EQ(id, nullptr);
    settle();
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_REGISTER), 10u);
    EXPECT_TRUE(responses.empty());
}

struct StatusCase {
    uint16_t status;
    aud_error expected;
};

TEST_F(ConMonRequestTest, ErrorStatusesEndRequestsWithTheirErrors) {
    const StatusCase cases[] = {
        {CONMON_IPC_STATUS_INVALID_VERSION, AUD_ERR_VERSION},
        {CONMON_IPC_STATUS_INVALID_SIZE, AUD_ERR_INVALIDDATA},
        {CONMON_IPC_STATUS_INVALID_DATA, AUD_ERR_INVALIDDATA},
        {CONMON_IPC_STATUS_INTERNAL_ERROR, AUD_ERR_SYSTEM},
        {CONMON_IPC_STATUS_NOT_SUPPORTED, AUD_ERR_NOTSUPPORTED},
        {CONMON_IPC_STATUS_TIMEOUT, AUD_ERR_TIMEDOUT},
        {CONMON_IPC_STATUS_NO_BUFFERS, AUD_ERR_NOBUFS},
        {CONMON_IPC_STATUS_NOT_FOUND, AUD_ERR_NOTFOUND},
        {0x0FF, AUD_ERR_SYSTEM},  // no row: SYSTEM
        // Last: the service does not know the client, which ends the connection too.
        {CONMON_IPC_STATUS_INVALID_STATE, AUD_ERR_INVALIDSTATE},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::ErrorStatus, c.status});
        EXPECT_EQ(resultOf(registerControl()), c.expected);
    }
    EXPECT_EQ(conmon_client_get_lost_reason(client), CONMON_CLIENT_LOST_FORGOTTEN);
}

TEST_F(ConMonRequestTest, AResponseWithAnotherOpcodeEndsTheRequestWithInvalidData) {
    standIn->scriptFault(CONMON_IPC_OPCODE_SUBSCRIBE, {Fault::Kind::Silent});
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(conmon_client_subscribe(client, onResponse, &id, CONMON_CHANNEL_TYPE_STATUS, "dev"),
              AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return standIn->count(CONMON_IPC_OPCODE_SUBSCRIBE) == 1; }));
    uint16_t sequence = standIn->last(CONMON_IPC_OPCODE_SUBSCRIBE)->sequence;

    sendResponse(CONMON_IPC_OPCODE_REGISTER, sequence);
    EXPECT_EQ(resultOf(id), AUD_ERR_INVALIDDATA);
    EXPECT_TRUE(logged("has opcode 0x0300, expected 0x0310"));
}

TEST_F(ConMonRequestTest, ARequestFromTheServiceIsNoResponse) {
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Silent});
    conmon_client_request_id id = registerControl();
    ASSERT_TRUE(runUntil([&] { return standIn->count(CONMON_IPC_OPCODE_REGISTER) == 1; }));
    std::vector<uint8_t> datagram = standIn->last(CONMON_IPC_OPCODE_REGISTER)->bytes;
    standIn->sendRaw(datagram);  // the same sequence number and opcode, status Request
    settle();
    EXPECT_TRUE(responses.empty());
    EXPECT_TRUE(logged("Unhandled response"));
    // The real response still ends it.
    sendResponse(CONMON_IPC_OPCODE_REGISTER, conmon_ipc_get_sequence(datagram.data()));
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
}

TEST_F(ConMonRequestTest, AMalformedResponseIsDroppedAndTheRequestWaits) {
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Malformed});
    registerControl();
    settle();
    EXPECT_TRUE(responses.empty());
    EXPECT_TRUE(logged("process_local_message: Error validating: Invalid size!"));
}

TEST_F(ConMonRequestTest, ALateResponseStillEndsItsRequest) {
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Late});
    conmon_client_request_id id = registerControl();
    settle();
    EXPECT_TRUE(responses.empty());
    standIn->releaseHeld();
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
}

TEST_F(ConMonRequestTest, ADuplicateResponseEndsItsRequestOnce) {
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Duplicate});
    conmon_client_request_id id = registerControl();
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
    settle();
    EXPECT_EQ(responses.size(), 1u);
    EXPECT_TRUE(logged("Unhandled response seqnum="));
}

TEST_F(ConMonRequestTest, ARequestWithoutCallbackOrIdIsMarkedWhenTheServiceHonoursTheMark) {
    // This service does not honour the mark: the request goes unmarked.
    ASSERT_EQ(conmon_client_register_control_messages(client, nullptr, nullptr, onControl),
              AUD_SUCCESS);
    standIn->step(0);
    EXPECT_EQ(standIn->last(CONMON_IPC_OPCODE_REGISTER)->status & CONMON_IPC_NO_RESPONSE_MARK, 0);

    ConMonStandIn::Host host = standIn->host();
    host.serverFlags = CONMON_IPC_SERVER_FLAG_NO_RESPONSE;
    standIn->setHost(host);
    conmon_client_disconnect(client);
    connect();
    ASSERT_EQ(conmon_client_register_control_messages(client, nullptr, nullptr, onControl),
              AUD_SUCCESS);
    standIn->step(0);
    EXPECT_EQ(standIn->last(CONMON_IPC_OPCODE_REGISTER)->status & CONMON_IPC_NO_RESPONSE_MARK,
              CONMON_IPC_NO_RESPONSE_MARK);
}

TEST_F(ConMonRequestTest, DisconnectDropsPendingRequestsWithoutCallbacks) {
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Late});
    registerControl();
    settle();
    EXPECT_EQ(conmon_client_disconnect(client), AUD_SUCCESS);
    standIn->releaseHeld();
    settle();
    EXPECT_TRUE(responses.empty());
    // Nothing is sent without a connection.
    EXPECT_EQ(conmon_client_register_control_messages(client, onResponse, nullptr, onControl),
              AUD_ERR_NOTCONN);
}

}  // namespace

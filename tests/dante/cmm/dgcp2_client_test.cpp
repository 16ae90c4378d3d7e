/*
 * Drives a client over real loopback sockets against a server played by hand, and checks its
 * connection states, events and keepalives. A request is taken from the client, given a head and
 * sent; the server side reads it, and a reply with the same opcode and sequence number travels
 * back as the loop is stepped. The callback records what the client reports, and the tests compare
 * that list in order. Opcode 1 connects, 2 disconnects and 0 is a keepalive. Some tests call the
 * internal timer functions or move the client's timestamps, which spares them waiting for long
 * intervals.
 */
#include "dante/cmm/dgcp2_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "dante/cmm/dgcp2_client_internal.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

constexpr uint16_t kVersion = 0x1001;
constexpr uint16_t kSetConfig = 0x110;

// Copies what the checks need while the callback runs, so that no test depends on how long the
// event's pointers stay valid.
struct SeenEvent {
    uint32_t flags;
    aud_error result;
    bool withRequest;
    int opcode;  // of the message handed on, -1 without one
};

// A dgcp2 client (form 2, one request, driven by the loop) whose socket is connected to a
// bare UDP socket that plays the server by hand.
class Dgcp2ClientTest : public ::testing::Test {
protected:
    // The flags are members because derived fixtures set them in their constructors, which
    // googletest runs before SetUp.
    void SetUp() override { makeClient(useLoop, keepDisconnecting); }

    void TearDown() override {
        // The client goes first, since it still refers to clientSocket; the sockets were opened by
        // the fixture and are closed by it.
        dgcp2_client_delete(client);
        aud_socket_close(&clientSocket);
        aud_socket_close(&serverSocket);
    }

    void makeClient(bool useLoop, bool keepDisconnecting = false) {
        aud_sockaddr any{};
        ASSERT_EQ(aud_sockaddr_from_text(&any, AUD_AF_INET, "127.0.0.1", 0), AUD_SUCCESS);
        ASSERT_EQ(aud_socket_open_udp(&serverSocket, AUD_AF_INET), AUD_SUCCESS);
        // Port 0 lets the system pick a free port, which is then read back so that the client's
        // socket can be connected to it.
        ASSERT_EQ(aud_socket_bind(serverSocket, &any), AUD_SUCCESS);
        ASSERT_EQ(aud_socket_set_blocking(serverSocket, 0), AUD_SUCCESS);
        ASSERT_EQ(aud_socket_get_local_address(serverSocket, &serverAddress), AUD_SUCCESS);
        ASSERT_EQ(aud_socket_open_connected(&clientSocket, &serverAddress), AUD_SUCCESS);
        ASSERT_EQ(aud_socket_set_blocking(clientSocket, 0), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_client_new(loop.env(), useLoop, 2, 1, &client), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_client_initialise(client, nullptr, clientSocket, true, keepDisconnecting,
                                          nullptr),
                  AUD_SUCCESS);
        ASSERT_EQ(dgcp2_client_set_event_callback(client, record, this), AUD_SUCCESS);
    }

    // A plain function pointer carries no object, so the fixture comes back through the context
    // given at registration.
    static void record(dgcp2_client*, const dgcp2_client_event* event, void* context) {
        auto* self = static_cast<Dgcp2ClientTest*>(context);
        self->events.push_back(
            {event->flags, event->result, event->request != nullptr,
             event->message != nullptr ? int{dgcp2_message_get_opcode(event->message)} : -1});
    }

    // Server side: the next datagram from the client, if one is waiting.
    bool serverReceive(dgcp2_message* out) {
        dgcp2_message_init(out, 2, nullptr);
        // Holds the room available on the way in and the size of the datagram on the way out. A
        // false result can mean that nothing was waiting or that the message failed its check.
        size_t size = sizeof out->data;
        // Also notes the sender in clientAddress, which serverSend uses, so the server can speak
        // only after it has received something.
        if (aud_socket_recvfrom(serverSocket, out->data, &size, &clientAddress) != AUD_SUCCESS) {
            return false;
        }
        return dgcp2_message_check_received(out, size) == AUD_SUCCESS;
    }

    // Steps until the client's next datagram reaches the server.
    dgcp2_message awaitRequest() {
        dgcp2_message message{};
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. If
        // nothing arrives, the test is marked failed but carries on with whatever message holds.
        EXPECT_TRUE(loop.stepUntil([&] { return serverReceive(&message); }));
        return message;
    }

    void serverSend(const dgcp2_message& message) {
        size_t length = dgcp2_message_get_length(&message);
        ASSERT_EQ(aud_socket_sendto(serverSocket, message.data, &length, &clientAddress),
                  AUD_SUCCESS);
    }

    dgcp2_message serverMessage(uint16_t opcode, uint16_t status, uint16_t seqnum) {
        dgcp2_message message{};
        dgcp2_message_init(&message, 2, nullptr);
        dgcp2_message_write_head(&message, kVersion, opcode);
        dgcp2_message_set_status(&message, status);
        dgcp2_message_set_seqnum(&message, seqnum);
        return message;
    }

    // Echoes the opcode and the sequence number, by which the client finds the request being
    // answered. Any status can be given, so the same helper also plays a refusing server.
    void reply(const dgcp2_message& request, uint16_t status) {
        serverSend(serverMessage(dgcp2_message_get_opcode(&request), status,
                                 dgcp2_message_get_seqnum(&request)));
    }

    aud_error sendRequest(uint16_t opcode) {
        dgcp2_request* request = nullptr;
        aud_error error = dgcp2_client_take_request(client, &request);
        if (error != AUD_SUCCESS) return error;
        dgcp2_message_write_head(dgcp2_request_get_message(request), kVersion, opcode);
        error = dgcp2_client_send_request(client, request);
        // After a failed send the request is still the caller's. Without the release the client's
        // single request would stay taken, and the next call would get AUD_ERR_NOBUFS. After a
        // successful send it is the client that holds it until the response.
        if (error != AUD_SUCCESS) dgcp2_client_release_request(client, request);
        return error;
    }

    // CONNECT, answered with the status; steps until the response has been handled.
    void connectWith(uint16_t status) {
        ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
        const dgcp2_message request = awaitRequest();
        ASSERT_EQ(dgcp2_message_get_opcode(&request), 1);
        reply(request, status);
        // The first event is the change to connecting, the second the handled response. The count
        // starts from an empty list, so a test that connects again must clear events beforehand.
        ASSERT_TRUE(loop.stepUntil([&] { return events.size() >= 2; }));
    }

    // send is the pause after which a keepalive goes out, recv the silence after which the server
    // counts as gone.
    void setKeepalives(aud_timeval send, aud_timeval recv) {
        ASSERT_EQ(dgcp2_client_set_keepalives(client, kVersion, &send, &recv), AUD_SUCCESS);
    }

    bool useLoop = true;             // the event loop drives the client
    bool keepDisconnecting = false;  // DISCONNECT waits for its response
    LoopDriver loop;
    aud_socket serverSocket = AUD_SOCKET_INVALID;
    aud_socket clientSocket = AUD_SOCKET_INVALID;
    aud_sockaddr serverAddress{};
    aud_sockaddr clientAddress{};
    dgcp2_client* client = nullptr;
    std::vector<SeenEvent> events;
};

class Dgcp2KeepDisconnectingTest : public Dgcp2ClientTest {
protected:
    Dgcp2KeepDisconnectingTest() { keepDisconnecting = true; }
};

class Dgcp2ClientWithoutLoopTest : public Dgcp2ClientTest {
protected:
    Dgcp2ClientWithoutLoopTest() { useLoop = false; }
};

}  // namespace

TEST_F(Dgcp2ClientTest, RequestsFollowTheConnectionState) {
    struct Case {
        uint16_t opcode;
        aud_error disconnected;
    };
    // Only CONNECT may leave a disconnected client; a refused request is released.
    const Case cases[] = {
        {2, AUD_ERR_INVALIDSTATE}, {kSetConfig, AUD_ERR_INVALIDSTATE}, {0, AUD_ERR_INVALIDSTATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        // Each round also depends on the release in the one before: a request kept after a refusal
        // would turn this result into AUD_ERR_NOBUFS.
        EXPECT_EQ(sendRequest(c.opcode), c.disconnected);
    }
    connectWith(1);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // A second CONNECT is refused while connected, and the refusal gives the request back, so the
    // next send can have it.
    EXPECT_EQ(sendRequest(1), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(sendRequest(kSetConfig), AUD_SUCCESS);
    // The one request is in use until its response comes.
    dgcp2_request* second = nullptr;
    EXPECT_EQ(dgcp2_client_take_request(client, &second), AUD_ERR_NOBUFS);
    EXPECT_EQ(second, nullptr);
}

TEST_F(Dgcp2ClientTest, ClientWithoutConnectionsSendsNoConnect) {
    // Initialised again with connections switched off: CONNECT and DISCONNECT become bad
    // parameters, and other requests go out without a connection.
    ASSERT_EQ(dgcp2_client_initialise(client, nullptr, clientSocket, false, false, nullptr),
              AUD_SUCCESS);
    EXPECT_EQ(sendRequest(1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(sendRequest(2), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(sendRequest(kSetConfig), AUD_SUCCESS);

    dgcp2_client* empty = nullptr;
    ASSERT_EQ(dgcp2_client_new(loop.env(), true, 2, 0, &empty), AUD_SUCCESS);
    dgcp2_request* request = nullptr;
    // A client made with no requests at all answers differently from one whose requests are all in
    // use, which gives AUD_ERR_NOBUFS.
    EXPECT_EQ(dgcp2_client_take_request(empty, &request), AUD_ERR_NOTFOUND);
    dgcp2_client_delete(empty);
}

TEST_F(Dgcp2ClientTest, ConnectAndResponses) {
    ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTING);
    // The event is already there although the loop has not turned: the state change is reported
    // from within the send.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flags, DGCP2_EVENT_STATE_CHANGED);

    const dgcp2_message request = awaitRequest();
    EXPECT_EQ(dgcp2_message_get_version(&request), kVersion);
    EXPECT_EQ(dgcp2_message_get_seqnum(&request), 0);  // the first message sent
    EXPECT_EQ(dgcp2_message_get_status(&request), DGCP2_STATUS_REQUEST);
    // The client id: eight zero bytes and the socket's local port.
    EXPECT_EQ((request.data[10] << 8) | request.data[11], aud_sockaddr_get_port(&clientAddress));
    const uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(request.data + 12, zeros, 8), 0);

    reply(request, DGCP2_STATUS_RESPONSE);
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // One event carries both facts, the response and the state change it caused.
    EXPECT_EQ(events[1].flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_RESPONSE);
    EXPECT_EQ(events[1].result, AUD_SUCCESS);
    EXPECT_EQ(events[1].opcode, 1);

    // A response to another request, with an error status.
    ASSERT_EQ(sendRequest(kSetConfig), AUD_SUCCESS);
    const dgcp2_message config = awaitRequest();
    EXPECT_EQ(dgcp2_message_get_seqnum(&config), 1);
    // An error status is handed on as the event's result. There is no state change in the flags,
    // so a refused request does not end the connection.
    reply(config, DGCP2_STATUS_INVALID_STATE);
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].flags, DGCP2_EVENT_RESPONSE);
    EXPECT_EQ(events[2].result, AUD_ERR_INVALIDSTATE);
    // The client owns a single request, so this send can succeed only if the response gave it
    // back.
    EXPECT_EQ(sendRequest(kSetConfig), AUD_SUCCESS);  // the request was released
}

TEST_F(Dgcp2ClientTest, RefusedConnectIsReportedOnce) {
    connectWith(DGCP2_STATUS_TOO_MANY_CLIENTS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_RESPONSE);
    EXPECT_EQ(events[1].result, AUD_ERR_NOBUFS);
    // Further turns of the loop must bring no second report of the same refusal.
    loop.steps(5);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(aud_timer_is_running(client->recv_timer));
}

TEST_F(Dgcp2ClientTest, EventsOnlyWhileConnected) {
    ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
    const dgcp2_message request = awaitRequest();
    // All three datagrams are queued before the loop turns, so the client meets this one while
    // still connecting and the last one after the response. The third recorded event being 0x101
    // shows that 0x100 was dropped.
    serverSend(serverMessage(0x100, DGCP2_STATUS_EVENT, 7));  // dropped while connecting
    reply(request, DGCP2_STATUS_RESPONSE);
    serverSend(serverMessage(0x101, DGCP2_STATUS_EVENT, 8));
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].flags, DGCP2_EVENT_SERVER_EVENT);
    EXPECT_EQ(events[2].opcode, 0x101);
    EXPECT_FALSE(events[2].withRequest);
}

TEST_F(Dgcp2ClientTest, MalformedAndStrayDatagramsAreSkipped) {
    connectWith(DGCP2_STATUS_RESPONSE);
    // Five bytes, less than the 20 of a head, though the length they state agrees with their size.
    const uint8_t tiny[] = {0x10, 0x01, 0x00, 0x05, 0x00};
    size_t length = sizeof tiny;
    ASSERT_EQ(aud_socket_sendto(serverSocket, tiny, &length, &clientAddress), AUD_SUCCESS);
    dgcp2_message lying = serverMessage(0x100, DGCP2_STATUS_EVENT, 1);
    // Byte 3 is the low byte of the message length: 40 are claimed and 20 are sent.
    lying.data[3] = 40;  // claims a body that is not there
    length = 20;
    ASSERT_EQ(aud_socket_sendto(serverSocket, lying.data, &length, &clientAddress), AUD_SUCCESS);
    serverSend(serverMessage(kSetConfig, DGCP2_STATUS_RESPONSE, 0x4444));  // no such request
    // A good event is queued behind the bad datagrams. Once it is reported, those before it must
    // have been read and passed over, without costing the connection.
    serverSend(serverMessage(0x100, DGCP2_STATUS_EVENT, 2));
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].flags, DGCP2_EVENT_SERVER_EVENT);
    loop.steps(3);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Dgcp2ClientTest, AFloodIsReadInBatchesSoTheLoopTurns) {
    connectWith(DGCP2_STATUS_RESPONSE);
    // Three full batches and a remainder, so a single call cannot empty the socket and the last
    // batch is a partial one.
    constexpr unsigned kFlood = 3 * DGCP2_CLIENT_READ_BATCH + 5;
    for (unsigned i = 0; i < kFlood; ++i)
        serverSend(serverMessage(0x100, DGCP2_STATUS_EVENT, static_cast<uint16_t>(i + 1)));
    const aud_timeval patience{5, 0};
    ASSERT_EQ(aud_socket_wait_readable(clientSocket, &patience), AUD_SUCCESS);
    const size_t before = events.size();
    // Called directly to see what one call does: it stops after a batch even though more is
    // waiting. The null deadline shows that a caller may decline it.
    ASSERT_EQ(dgcp2_client_process(client, nullptr), AUD_SUCCESS);
    EXPECT_EQ(events.size() - before, DGCP2_CLIENT_READ_BATCH);
    // The rest has to be picked up by later turns, although no new datagram comes in to announce
    // it.
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() - before == kFlood; }));
}

TEST_F(Dgcp2ClientTest, NotConnectedStatusIsNoSignOfLife) {
    setKeepalives({10, 0}, {31, 0});
    connectWith(DGCP2_STATUS_RESPONSE);
    // Zero serves as a marker: any datagram that counts as a sign of life replaces it with the
    // current time. The receive interval of 31 s keeps the timeout away meanwhile.
    client->last_recv = aud_timeval{0, 0};
    serverSend(serverMessage(0, DGCP2_STATUS_NOT_CONNECTED, 0x999));
    loop.steps(3);
    EXPECT_EQ(client->last_recv.tv_sec, 0);
    // Same opcode and sequence number as before with another status, so it is the status that
    // makes the difference.
    serverSend(serverMessage(0, DGCP2_STATUS_RESPONSE, 0x999));
    ASSERT_TRUE(loop.stepUntil([&] { return client->last_recv.tv_sec != 0; }));
}

TEST_F(Dgcp2ClientTest, SilentServerIsDeclaredGoneAndTheTimerSurvives) {
    // 50 ms between keepalives and 200 ms of allowed silence, so several keepalives go out before
    // the server is given up.
    setKeepalives({0, 50000}, {0, 200000});
    connectWith(DGCP2_STATUS_RESPONSE);
    // Keepalives go out while the server says nothing.
    dgcp2_message keepalive = awaitRequest();
    EXPECT_EQ(dgcp2_message_get_opcode(&keepalive), 0);
    // A keepalive is a bare head of 20 bytes.
    EXPECT_EQ(dgcp2_message_get_length(&keepalive), 20);
    ASSERT_TRUE(
        loop.stepUntil([&] { return dgcp2_client_get_state(client) == DGCP2_STATE_DISCONNECTED; },
                       [&] { serverReceive(&keepalive); }));
    // Connecting, connected and failed: the unanswered keepalives add no events of their own.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_CONNECTION_FAILED);
    EXPECT_EQ(events[2].result, AUD_ERR_TIMEDOUT);

    // The receive timer that fired is still the client's: a new connection restarts it,
    // and so does every answer of the server.
    ASSERT_NE(client->recv_timer, nullptr);
    EXPECT_FALSE(aud_timer_is_running(client->recv_timer));
    // connectWith waits for two events, and the three old ones would let it return before the new
    // response is handled.
    events.clear();
    setKeepalives({0, 50000}, {5, 0});
    connectWith(DGCP2_STATUS_RESPONSE);
    EXPECT_TRUE(aud_timer_is_running(client->recv_timer));
    int answered = 0;
    ASSERT_TRUE(loop.stepUntil([&] { return answered >= 5; },
                               [&] {
                                   dgcp2_message message{};
                                   while (serverReceive(&message)) {
                                       reply(message, DGCP2_STATUS_RESPONSE);
                                       ++answered;
                                   }
                               }));
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // Still just the two events of the new connection: answers to keepalives are not reported to
    // the callback.
    EXPECT_EQ(events.size(), 2u);
}

// The loop held (its owner did not run it) past the receive interval, with the server's answer
// waiting unread: the answer is read before the server is judged, and the hold is no silence
// of the server's. A server that then stays silent is still found gone.
TEST_F(Dgcp2ClientTest, AHeldLoopIsNoSilenceOfTheServer) {
    setKeepalives({0, 100000}, {0, 300000});
    connectWith(DGCP2_STATUS_RESPONSE);
    dgcp2_message keepalive = awaitRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    reply(keepalive, DGCP2_STATUS_RESPONSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The answer has lain in the socket for 500 ms, and the last datagram the client handled is
    // about a second old, well past the 300 ms allowed. Judging the server before reading would
    // end the connection here.
    loop.step();
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // This time nothing is waiting and 700 ms have passed, so only the lateness of the timer
    // itself speaks for the server.
    loop.step();
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // Now the loop turns steadily and the timer is no longer held up, so continued silence does
    // end the connection.
    ASSERT_TRUE(
        loop.stepUntil([&] { return dgcp2_client_get_state(client) == DGCP2_STATE_DISCONNECTED; },
                       [&] { serverReceive(&keepalive); }));
    EXPECT_EQ(events.back().result, AUD_ERR_TIMEDOUT);
}

TEST_F(Dgcp2ClientTest, LateReceiveTimerIsRestartedInsteadOfDisconnecting) {
    setKeepalives({10, 0}, {31, 0});
    connectWith(DGCP2_STATUS_RESPONSE);
    const aud_timeval due = client->recv_due;
    EXPECT_EQ(aud_timeval_sub(due, client->last_recv).tv_sec, 31);

    // The current time is passed in, so lateness can be played without waiting. Seven seconds past
    // the due time counts as a held loop: the timer is started again and the connection stays.
    const aud_timeval sevenLate = aud_timeval_add(due, aud_timeval{7, 0});
    dgcp2_client_keepalive_recv_due(client, &sevenLate);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    EXPECT_TRUE(aud_timer_is_running(client->recv_timer));
    EXPECT_GE(aud_timeval_compare(client->recv_due, due), 0);

    // One second past the new due time is still a timely firing, so the server is taken as gone.
    // The limit between the two lies somewhere from 1 to 7 s for this 31 s interval.
    const aud_timeval onTime = aud_timeval_add(client->recv_due, aud_timeval{1, 0});
    dgcp2_client_keepalive_recv_due(client, &onTime);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_CONNECTION_FAILED);
    EXPECT_FALSE(aud_timer_is_running(client->recv_timer));
    // Nothing more for a client that is already disconnected.
    const size_t count = events.size();
    // A repeated call must not report the failure twice.
    dgcp2_client_keepalive_recv_due(client, &onTime);
    EXPECT_EQ(events.size(), count);
}

TEST_F(Dgcp2ClientTest, LateSendTimerSendsNothing) {
    setKeepalives({10, 0}, {31, 0});
    const aud_timeval due{1000, 0};
    // One microsecond more than a full send interval of 10 s after the due time is too late.
    // Exactly 10 s, as in late, is still accepted.
    const aud_timeval tooLate{1010, 1};
    const aud_timeval late{1010, 0};
    dgcp2_client_keepalive_send_due(client, &due, &tooLate);
    dgcp2_message message{};
    loop.steps(2);
    EXPECT_FALSE(serverReceive(&message));
    dgcp2_client_keepalive_send_due(client, &due, &late);
    message = awaitRequest();
    EXPECT_EQ(dgcp2_message_get_opcode(&message), 0);
    // The client notes the sequence number of the keepalive it sent last.
    EXPECT_EQ(dgcp2_message_get_seqnum(&message), client->keepalive_seqnum);
}

TEST_F(Dgcp2ClientTest, DisconnectEndsTheConnection) {
    setKeepalives({10, 0}, {31, 0});
    connectWith(DGCP2_STATUS_RESPONSE);
    ASSERT_EQ(sendRequest(2), AUD_SUCCESS);
    // Without keepDisconnecting the state changes as soon as the request is sent, before the
    // server has even read it.
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().flags, DGCP2_EVENT_STATE_CHANGED);
    EXPECT_FALSE(aud_timer_is_running(client->recv_timer));
    const dgcp2_message request = awaitRequest();
    EXPECT_EQ(dgcp2_message_get_opcode(&request), 2);
    // Its late response finds no request.
    reply(request, DGCP2_STATUS_RESPONSE);
    loop.steps(3);
    // Connecting, connected and disconnected: the late response must not add a fourth.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Dgcp2KeepDisconnectingTest, DisconnectingUntilTheResponse) {
    connectWith(DGCP2_STATUS_RESPONSE);
    ASSERT_EQ(sendRequest(2), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTING);
    const dgcp2_message request = awaitRequest();
    reply(request, DGCP2_STATUS_RESPONSE);
    // The wait for the response shows up as an event of its own: connecting, connected,
    // disconnecting and then disconnected together with the response.
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_RESPONSE);
}

// The server's port is closed: the client learns it from the next receive, and a
// DISCONNECT that cannot be delivered still ends the connection.
TEST_F(Dgcp2ClientTest, VanishedServer) {
    connectWith(DGCP2_STATUS_RESPONSE);
    aud_socket_close(&serverSocket);
    dgcp2_message probe{};
    dgcp2_message_init(&probe, 2, nullptr);
    dgcp2_message_write_head(&probe, kVersion, 0);
    // Sent as a bare message, so it takes up no request and leaves the single one free for the
    // DISCONNECT. Its purpose is to make the system report the closed port on the connected
    // socket.
    ASSERT_EQ(dgcp2_client_send_message(client, &probe), AUD_SUCCESS);
    const aud_timeval patience{5, 0};
    // The socket turns readable once the error is pending, so the DISCONNECT below is sure to be
    // tried after the port was found closed.
    ASSERT_EQ(aud_socket_wait_readable(clientSocket, &patience), AUD_SUCCESS);
    ASSERT_EQ(sendRequest(2), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().flags, DGCP2_EVENT_STATE_CHANGED);

    // Connected again to the closed port, the reset arrives through the receive path.
    events.clear();
    ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].flags, DGCP2_EVENT_STATE_CHANGED);
    // The flags name neither a response nor a keepalive failure: the reason is told by the result
    // alone.
    EXPECT_EQ(events[1].result, AUD_ERR_CONNRESET);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
}

// Without the event loop the caller runs the keepalive check through dgcp2_client_process.
TEST_F(Dgcp2ClientWithoutLoopTest, ProcessChecksTheKeepalives) {
    const aud_timeval send{10, 0};
    const aud_timeval recv{31, 0};
    ASSERT_EQ(dgcp2_client_set_keepalives(client, kVersion, &send, &recv), AUD_SUCCESS);
    // No timers are created here, as there is no loop to run them.
    EXPECT_EQ(client->send_timer, nullptr);
    ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
    dgcp2_message request{};
    const aud_timeval patience{5, 0};
    // The test waits on the sockets itself; connectWith steps the loop, which does not drive this
    // client.
    ASSERT_EQ(aud_socket_wait_readable(serverSocket, &patience), AUD_SUCCESS);
    ASSERT_TRUE(serverReceive(&request));
    reply(request, DGCP2_STATUS_RESPONSE);
    ASSERT_EQ(aud_socket_wait_readable(clientSocket, &patience), AUD_SUCCESS);
    aud_timeval deadline{};
    ASSERT_EQ(dgcp2_client_process(client, &deadline), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // The next deadline is the keepalive to send, 10 s after the CONNECT.
    EXPECT_EQ(aud_timeval_compare(deadline, aud_timeval_add(client->last_send, send)), 0);

    // The send interval has passed: a keepalive goes out.
    client->last_send = aud_timeval_sub(client->last_send, aud_timeval{11, 0});
    ASSERT_EQ(dgcp2_client_process(client, &deadline), AUD_SUCCESS);
    ASSERT_EQ(aud_socket_wait_readable(serverSocket, &patience), AUD_SUCCESS);
    ASSERT_TRUE(serverReceive(&request));
    EXPECT_EQ(dgcp2_message_get_opcode(&request), 0);

    // The receive interval has passed: the server is gone.
    client->last_recv = aud_timeval_sub(client->last_recv, aud_timeval{32, 0});
    ASSERT_EQ(dgcp2_client_process(client, &deadline), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().flags, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_CONNECTION_FAILED);
    EXPECT_EQ(events.back().result, AUD_ERR_TIMEDOUT);
}

TEST(Dgcp2ClientArgumentsTest, RefusesBadArguments) {
    aud_env* bare = nullptr;
    ASSERT_EQ(aud_env_new(0, &bare), AUD_SUCCESS);
    dgcp2_client* client = nullptr;
    // An environment made with 0 cannot serve a client that wants the event loop, though the same
    // environment will do without it. Form 3 is refused next, while form 1 is accepted.
    EXPECT_EQ(dgcp2_client_new(bare, true, 2, 1, &client), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dgcp2_client_new(bare, false, 3, 1, &client), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ(dgcp2_client_new(bare, false, 1, 1, &client), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_client_initialise(client, nullptr, AUD_SOCKET_INVALID, true, false, nullptr),
              AUD_ERR_INVALIDPARAMETER);
    const aud_timeval interval{1, 0};
    // Version 0 is refused even with valid intervals.
    EXPECT_EQ(dgcp2_client_set_keepalives(client, 0, &interval, &interval),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dgcp2_client_set_keepalives(client, kVersion, nullptr, &interval),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dgcp2_client_process(nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // The client was made from the environment, so it is deleted before it.
    dgcp2_client_delete(client);
    aud_env_delete(bare);
}

// With a server address the socket stays unconnected: datagrams go to that address, and
// those from anywhere else are dropped.
TEST_F(Dgcp2ClientTest, ServerAddressFiltersTheSource) {
    aud_socket unconnected = AUD_SOCKET_INVALID;
    aud_socket stranger = AUD_SOCKET_INVALID;
    aud_sockaddr any{};
    ASSERT_EQ(aud_sockaddr_from_text(&any, AUD_AF_INET, "127.0.0.1", 0), AUD_SUCCESS);
    for (aud_socket* s : {&unconnected, &stranger}) {
        ASSERT_EQ(aud_socket_open_udp(s, AUD_AF_INET), AUD_SUCCESS);
        // Binding gives the socket a loopback address and port, which the server learns from the
        // first request and both senders then use.
        ASSERT_EQ(aud_socket_bind(*s, &any), AUD_SUCCESS);
    }
    ASSERT_EQ(aud_socket_set_blocking(unconnected, 0), AUD_SUCCESS);
    // The event callback outlives close and the new initialise, since events are still recorded
    // below.
    dgcp2_client_close(client);  // gives up the connected socket
    ASSERT_EQ(dgcp2_client_initialise(client, nullptr, unconnected, true, false, &serverAddress),
              AUD_SUCCESS);
    ASSERT_EQ(sendRequest(1), AUD_SUCCESS);
    const dgcp2_message request = awaitRequest();
    const dgcp2_message answer =
        serverMessage(1, DGCP2_STATUS_RESPONSE, dgcp2_message_get_seqnum(&request));
    size_t length = dgcp2_message_get_length(&answer);
    // The stranger sends the very bytes that would complete the connection, with the right opcode
    // and sequence number, so only the source address can be the reason for dropping them.
    ASSERT_EQ(aud_socket_sendto(stranger, answer.data, &length, &clientAddress), AUD_SUCCESS);
    loop.steps(5);
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTING);
    serverSend(answer);
    ASSERT_TRUE(loop.stepUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(dgcp2_client_get_state(client), DGCP2_STATE_CONNECTED);
    // Closed before its socket, because TearDown deletes the client only after this local socket
    // is gone.
    dgcp2_client_close(client);
    aud_socket_close(&unconnected);
    aud_socket_close(&stranger);
}

#include "dante/domain/tls_tcp_client.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dante/domain/ddm_domain_list_packet.h"
#include "dante/domain/ddm_frame.h"
#include "dante/domain/ddm_message.h"
#include "dante/runtime/aud_event_loop.h"
#include "peers/dns/loopback_resolver.h"
#include "peers/tls/openssl_server.h"
#include "platform/tls/tls_verify.h"
#include "tests/dante/domain/domain_manager_fixture.h"

namespace {

using Server = TestPki::Server;

// The rule by which the client judges the server's certificate: the CA certificate it was given,
// the system's store, or a pinned fingerprint.
enum class Check { kCaOnly, kSystemStore, kPin };

struct VariantCase {
    Server server;
    Check check;
    bool connects;
};

class TlsTcpClientTest : public DomainManagerFixture {
protected:
    // The base set-up comes first because the client needs its environment. The client is created
    // with the sync word it expects from the server, then the one it sends. The callbacks are
    // plain functions without captures, so they reach the fixture through the context pointer.
    void SetUp() override {
        DomainManagerFixture::SetUp();
        ASSERT_EQ(tls_tcp_client_new(env, DDM_SYNC_SERVER, DDM_SYNC_CLIENT, &client), AUD_SUCCESS);
        ASSERT_EQ(tls_tcp_client_set_ca_certificate(client, pki_->settings().builtInCaPem.c_str()),
                  AUD_SUCCESS);
        tls_tcp_client_set_trust_settings(client, pki_->settings());
        tls_tcp_client_set_context(client, this);
        tls_tcp_client_set_state_callback(
            client, [](tls_tcp_client*, tls_tcp_client_state state, void* context) {
                static_cast<TlsTcpClientTest*>(context)->states.push_back(state);
            });
        // The payload is copied because the tests look at it long after the callback has returned.
        // A frame without payload becomes an empty vector.
        tls_tcp_client_set_message_callback(
            client, [](tls_tcp_client*, uint32_t type, const uint8_t* payload, size_t length,
                       void* context) {
                static_cast<TlsTcpClientTest*>(context)->messages.push_back(
                    {type, std::vector<uint8_t>(payload, payload + length)});
            });
        // Without this registration nothing would call tls_tcp_client_process_events(), and the
        // outcome of a connect would never reach the state callback. The context here is the
        // client itself, not the fixture.
        aud_event_loop_set_socket_callback(
            aud_env_get_event_loop(env), tls_tcp_client_get_wake_socket(client),
            AUD_SOCKET_SET_READ,
            [](int, aud_socket, unsigned, void* context) {
                tls_tcp_client_process_events(static_cast<tls_tcp_client*>(context));
            },
            client, AUD_SOCKET_CALLBACK_ADD);
    }
    // The loop holds the client's address as callback context, so the callback is removed while
    // the client still exists. A test that deleted its client has left the pointer null and must
    // have removed the callback itself. The client goes before the base tear-down deletes the
    // environment it was created with.
    void TearDown() override {
        if (client != nullptr) {
            aud_event_loop_set_socket_callback(
                aud_env_get_event_loop(env), tls_tcp_client_get_wake_socket(client),
                AUD_SOCKET_SET_READ, nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        }
        tls_tcp_client_delete(&client);
        DomainManagerFixture::TearDown();
    }

    // Clearing first keeps a rule from an earlier case from lingering. For kCaOnly nothing is
    // added, so the CA certificate set in SetUp() decides alone.
    void useCheck(Check check) {
        tls_tcp_client_clear_verification(client);
        if (check == Check::kSystemStore) tls_tcp_client_verify_with_system_store(client);
        if (check == Check::kPin) {
            tls_tcp_client_pin_fingerprint(client, pki_->settings().pinnedFingerprint.c_str());
        }
    }

    // Connects and waits for the outcome: connected (true) or closed (false).
    bool connect(uint16_t port) {
        // The outcome is read from states[1], which holds only if the list starts empty and
        // CONNECTING comes first. Messages are not cleared here; a test that connects again clears
        // them itself if it counts them.
        states.clear();
        tls_tcp_client_connect(client, "localhost", port);
        runUntil([&] { return states.size() >= 2; });
        // The wait may give up before an outcome arrives, so the size is checked again before
        // indexing; a connect without an outcome counts as failed.
        return states.size() >= 2 && states[1] == TLS_TCP_CLIENT_CONNECTED;
    }

    // Closing reports CLOSED from within the call, so the states are cleared after it, not before.
    void close() {
        tls_tcp_client_close(client);
        states.clear();
    }

    // The start of the log line that announces a closed channel; tests append the reason they
    // expect. The port ties the line to this server.
    static std::string closingLine(const DdmStandIn& server) {
        return "Closing the TLS TCP channel to localhost:" + std::to_string(server.channelPort()) +
               ": ";
    }

    // JSON frames carry their closing NUL as part of the payload.
    static std::vector<uint8_t> json(const std::string& text) {
        std::vector<uint8_t> payload(text.begin(), text.end());
        payload.push_back(0);
        return payload;
    }

    struct Message {
        uint32_t type;
        std::vector<uint8_t> payload;
    };
    tls_tcp_client* client = nullptr;
    std::vector<tls_tcp_client_state> states;
    std::vector<Message> messages;
};

TEST_F(TlsTcpClientTest, CarriesFramesBothWaysInOrder) {
    auto server = serve(Server::kBuiltInOnly);
    ASSERT_TRUE(connect(server->channelPort()));
    EXPECT_EQ(states, (std::vector<tls_tcp_client_state>{TLS_TCP_CLIENT_CONNECTING,
                                                         TLS_TCP_CLIENT_CONNECTED}));
    aud_sockaddr local{};
    aud_sockaddr remote{};
    ASSERT_EQ(tls_tcp_client_get_endpoint(client, 0, &local), AUD_SUCCESS);
    ASSERT_EQ(tls_tcp_client_get_endpoint(client, 1, &remote), AUD_SUCCESS);
    // Socket addresses hold the port in network byte order, hence ntohs().
    EXPECT_EQ(ntohs(remote.sin.sin_port), server->channelPort());

    // A TLS record carries at most 16384 bytes of plaintext, so 200000 bytes need at least 13
    // records and have to be put together again on the other side.
    const std::vector<uint8_t> large(200000, 0x5A);
    ASSERT_EQ(tls_tcp_client_send(client, DDM_FRAME_DDP, large.data(), large.size()), AUD_SUCCESS);
    ASSERT_EQ(tls_tcp_client_send(client, DDM_FRAME_KEEPALIVE, nullptr, 0), AUD_SUCCESS);
    const auto hello = json(R"({"type":"hello","protocolVersion":2})");
    ASSERT_EQ(tls_tcp_client_send(client, DDM_FRAME_JSON, hello.data(), hello.size()), AUD_SUCCESS);
    // The loop is not stepped between the sends and this wait: sending does not depend on it.
    // Receiving does, as the runUntil() below shows.
    const auto frames = server->waitForFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].type, DDM_FRAME_DDP);
    EXPECT_EQ(frames[0].payload, large);
    EXPECT_EQ(frames[1].type, DDM_FRAME_KEEPALIVE);
    EXPECT_EQ(frames[2].payload, hello);

    ASSERT_TRUE(runUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages[0].type, DDM_FRAME_JSON);
    EXPECT_EQ(messages[0].payload, json(R"({"type":"hello_response"})"));

    const std::vector<uint8_t> empty;
    server->sendFrame(DDM_FRAME_KEEPALIVE, empty);
    ASSERT_TRUE(runUntil([&] { return messages.size() == 2; }));
    EXPECT_TRUE(messages[1].payload.empty());

    // No loop step follows, so both the CLOSED report and the loss of the endpoints must take
    // effect within the call.
    tls_tcp_client_close(client);
    EXPECT_EQ(states.back(), TLS_TCP_CLIENT_CLOSED);
    EXPECT_EQ(tls_tcp_client_get_endpoint(client, 0, &local), AUD_ERR_NOTCONN);
}

TEST_F(TlsTcpClientTest, OpensASessionOfEitherProtocolAndReceivesTheDomainList) {
    auto server = serve(Server::kBuiltInOnly);
    // Protocol 2: hello, handshake with the token, the list in JSON.
    ASSERT_TRUE(connect(server->channelPort()));
    std::vector<uint8_t> payload;
    ASSERT_EQ(ddm_message_hello(&payload), AUD_SUCCESS);
    tls_tcp_client_send(client, DDM_FRAME_JSON, payload.data(), payload.size());
    ASSERT_TRUE(runUntil([&] { return messages.size() == 1; }));
    ASSERT_EQ(ddm_message_handshake(server->token().c_str(), &payload), AUD_SUCCESS);
    tls_tcp_client_send(client, DDM_FRAME_JSON, payload.data(), payload.size());
    // The handshake brings two further messages, the second being the list, hence a total of three
    // and index 2 below.
    ASSERT_TRUE(runUntil([&] { return messages.size() == 3; }));
    ddm_message list;
    ddm_message_parse(messages[2].payload.data(), messages[2].payload.size(), &list);
    EXPECT_EQ(list.kind, DDM_MESSAGE_DOMAIN_LIST);
    EXPECT_EQ(list.domains.size(), 2u);
    close();
    // Left in place, the three old messages would keep the wait for exactly one message below from
    // ever being met.
    messages.clear();

    // Protocol 1: four zero bytes, the token, the packed list.
    server->setListForm(DdmStandIn::ListForm::kPacked);
    ASSERT_TRUE(connect(server->channelPort()));
    const uint8_t zeros[4] = {};
    tls_tcp_client_send(client, DDM_FRAME_OPENING, zeros, sizeof zeros);
    const std::string& token = server->token();
    // Unlike the JSON payloads, the token goes out as bare bytes: size() does not count a NUL.
    tls_tcp_client_send(client, DDM_FRAME_TOKEN, reinterpret_cast<const uint8_t*>(token.data()),
                        token.size());
    ASSERT_TRUE(runUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0].type, DDM_FRAME_DOMAIN_LIST);
    dante_domain_list staging{};
    ddm_domain_list_range range{};
    ASSERT_EQ(ddm_domain_list_packet_read(messages[0].payload.data(), messages[0].payload.size(),
                                          &staging, &range),
              AUD_SUCCESS);
    EXPECT_EQ(staging.count, 3u);  // with the ad-hoc pseudo-domain
    dante_domain_list_free(&staging);
}

TEST_F(TlsTcpClientTest, ClosesOnceOnAWrongSyncWordAHugeLengthOrAServerThatLeaves) {
    auto server = serve(Server::kBuiltInOnly);
    const struct {
        std::function<void()> fault;
        std::string reason;
    } cases[] = {
        {[&] {
             // A well-formed frame, but marked with the sync word of the opposite direction.
             server->sendFrame(DDM_FRAME_DDP, {1, 2, 3, 4}, DDM_SYNC_CLIENT);
         },
         "bad sync word"},
        {[&] {
             // The last four bytes are the length, highest byte first: 0xFFFFFFF0 is 4294967280.
             // No payload follows, so the client has to refuse on the header alone instead of
             // waiting or allocating.
             server->sendRaw({0xB9, 0x1A, 0x37, 0x25, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xF0});
         },
         "frame length 4294967280 above the ceiling of 4194304 bytes"},
        {[&] { server->dropConnection(); }, "read failed: "},
    };
    size_t connections = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_TRUE(connect(server->channelPort()));
        // One server serves the cases in turn, so the count of its connections grows with each.
        // Waiting for it makes sure the server side holds the new connection before the fault is
        // applied to it.
        ASSERT_TRUE(server->waitForConnection(++connections));
        testing::internal::CaptureStdout();
        c.fault();
        const bool closed = runUntil([&] { return states.size() == 3; });
        // The capture is ended before any assertion can leave the test; GoogleTest allows only one
        // stdout capture at a time, and an open one would also swallow later output.
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(closed);
        // A few more steps give a second CLOSED report the chance to show up in the comparison
        // below.
        for (int i = 0; i < 5; ++i)
            step();
        EXPECT_EQ(states,
                  (std::vector<tls_tcp_client_state>{
                      TLS_TCP_CLIENT_CONNECTING, TLS_TCP_CLIENT_CONNECTED, TLS_TCP_CLIENT_CLOSED}));
        EXPECT_TRUE(messages.empty());
        EXPECT_NE(printed.find(closingLine(*server) + c.reason), std::string::npos) << printed;
    }
}

// A manager floods the client while the event loop is busy (the test does not run it until
// the flood has ended): the frames waiting for the loop stay within their bounds, the client
// cuts the manager off, and the loop then closes the channel saying why.
TEST_F(TlsTcpClientTest, FramesPilingUpUnreadCloseTheChannel) {
    auto server = serve(Server::kBuiltInOnly);
    const struct {
        const char* name;
        size_t size;
        size_t count;
    } cases[] = {
        {"frames of the largest size", DDM_FRAME_DEFAULT_CEILING, 16},
        {"many small frames", 64, 500000},
    };
    size_t connections = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ASSERT_TRUE(connect(server->channelPort()));
        ASSERT_TRUE(server->waitForConnection(++connections));
        testing::internal::CaptureStdout();
        server->flood(DDM_FRAME_DDP, c.size, c.count);
        // The loop must not run before this returns, or it would drain the waiting frames and the
        // bounds might never be reached.
        const DdmStandIn::FloodEnd end = server->waitForFloodEnd();
        const bool closed = runUntil([&] { return states.size() == 3; });
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(end.ended);
        EXPECT_TRUE(end.cutOff);
        EXPECT_LT(end.written, c.count);
        ASSERT_TRUE(closed);
        EXPECT_EQ(states.back(), TLS_TCP_CLIENT_CLOSED);
        // What was queued before the cut-off may still be delivered, so the test sets upper limits
        // for frames and bytes, not exact numbers.
        size_t bytes = 0;
        for (const Message& message : messages)
            bytes += message.payload.size();
        EXPECT_LE(messages.size(), 65536u);
        EXPECT_LE(bytes, size_t{16} << 20);
        EXPECT_NE(printed.find(closingLine(*server)), std::string::npos) << printed;
        EXPECT_NE(printed.find("wait unread, more than the 65536 frames or 16777216 bytes allowed"),
                  std::string::npos);
        close();
    }
}

// A header announcing a frame, a few of its bytes, then silence: the frame's time-out on the
// event loop's clock closes the channel.
TEST_F(TlsTcpClientTest, AFrameLeftIncompleteClosesTheChannel) {
    auto server = serve(Server::kBuiltInOnly);
    tls_tcp_client_set_frame_timeout(client, 200);
    ASSERT_TRUE(connect(server->channelPort()));
    ASSERT_TRUE(server->waitForConnection(1));
    testing::internal::CaptureStdout();
    std::vector<uint8_t> start;
    // Encoding an empty payload yields just the 12-byte header, whose last byte is then
    // overwritten to promise 100 bytes.
    ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_DDP, nullptr, 0, &start);
    start[11] = 100;  // the length: 100 bytes, of which 10 come
    start.insert(start.end(), 10, 0x5A);
    server->sendRaw(start);
    const bool closed = runUntil([&] { return states.size() == 3; });
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(printed.find(closingLine(*server) + "no complete frame within 200 ms"),
              std::string::npos)
        << printed;
}

// The loop's owner held for twice the frame's time-out after a frame's first bytes reached the
// loop: the hold is no silence of the manager's, so the channel is closed only once the loop has
// run the time-out without the rest of the frame.
TEST_F(TlsTcpClientTest, AHoldOfTheLoopIsNoTimeOfAnIncompleteFrame) {
    using std::chrono::milliseconds;
    constexpr milliseconds kTimeout{500};
    auto server = serve(Server::kBuiltInOnly);
    tls_tcp_client_set_frame_timeout(client, static_cast<uint32_t>(kTimeout.count()));
    ASSERT_TRUE(connect(server->channelPort()));
    ASSERT_TRUE(server->waitForConnection(1));
    // A whole keep-alive ahead of the incomplete frame, in one write: once it is taken, the loop
    // has learned of the frame that follows it.
    std::vector<uint8_t> bytes;
    ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_KEEPALIVE, nullptr, 0, &bytes);
    std::vector<uint8_t> start;
    ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_DDP, nullptr, 0, &start);
    start[11] = 100;  // the length: 100 bytes, of which 10 come
    bytes.insert(bytes.end(), start.begin(), start.end());
    bytes.insert(bytes.end(), 10, 0x5A);
    // Read before the bytes leave, so the measured span cannot be shorter than the one the client
    // times.
    const aud_timeval sent = runTime();
    server->sendRaw(bytes);
    ASSERT_TRUE(runUntil([&] { return !messages.empty(); }));
    loop->steps(5);
    ASSERT_EQ(states.size(), 2u);
    // The hold lasts 1000 ms against a time-out of 500 ms. If the client went by wall time, the
    // channel would close right after it, with hardly any run time on the loop, and the check of
    // ranSince() below would fail.
    hold(2 * kTimeout);
    ASSERT_TRUE(runUntil([&] { return states.size() == 3; }));
    EXPECT_GE(ranSince(sent), kTimeout);
    // Only the keep-alive was delivered; the ten bytes of the incomplete frame must not surface as
    // a message.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TlsTcpClientTest, ChecksEachCertificateVariantByTheChosenRule) {
    // The same certificate appears under different rules with opposite results, which shows that
    // the chosen rule decides. kUntrusted fails with the system store yet passes by its pin, and
    // kTrusted fails when only the given CA counts. kOtherKey shows that a pin still refuses a
    // different key.
    const VariantCase cases[] = {
        {Server::kBuiltInOnly, Check::kCaOnly, true},
        {Server::kTrusted, Check::kCaOnly, false},
        {Server::kTrusted, Check::kSystemStore, true},
        {Server::kBuiltInOnly, Check::kSystemStore, false},
        {Server::kExpired, Check::kSystemStore, false},
        {Server::kWrongHost, Check::kSystemStore, false},
        {Server::kUntrusted, Check::kSystemStore, false},
        {Server::kUntrusted, Check::kPin, true},
        {Server::kTrusted, Check::kPin, true},
        {Server::kOtherKey, Check::kPin, false},
    };
    for (const VariantCase& c : cases) {
        auto server = serve(c.server);
        useCheck(c.check);
        EXPECT_EQ(connect(server->channelPort()), c.connects)
            << static_cast<int>(c.server) << " " << static_cast<int>(c.check);
        close();
    }
}

TEST_F(TlsTcpClientTest, ChecksARealTlsServerToo) {
    const VariantCase cases[] = {
        {Server::kBuiltInOnly, Check::kCaOnly, true},
        {Server::kTrusted, Check::kSystemStore, true},
        {Server::kWrongHost, Check::kSystemStore, false},
        {Server::kExpired, Check::kSystemStore, false},
        {Server::kUntrusted, Check::kSystemStore, false},
        {Server::kOtherKey, Check::kPin, false},
        {Server::kUntrusted, Check::kPin, true},
    };
    for (const VariantCase& c : cases) {
        const TestPki::Files& files = pki_->server(c.server);
        OpensslServer server(files.certificate, files.key, pki_->folder(), false);
        // A machine without the OpenSSL program skips the whole test, while an installed one that
        // fails to start (port 0) is a failure.
        if (!server.installed()) GTEST_SKIP() << server.why();
        ASSERT_NE(server.port(), 0) << server.why();
        useCheck(c.check);
        EXPECT_EQ(connect(server.port()), c.connects) << static_cast<int>(c.server);
        close();
    }
    // A server that presents no certificate is never accepted, whatever the check.
    const OpensslServer bare = OpensslServer::withoutCertificate(pki_->folder(), false);
    ASSERT_NE(bare.port(), 0) << bare.why();
    for (const Check check : {Check::kCaOnly, Check::kSystemStore, Check::kPin}) {
        useCheck(check);
        EXPECT_FALSE(connect(bare.port())) << static_cast<int>(check);
        close();
    }
}

TEST_F(TlsTcpClientTest, StopsCleanlyWhileConnectingOrWithFramesInFlight) {
    auto server = serve(Server::kBuiltInOnly);
    // Closed while resolving: one closed report, nothing after it.
    tls_tcp_client_connect(client, "localhost", server->channelPort());
    // Closed before the loop has run at all, so the lookup's result can only arrive late. The ten
    // steps below would expose a report made after CLOSED.
    tls_tcp_client_close(client);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(states, (std::vector<tls_tcp_client_state>{TLS_TCP_CLIENT_CONNECTING,
                                                         TLS_TCP_CLIENT_CLOSED}));
    // Connected, with frames queued: deleting the client stops and joins its thread.
    ASSERT_TRUE(connect(server->channelPort()));
    const std::vector<uint8_t> payload(1 << 20, 1);
    for (int i = 0; i < 4; ++i)
        tls_tcp_client_send(client, DDM_FRAME_DDP, payload.data(), payload.size());
    // TearDown() skips this for a null client, so a test that deletes the client has to take the
    // wake socket off the loop first.
    aud_event_loop_set_socket_callback(aud_env_get_event_loop(env),
                                       tls_tcp_client_get_wake_socket(client), AUD_SOCKET_SET_READ,
                                       nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    tls_tcp_client_delete(&client);
    EXPECT_EQ(client, nullptr);
}

// In a child process whose system resolver asks a DNS server that never answers: the client
// is deleted while its lookup of the host name waits.
int deleteWhileTheLookupWaits(tls_tcp_client*& client) {
    // The client comes in by reference, so the delete sets the caller's pointer to null. The name
    // is never resolved, and the port is therefore never contacted.
    return endASilentLookup(
        "delete",
        [&] {
            tls_tcp_client_connect(client, "ddm.silent.test", 8443);
            return true;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
        [&] { tls_tcp_client_delete(&client); });
}

TEST_F(TlsTcpClientTest, ADeleteDoesNotWaitForALookupThatNeverEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for namespaces of the test's own";
    // In this style GoogleTest starts the test program afresh for the child instead of merely
    // forking, so the child has the client's thread; a plain fork copies only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    aud_event_loop_set_socket_callback(aud_env_get_event_loop(env),
                                       tls_tcp_client_get_wake_socket(client), AUD_SOCKET_SET_READ,
                                       nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    // The child ends inside the statement, where no suite's tear-down comes: it removes the
    // folder of its suite's certificates itself.
    EXPECT_EXIT(
        {
            const int status = deleteWhileTheLookupWaits(client);
            TearDownTestSuite();
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TlsTcpClientTest, RefusesWhatItCannotCarry) {
    const uint8_t byte = 0;
    // This length plus the 12-byte header is exactly 2^32, one more than 32 bits can hold. Only
    // one byte really lies behind the pointer, so the refusal must come before the payload is
    // read.
    EXPECT_EQ(tls_tcp_client_send(client, DDM_FRAME_DDP, &byte, size_t{0xFFFFFFF4}),
              AUD_ERR_MSGSIZE);
    // Without a connection a frame is dropped without complaint.
    EXPECT_EQ(tls_tcp_client_send(client, DDM_FRAME_KEEPALIVE, nullptr, 0), AUD_SUCCESS);
    tls_tcp_client* other = nullptr;
    ASSERT_EQ(tls_tcp_client_new(env, DDM_SYNC_SERVER, DDM_SYNC_CLIENT, &other), AUD_SUCCESS);
    // Text without any PEM block is refused when it is set, unlike a block with unreadable
    // contents, which shows up only on connecting.
    EXPECT_EQ(tls_tcp_client_set_ca_certificate(other, "not a certificate"), AUD_ERR_INVALIDDATA);
    tls_tcp_client_connect(other, "localhost", 1);  // not ready: nothing happens
    tls_tcp_client_delete(&other);
}

TEST_F(TlsTcpClientTest, ACaCertificateThatCannotBeReadEndsTheConnectAtOnce) {
    // The certificate is read on the first connect, not when it is set.
    ASSERT_EQ(
        tls_tcp_client_set_ca_certificate(client,
                                          "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                                          "-----END CERTIFICATE-----\n"),
        AUD_SUCCESS);
    auto server = serve(Server::kBuiltInOnly);
    states.clear();
    tls_tcp_client_connect(client, "localhost", server->channelPort());
    // Compared without a single loop step: both reports have to come from within the connect call.
    EXPECT_EQ(states, (std::vector<tls_tcp_client_state>{TLS_TCP_CLIENT_CONNECTING,
                                                         TLS_TCP_CLIENT_CLOSED}));
    // A readable certificate set again connects as usual.
    ASSERT_EQ(tls_tcp_client_set_ca_certificate(client, pki_->settings().builtInCaPem.c_str()),
              AUD_SUCCESS);
    EXPECT_TRUE(connect(server->channelPort()));
}

}  // namespace

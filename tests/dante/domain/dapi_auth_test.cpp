/*
 * Runs the two steps of a login, identify and then log in, against local TLS servers and checks
 * the result, the state and the values kept after each. The fixture owns one `dapi_auth`, whose
 * completion callback appends to `results`; `await` drives the loop until a new entry appears.
 * `identify` resets the object first, so one test can go through many servers or replies, while
 * `login` builds on the identified state left before it. Table tests set the server's reply for a
 * path and then run the steps again.
 */
#include "dante/domain/dapi_auth.h"

#include <chrono>
#include <fstream>
#include <optional>

#include "peers/tls/openssl_server.h"
#include "platform/tls/tls_verify.h"
#include "tests/dante/domain/domain_manager_fixture.h"

namespace {

using Server = TestPki::Server;

class DapiAuthTest : public DomainManagerFixture {
protected:
    // The base set-up comes first because `env` and `pki_` are used here. The callback is a plain
    // function pointer and can capture nothing, so it finds the fixture through the context set
    // beside it.
    void SetUp() override {
        DomainManagerFixture::SetUp();
        ASSERT_EQ(dapi_auth_new(env, &auth), AUD_SUCCESS);
        dapi_auth_set_context(auth, this);
        dapi_auth_set_completion_callback(auth, [](void* context, dapi_auth_result result) {
            auto* self = static_cast<DapiAuthTest*>(context);
            self->results.push_back(result);
        });
        dapi_auth_set_trust_settings(auth, pki_->settings());
    }
    // The object was made from the base fixture's `env`, so it goes before the base is torn down.
    void TearDown() override {
        dapi_auth_delete(auth);
        DomainManagerFixture::TearDown();
    }

    // Starts the step and waits for its one result.
    std::optional<dapi_auth_result> await(aud_error started) {
        // A step that was refused at its start is not waited for; the empty optional then fails
        // any comparison with an expected result.
        if (started != AUD_SUCCESS) return std::nullopt;
        // The step was started while the argument was evaluated, so this count is taken after the
        // start. The wait ends with a result delivered later, while the loop runs, and earlier
        // entries in `results` do not matter.
        const size_t before = results.size();
        if (!runUntil([&] { return results.size() > before; })) return std::nullopt;
        return results.back();
    }
    std::optional<dapi_auth_result> identify(uint16_t port) {
        // Without the reset a second call could meet a state in which the server cannot be set, as
        // it cannot during a transfer. The host name is "localhost" for each server, which is what
        // the wrong-host certificate fails against.
        dapi_auth_reset(auth);
        EXPECT_EQ(dapi_auth_set_server(auth, "localhost", port), AUD_SUCCESS);
        return await(dapi_auth__identify(auth));
    }
    std::optional<dapi_auth_result> login(const char* user, const char* password) {
        return await(dapi_auth__login(auth, user, password));
    }

    dapi_auth* auth = nullptr;
    std::vector<dapi_auth_result> results;
};

TEST_F(DapiAuthTest, IdentifiesAndLogsInWithoutLoggingSecrets) {
    auto server = serve(Server::kTrusted);
    server->setAccount("admin", "p&ss=w rd");
    ASSERT_EQ(identify(server->httpsPort()), DAPI_AUTH_RESULT_OK);
    uint32_t version = 0;
    ASSERT_EQ(dapi_auth_get_api_version(auth, &version), AUD_SUCCESS);
    EXPECT_EQ(version, 2u);
    dapi_auth_trust_source source{};
    ASSERT_EQ(dapi_auth_get_trust_source(auth, &source), AUD_SUCCESS);
    EXPECT_EQ(source, DAPI_AUTH_TRUST_SYSTEM_STORE);
    const char* print = nullptr;
    ASSERT_EQ(dapi_auth_get_fingerprint(auth, &print), AUD_SUCCESS);
    EXPECT_EQ(print, pki_->settings().pinnedFingerprint);

    ASSERT_EQ(login("admin", "p&ss=w rd"), DAPI_AUTH_RESULT_OK);
    EXPECT_EQ(dapi_auth_get_state(auth), DAPI_AUTH_TOKEN_ACQUIRED);
    // The body is form-encoded: & becomes %26, = becomes %3D and the space %20. Left as they are,
    // the & and = in the password would be read as separators between fields.
    EXPECT_EQ(server->lastRequestBody("/dapi/v2/login"), "username=admin&password=p%26ss%3Dw%20rd");
    const char* token = nullptr;
    size_t length = 0;
    ASSERT_EQ(dapi_auth_get_token(auth, &token, &length), AUD_SUCCESS);
    EXPECT_EQ(std::string(token, length), server->token());
    uint16_t port = 0;
    uint32_t protocol = 0;
    ASSERT_EQ(dapi_auth_get_service_port(auth, &port), AUD_SUCCESS);
    ASSERT_EQ(dapi_auth_get_service_protocol_version(auth, &protocol), AUD_SUCCESS);
    EXPECT_EQ(port, server->channelPort());
    EXPECT_EQ(protocol, 2u);

    // Finding the login message first shows that the log is being captured; without it the
    // searches for secrets below would also pass on an empty log. The password is looked for both
    // as given and as encoded in the request.
    EXPECT_NE(logText().find("Attempting to login"), std::string::npos);
    EXPECT_EQ(logText().find(server->token()), std::string::npos);
    EXPECT_EQ(logText().find("p&ss"), std::string::npos);
    EXPECT_EQ(logText().find("p%26ss"), std::string::npos);

    // Dropping the token goes back one step and not to the start: the server stays identified, and
    // the token getter refuses from then on.
    dapi_auth_drop_token(auth);
    EXPECT_EQ(dapi_auth_get_state(auth), DAPI_AUTH_IDENTIFIED);
    EXPECT_EQ(dapi_auth_get_token(auth, &token, &length), AUD_ERR_INVALIDSTATE);
}

TEST_F(DapiAuthTest, TrustsEachCertificateVariantAsItShould) {
    struct Case {
        Server server;
        dapi_auth_result result;
        dapi_auth_trust_source source;
    };
    const Case cases[] = {
        {Server::kTrusted, DAPI_AUTH_RESULT_OK, DAPI_AUTH_TRUST_SYSTEM_STORE},
        {Server::kBuiltInOnly, DAPI_AUTH_RESULT_OK, DAPI_AUTH_TRUST_BUILT_IN_CA},
        {Server::kUntrusted, DAPI_AUTH_RESULT_PEER_CERTIFICATE, DAPI_AUTH_TRUST_UNKNOWN},
        {Server::kExpired, DAPI_AUTH_RESULT_PEER_CERTIFICATE, DAPI_AUTH_TRUST_UNKNOWN},
        {Server::kWrongHost, DAPI_AUTH_RESULT_PEER_CERTIFICATE, DAPI_AUTH_TRUST_UNKNOWN},
    };
    // Accepted certificates differ in the trust source reported, the system store or the built-in
    // CA. The three refused ones share one result and leave the source unknown.
    for (const Case& c : cases) {
        auto server = serve(c.server);
        EXPECT_EQ(identify(server->httpsPort()), c.result) << static_cast<int>(c.server);
        // The getter's return value is not looked at, so the variable starts with the value
        // expected after a refusal.
        dapi_auth_trust_source source = DAPI_AUTH_TRUST_UNKNOWN;
        dapi_auth_get_trust_source(auth, &source);
        EXPECT_EQ(source, c.source) << static_cast<int>(c.server);
    }
}

TEST_F(DapiAuthTest, ReadsTheVersionsTheServerOffers) {
    struct Case {
        long status;
        const char* body;
        dapi_auth_result result;
        uint32_t version;
    };
    const Case cases[] = {
        {200, R"(["v3", "v2", "v1"])", DAPI_AUTH_RESULT_OK, 2},
        {200, R"([7, "v1", "v2"])", DAPI_AUTH_RESULT_OK, 1},
        {200, R"([1, 2])", DAPI_AUTH_RESULT_MALFORMED, 0},
        {200, R"(["v3"])", DAPI_AUTH_RESULT_NO_VERSION, 0},
        {200, R"({"v2": 1)", DAPI_AUTH_RESULT_MALFORMED, 0},
        {500, R"(["v2"])", DAPI_AUTH_RESULT_CONNECT, 0},
    };
    // An unpinned server: its reply alone decides.
    TlsTrustSettings settings = pki_->settings();
    settings.pinnedFingerprint = TlsTrustSettings::defaults().pinnedFingerprint;
    dapi_auth_set_trust_settings(auth, settings);
    auto server = serve(Server::kTrusted);
    // The first offered version that is understood wins, not the highest: "v3", "v2", "v1" gives
    // 2, but 7, "v1", "v2" skips the number and gives 1. A list without any string is malformed,
    // whereas a list with just the unknown "v3" is readable and gives no version. With status 500
    // even a good body counts as a connection failure.
    for (const Case& c : cases) {
        server->setReply("/dapi", {c.status, c.body, 0});
        EXPECT_EQ(identify(server->httpsPort()), c.result) << c.body;
        // Zero is what the failing cases expect, so the getter must not put another value there
        // after a failed identify.
        uint32_t version = 0;
        dapi_auth_get_api_version(auth, &version);
        EXPECT_EQ(version, c.version) << c.body;
    }
}

TEST_F(DapiAuthTest, APinnedServerIsVersionOneWhateverItsIdentifyReply) {
    TlsTrustSettings settings = pki_->settings();
    settings.pinnedFingerprint =
        TlsVerify::fingerprintOfPem(pki_->server(Server::kBuiltInOnly).leafPem).value();
    dapi_auth_set_trust_settings(auth, settings);
    auto pinned = serve(Server::kBuiltInOnly);
    // For an unpinned server this status would end in a connection failure; here the pinned
    // certificate makes identify succeed with version 1.
    pinned->setReply("/dapi", {500, "not json", 0});
    ASSERT_EQ(identify(pinned->httpsPort()), DAPI_AUTH_RESULT_OK);
    uint32_t version = 0;
    ASSERT_EQ(dapi_auth_get_api_version(auth, &version), AUD_SUCCESS);
    EXPECT_EQ(version, 1u);
}

TEST_F(DapiAuthTest, ReportsEachLoginFailureKind) {
    // The identify reply picks the login path: "v2" leads to /dapi/v2/login and "v1" to
    // /api/login. The expected protocol is 0 wherever the login fails.
    struct Case {
        const char* identify;
        const char* path;
        DdmStandIn::Reply reply;
        dapi_auth_result result;
        uint32_t protocol;
    };
    // Spaces are allowed between JSON tokens, so this padding takes the reply over the size limit
    // without breaking its syntax.
    const std::string big(DAPI_AUTH_MAX_REPLY_BYTES + 1, ' ');
    // Both texts lack the closing brace so that a case can append more members before closing.
    // Version 2 gives the port as a number; version 1 gives it after a colon in "service", and
    // "8001" without a host is malformed.
    const std::string ok2 = R"({"authToken": "t", "servicePort": 8001)";
    const std::string ok1 = R"({"authToken": "t", "service": "ddm.local:8001")";
    const Case cases[] = {
        {R"(["v2"])", "/dapi/v2/login", {401, "{}", 0}, DAPI_AUTH_RESULT_UNAUTHORISED, 0},
        {R"(["v2"])", "/dapi/v2/login", {403, "{}", 0}, DAPI_AUTH_RESULT_UNAUTHORISED, 0},
        {R"(["v2"])", "/dapi/v2/login", {500, "{}", 0}, DAPI_AUTH_RESULT_CONNECT, 0},
        {R"(["v2"])", "/dapi/v2/login", {200, "{\"authToken\":", 0}, DAPI_AUTH_RESULT_MALFORMED, 0},
        {R"(["v2"])",
         "/dapi/v2/login",
         {200, "{\"authToken\": \"t\"" + big + "}", 0},
         DAPI_AUTH_RESULT_MALFORMED,
         0},
        {R"(["v2"])",
         "/dapi/v2/login",
         {200, R"({"servicePort": 8001})", 0},
         DAPI_AUTH_RESULT_MALFORMED,
         0},
        {R"(["v2"])",
         "/dapi/v2/login",
         {200, R"({"authToken": "t", "servicePort": 70000})", 0},
         DAPI_AUTH_RESULT_MALFORMED,
         0},
        {R"(["v2"])", "/dapi/v2/login", {200, ok2 + "}", 0}, DAPI_AUTH_RESULT_OK, 1},
        {R"(["v2"])",
         "/dapi/v2/login",
         {200, ok2 + R"(, "serviceProtocolVersions": [3]})", 0},
         DAPI_AUTH_RESULT_NO_VERSION,
         0},
        {R"(["v2"])",
         "/dapi/v2/login",
         {200, ok2 + R"(, "serviceProtocolVersions": [1, 2]})", 0},
         DAPI_AUTH_RESULT_OK,
         1},
        {R"(["v1"])",
         "/api/login",
         {200, R"({"error": "401"})", 0},
         DAPI_AUTH_RESULT_UNAUTHORISED,
         0},
        {R"(["v1"])", "/api/login", {200, ok1 + R"(, "error": "500"})", 0}, DAPI_AUTH_RESULT_OK, 1},
        {R"(["v1"])",
         "/api/login",
         {200, R"({"authToken": "t", "service": "8001"})", 0},
         DAPI_AUTH_RESULT_MALFORMED,
         0},
    };
    auto server = serve(Server::kTrusted);
    // A port of 70000 is malformed because it exceeds 65535. A version 2 reply without protocol
    // versions means protocol 1, [1, 2] also gives 1, and [3] gives no version. Version 1 can
    // report a refusal inside a 200 reply: an "error" of "401" is unauthorised, while "500" beside
    // a token and a service is still a success.
    for (const Case& c : cases) {
        // Set again in each round because the cases change between versions 1 and 2. The identify
        // below also resets the object, so a token from the previous case cannot carry over.
        server->setReply("/dapi", {200, c.identify, 0});
        server->setReply(c.path, c.reply);
        ASSERT_EQ(identify(server->httpsPort()), DAPI_AUTH_RESULT_OK);
        EXPECT_EQ(login("admin", "secret"), c.result)
            << c.path << " " << c.reply.body.substr(0, 80);
        uint32_t protocol = 0;
        dapi_auth_get_service_protocol_version(auth, &protocol);
        EXPECT_EQ(protocol, c.protocol);
        // A failed login leaves the server identified, so the login can be tried again.
        EXPECT_EQ(dapi_auth_get_state(auth), c.result == DAPI_AUTH_RESULT_OK
                                                 ? DAPI_AUTH_TOKEN_ACQUIRED
                                                 : DAPI_AUTH_IDENTIFIED);
    }
}

TEST_F(DapiAuthTest, AWrongPasswordIsUnauthorisedAndCanBeRetried) {
    auto server = serve(Server::kTrusted);
    ASSERT_EQ(identify(server->httpsPort()), DAPI_AUTH_RESULT_OK);
    EXPECT_EQ(login("admin", "wrong"), DAPI_AUTH_RESULT_UNAUTHORISED);
    // No identify comes in between: the refused login left the server identified.
    EXPECT_EQ(login("admin", "secret"), DAPI_AUTH_RESULT_OK);
}

TEST_F(DapiAuthTest, AServerThatIsGoneOrSilentEndsTheTransfer) {
    // Declared outside the block so that the port outlives the server; once the block ends, the
    // connection attempt finds that server gone.
    uint16_t port = 0;
    {
        auto server = serve(Server::kTrusted);
        port = server->httpsPort();
    }
    EXPECT_EQ(identify(port), DAPI_AUTH_RESULT_CONNECT);
    // A failed identify falls back to idle, unlike a failed login, which keeps the identified
    // state.
    EXPECT_EQ(dapi_auth_get_state(auth), DAPI_AUTH_IDLE);

    auto server = serve(Server::kTrusted);
    ASSERT_EQ(identify(server->httpsPort()), DAPI_AUTH_RESULT_OK);
    server->setReply("/dapi/v2/login", {200, "{}", 2000});
    // Set after identify, so it is the login that meets the short limit: the reply is delayed by
    // 2000 ms and the transfer ends after 200 ms.
    dapi_auth_set_timeout_ms(auth, 200);
    EXPECT_EQ(login("admin", "secret"), DAPI_AUTH_RESULT_TRANSFER);
}

// The loop's owner held for twice the login's time-out once the login request has reached the
// server (a stopped or starved worker): the hold is no time of the server's. An answer that came
// during the hold is read and taken; a server that never answers ends the login with its
// time-out only after that much of the loop's run time.
TEST_F(DapiAuthTest, AHoldOfTheLoopIsNoTimeOfTheServers) {
    using std::chrono::milliseconds;
    constexpr milliseconds kTimeout{1500};
    struct Case {
        int answerAfterMs;  // from the request's arrival; 60 s: never, for the test
        dapi_auth_result result;
    };
    const Case cases[] = {
        {300, DAPI_AUTH_RESULT_OK},
        {60000, DAPI_AUTH_RESULT_TRANSFER},
    };
    auto server = serve(Server::kTrusted);
    dapi_auth_set_timeout_ms(auth, kTimeout.count());
    for (const Case& c : cases) {
        ASSERT_EQ(identify(server->httpsPort()), DAPI_AUTH_RESULT_OK);
        server->setReply("/dapi/v2/login",
                         {200, R"({"authToken": "t", "servicePort": 8001})", c.answerAfterMs});
        const size_t before = results.size();
        // Taken after identify has finished, so the next increase is the login request reaching
        // the server.
        const size_t requests = static_cast<size_t>(server->requestCount());
        const aud_timeval start = runTime();
        ASSERT_EQ(dapi_auth__login(auth, "admin", "secret"), AUD_SUCCESS);
        // A result ends this wait too, so a login that fails early is reported by the check below
        // and does not use up the whole wait.
        ASSERT_TRUE(runUntil([&] {
            return static_cast<size_t>(server->requestCount()) > requests ||
                   results.size() > before;
        }));
        ASSERT_EQ(results.size(), before) << "ended before the request reached the server";
        // Holds for 3000 ms against a time-out of 1500 ms. The answer due at 300 ms arrives well
        // inside the hold, so a limit measured by the wall clock would already have passed when
        // the loop runs again.
        hold(2 * kTimeout);
        ASSERT_TRUE(runUntil([&] { return results.size() > before; }));
        EXPECT_EQ(results.back(), c.result) << c.answerAfterMs;
        if (c.result != DAPI_AUTH_RESULT_OK) {
            // Measured in the loop's run time from before the login, so the 3000 ms hold cannot
            // make up the required 1500 ms.
            EXPECT_GE(ranSince(start), kTimeout);
        }
    }
}

TEST_F(DapiAuthTest, KeepsToItsStates) {
    EXPECT_EQ(dapi_auth__identify(auth), AUD_ERR_NOTSUPPORTED);  // no server yet
    EXPECT_EQ(dapi_auth__login(auth, "a", "b"), AUD_ERR_INVALIDSTATE);
    const char* host = nullptr;
    EXPECT_EQ(dapi_auth_get_server(auth, &host, nullptr), AUD_ERR_NOTSUPPORTED);
    ASSERT_EQ(dapi_auth_set_server(auth, "ddm.example.", 443), AUD_SUCCESS);
    uint32_t version = 0;
    EXPECT_EQ(dapi_auth_get_api_version(auth, &version), AUD_ERR_INVALIDSTATE);
    ASSERT_EQ(dapi_auth__identify(auth), AUD_SUCCESS);
    EXPECT_EQ(dapi_auth_set_server(auth, "other", 1), AUD_ERR_INVALIDSTATE);
    // The host was given as "ddm.example." and the final dot does not appear in the URL.
    EXPECT_NE(logText().find("https://ddm.example:443/dapi"), std::string::npos);
    dapi_auth_reset(auth);  // stops the transfer: no result comes
    // A few turns of the loop give a result of the stopped transfer the chance to show up before
    // `results` is checked.
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_TRUE(results.empty());
}

TEST_F(DapiAuthTest, IdentifiesARealTlsServerByTheSameRules) {
    {
        // The inner block closes the stream, so the text is written out before a server is asked
        // for it.
        std::ofstream versions(pki_->folder() + "/dapi");
        versions << R"(["v2"])";
    }
    TlsTrustSettings settings = pki_->settings();
    settings.pinnedFingerprint = TlsTrustSettings::defaults().pinnedFingerprint;
    dapi_auth_set_trust_settings(auth, settings);
    struct Case {
        Server server;
        dapi_auth_result result;
    };
    const Case cases[] = {
        {Server::kTrusted, DAPI_AUTH_RESULT_OK},
        {Server::kBuiltInOnly, DAPI_AUTH_RESULT_OK},
        {Server::kUntrusted, DAPI_AUTH_RESULT_PEER_CERTIFICATE},
        {Server::kExpired, DAPI_AUTH_RESULT_PEER_CERTIFICATE},
        {Server::kWrongHost, DAPI_AUTH_RESULT_PEER_CERTIFICATE},
    };
    for (const Case& c : cases) {
        const TestPki::Files& files = pki_->server(c.server);
        OpensslServer server(files.certificate, files.key, pki_->folder(), true);
        // Has to come before the port check: without the tool no port can be expected. The skip
        // leaves the whole test, including the part without a certificate.
        if (!server.installed()) GTEST_SKIP() << server.why();
        ASSERT_NE(server.port(), 0) << server.why();
        EXPECT_EQ(identify(server.port()), c.result) << static_cast<int>(c.server);
    }
    // No certificate at all: the handshake is refused.
    const OpensslServer bare = OpensslServer::withoutCertificate(pki_->folder(), true);
    ASSERT_NE(bare.port(), 0) << bare.why();
    // With no certificate to judge, the failure is one of the handshake and not of the peer's
    // certificate.
    EXPECT_EQ(identify(bare.port()), DAPI_AUTH_RESULT_TLS_HANDSHAKE);
}

}  // namespace

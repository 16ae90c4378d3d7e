#include "platform/http/http_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "peers/ddm/ddm_stand_in.h"
#include "peers/dns/loopback_resolver.h"
#include "peers/tls/test_pki.h"
#include "platform/tls/tls_verify.h"
#include "tests/platform/http/proxy_environment.h"
#include "tests/platform/own_loopback_address.h"

namespace {

using Outcome = HttpReply::Outcome;

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite() { delete pki; }
    void SetUp() override {
        ASSERT_TRUE(pki->ok());
        const TestPki::Files& files = pki->server(TestPki::Server::kTrusted);
        server = std::make_unique<DdmStandIn>(files.certificate, files.key);
        ASSERT_TRUE(server->ok());
    }

    std::string url(const std::string& path) const {
        return "https://localhost:" + std::to_string(server->httpsPort()) + path;
    }
    // A request whose chain is checked against the tests' system store.
    HttpRequest checked(const std::string& path) const {
        HttpRequest request;
        request.url = url(path);
        request.verifyCertificate = [](X509_STORE_CTX* context) {
            return TlsVerify::checkServer(TlsVerify::presentedChain(context), "localhost",
                                          pki->stores(), nullptr);
        };
        return request;
    }
    // Runs the client until the transfer ends (at most 10 s).
    std::optional<HttpReply> run(HttpRequest request) {
        std::optional<HttpReply> reply;
        if (client.start(std::move(request), [&](const HttpReply& r) { reply = r; }) == 0) {
            return reply;
        }
        for (int i = 0; i < 200 && !reply; ++i)
            client.poll(50);
        return reply;
    }

    static inline TestPki* pki = nullptr;
    std::unique_ptr<DdmStandIn> server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetsAndPostsThroughTheCertificateHook) {
    const auto reply = run(checked("/dapi"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::kDone);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, R"(["v2","v1"])");

    HttpRequest post = checked("/dapi/v2/login");
    post.post = true;
    post.body = "username=admin&password=secret";
    post.pinnedPublicKey = pki->settings().pinnedFingerprint;
    const auto login = run(post);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->outcome, Outcome::kDone);
    EXPECT_EQ(server->lastRequestBody("/dapi/v2/login"), "username=admin&password=secret");
}

TEST_F(HttpClientTest, ReportsEachFailureKind) {
    struct Case {
        const char* name;
        std::function<void(HttpRequest*)> change;
        Outcome outcome;
    };
    const Case cases[] = {
        {"refused chain",
         [](HttpRequest* r) { r->verifyCertificate = [](X509_STORE_CTX*) { return 27; }; },
         Outcome::kPeerCertificate},
        {"pin mismatch",
         [](HttpRequest* r) {
             r->pinnedPublicKey = TlsTrustSettings::defaults().pinnedFingerprint;
         },
         Outcome::kPinMismatch},
        {"too large", [](HttpRequest* r) { r->maxReplyBytes = 4; }, Outcome::kTooLarge},
        {"time-out",
         [&](HttpRequest* r) {
             server->setReply("/slow", {200, "{}", 3000});
             r->url = url("/slow");
             r->timeoutMs = 200;
         },
         Outcome::kTimedOut},
        {"no server", [](HttpRequest* r) { r->url = "https://127.0.0.1:1/dapi"; },
         Outcome::kCouldNotConnect},
    };
    for (const Case& c : cases) {
        HttpRequest request = checked("/dapi");
        c.change(&request);
        const auto reply = run(request);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->outcome, c.outcome) << c.name << ": " << reply->error;
    }
}

TEST_F(HttpClientTest, RefusesOtherProtocolsAndCancelsWithoutCompletion) {
    HttpRequest file;
    file.url = "file:///etc/hostname";
    const auto reply = run(file);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::kFailed);

    server->setReply("/slow", {200, "{}", 2000});
    bool called = false;
    const HttpClient::Id id =
        client.start(checked("/slow"), [&](const HttpReply&) { called = true; });
    ASSERT_NE(id, 0u);
    client.poll(50);
    client.cancel(id);
    EXPECT_FALSE(client.busy());
    client.poll(50);
    EXPECT_FALSE(called);
}

// In a child process whose system resolver asks a DNS server that never answers: a transfer
// is cancelled while its host name is being looked up.
int cancelWhileTheLookupWaits() {
    HttpClient client;
    HttpClient::Id id = 0;
    return endASilentLookup(
        "cancel",
        [&] {
            HttpRequest request;
            request.url = "https://ddm.silent.test:8443/dapi";
            request.timeoutMs = 60000;
            id = client.start(request, [](const HttpReply&) {});
            return id != 0;
        },
        [&] { client.poll(10); }, [&] { client.cancel(id); });
}

TEST(HttpClientLookup, ACancelDoesNotWaitForALookupThatNeverEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for namespaces of the test's own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(cancelWhileTheLookupWaits()), ::testing::ExitedWithCode(0), "");
}

TEST_F(HttpClientTest, ADirectRequestTakesNoProxyTheEnvironmentNames) {
    ProxyEnvironment environment;
    HttpApiDevice plain;
    ASSERT_TRUE(plain.ok() && environment.proxy.ok());

    HttpRequest secure = checked("/dapi");
    secure.proxy = HttpRequest::Proxy::kDirect;
    const auto secureReply = run(secure);
    ASSERT_TRUE(secureReply);
    EXPECT_EQ(secureReply->outcome, Outcome::kDone) << secureReply->error;
    EXPECT_EQ(secureReply->body, R"(["v2","v1"])");

    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(plain.port()) + "/API/get_device_status";
    request.proxy = HttpRequest::Proxy::kDirect;
    const auto direct = run(request);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->outcome, Outcome::kDone) << direct->error;
    EXPECT_EQ(plain.requestCount(), 1u);
    EXPECT_EQ(environment.proxy.requestCount(), 0u);

    // Following the environment, the same request goes to the proxy.
    request.proxy = HttpRequest::Proxy::kFromEnvironment;
    const auto proxied = run(request);
    ASSERT_TRUE(proxied);
    EXPECT_EQ(proxied->outcome, Outcome::kDone) << proxied->error;
    EXPECT_EQ(plain.requestCount(), 1u);
    EXPECT_EQ(environment.proxy.requestCount(), 1u);
}

// The caller's check is told how each connection was made before the request goes out on it, and
// a request it holds back reaches nobody. A kept connection that its server's successor (another
// unit at the address and port) reset is never taken for a plain new one: libcurl's resend of a
// request under way, or the next request's new connection, is told so.
TEST_F(HttpClientTest, TheConnectionCheckIsToldHowTheConnectionWasMade) {
    const std::string address = ownLoopbackAddress(2);
    auto device = std::make_unique<HttpApiDevice>(address);
    ASSERT_TRUE(device->ok());
    device->setServerForm(HttpApiDevice::ServerForm::KeepAlive);
    std::vector<HttpConnection> told;
    std::function<bool(const HttpConnection&)> carry = [](const HttpConnection&) { return true; };
    const auto checkedGet = [&] {
        HttpRequest request;
        request.url = "http://" + address + ":" + std::to_string(device->port()) + "/API/x";
        request.proxy = HttpRequest::Proxy::kDirect;
        request.timeoutMs = 3000;
        request.mayCarry = [&](const HttpConnection& c) {
            told.push_back(c);
            return carry(c);
        };
        return request;
    };
    const auto get = [&] { return run(checkedGet()); };

    auto reply = get();
    ASSERT_TRUE(reply && told.size() == 1);
    EXPECT_TRUE(reply->sent);
    EXPECT_FALSE(told[0].reused || told[0].again || told[0].afterReset || told[0].resent);
    EXPECT_EQ(told[0].peerIp, address);
    reply = get();
    ASSERT_TRUE(reply && told.size() == 2);
    EXPECT_TRUE(told[1].reused);

    carry = [](const HttpConnection&) { return false; };
    const std::size_t taken = device->requestCount();
    reply = get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::kWithheld);
    EXPECT_FALSE(reply->sent);
    EXPECT_EQ(device->requestCount(), taken);

    // Pulled; another unit takes its address and port and resets the connections it finds.
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "a request under way" : "idle");
        carry = [](const HttpConnection&) { return true; };
        ASSERT_TRUE(get());  // a kept connection again
        if (underWay) device->holdReplies();
        std::optional<HttpReply> held;
        const HttpClient::Id id =
            underWay ? client.start(checkedGet(), [&](const HttpReply& r) { held = r; }) : 0;
        const std::size_t before = device->requestCount();
        for (int i = 0; underWay && i < 100 && device->requestCount() == before; ++i)
            client.poll(20);
        device->pull();
        auto other = std::make_unique<HttpApiDevice>(address, device->port());
        ASSERT_TRUE(other->ok());
        device->resetPulled();
        // Only a kept connection that carried nothing but this request yet carries it.
        carry = [](const HttpConnection& c) { return c.reused && !c.again; };
        told.clear();
        if (underWay) {
            ASSERT_NE(id, 0u);
            for (int i = 0; i < 200 && !held; ++i)
                client.poll(20);
            ASSERT_TRUE(held);
        } else {
            ASSERT_TRUE(get());
        }
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told.back().again || told.back().afterReset);
        EXPECT_EQ(other->requestCount(), 0u);
        // The other unit is the device from now on.
        device = std::move(other);
        device->setServerForm(HttpApiDevice::ServerForm::KeepAlive);
    }
    // The client goes on after a request held back.
    carry = [](const HttpConnection&) { return true; };
    reply = get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::kDone) << reply->error;
}

}  // namespace

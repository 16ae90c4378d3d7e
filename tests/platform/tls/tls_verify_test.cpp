#include "platform/tls/tls_verify.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "peers/tls/test_pki.h"

namespace {

using Server = TestPki::Server;
using TlsVerify::TrustSource;

class TlsVerifyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite() { delete pki; }
    void SetUp() override { ASSERT_TRUE(pki->ok()); }

    static TlsVerify::Chain chainOf(Server which) {
        std::string pem;
        std::ifstream in(pki->server(which).certificate);
        pem.assign(std::istreambuf_iterator<char>(in), {});
        return TlsVerify::readPem(pem);
    }

    static inline TestPki* pki = nullptr;
};

TEST_F(TlsVerifyTest, ChecksEachServerVariantForHttps) {
    struct Case {
        Server server;
        const char* host;
        int expected;
        TrustSource source;
    };
    const Case cases[] = {
        {Server::kTrusted, "localhost", 0, TrustSource::kSystemStore},
        {Server::kTrusted, "127.0.0.1", 0, TrustSource::kSystemStore},
        {Server::kBuiltInOnly, "localhost", 0, TrustSource::kBuiltInCa},
        {Server::kBuiltInOnly, "elsewhere.invalid", 62, TrustSource::kUnknown},
        {Server::kUntrusted, "localhost", 27, TrustSource::kUnknown},
        {Server::kExpired, "localhost", 10, TrustSource::kUnknown},
        {Server::kOtherKey, "localhost", 0, TrustSource::kSystemStore},
        {Server::kWrongHost, "localhost", 62, TrustSource::kUnknown},
    };
    for (const Case& c : cases) {
        TrustSource source = TrustSource::kUnknown;
        EXPECT_EQ(TlsVerify::checkServer(chainOf(c.server), c.host, pki->stores(), &source),
                  c.expected)
            << static_cast<int>(c.server) << " " << c.host;
        EXPECT_EQ(source, c.source) << static_cast<int>(c.server);
    }
}

TEST_F(TlsVerifyTest, ChecksTheChannelAgainstTheStoreAndTheHostOrThePin) {
    const std::string& pin = pki->settings().pinnedFingerprint;
    struct Case {
        Server server;
        int storeAndHost;
        int pinned;
    };
    const Case cases[] = {
        {Server::kTrusted, 0, 0},  {Server::kBuiltInOnly, 27, 0}, {Server::kUntrusted, 27, 0},
        {Server::kExpired, 10, 0}, {Server::kOtherKey, 0, 27},    {Server::kWrongHost, 62, 0},
    };
    for (const Case& c : cases) {
        const TlsVerify::Chain chain = chainOf(c.server);
        EXPECT_EQ(TlsVerify::checkSystemStoreAndHost(chain, "localhost", pki->stores()),
                  c.storeAndHost)
            << static_cast<int>(c.server);
        EXPECT_EQ(TlsVerify::checkPinned(chain[0].get(), 0, pin), c.pinned)
            << static_cast<int>(c.server);
        // Above the server's own certificate the pin looks at nothing.
        EXPECT_EQ(TlsVerify::checkPinned(nullptr, 1, pin), 0);
    }
}

TEST_F(TlsVerifyTest, NeverAcceptsAnEmptyChain) {
    const TlsVerify::Chain empty;
    EXPECT_NE(TlsVerify::checkServer(empty, "localhost", pki->stores(), nullptr), 0);
    EXPECT_NE(TlsVerify::checkSystemStoreAndHost(empty, "localhost", pki->stores()), 0);
    EXPECT_NE(TlsVerify::verifyWithAnchors(empty, TlsVerify::readPem(pki->settings().builtInCaPem)),
              0);
    EXPECT_NE(TlsVerify::checkPinned(nullptr, 0, pki->settings().pinnedFingerprint), 0);
}

TEST_F(TlsVerifyTest, MatchesHostsAsAddressesOrNames) {
    const TlsVerify::Chain chain = chainOf(Server::kTrusted);
    struct Case {
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"localhost", true},  {"localhost.", true},      {"LOCALHOST", true},  {"127.0.0.1", true},
        {"::1", true},        {"0:0:0:0:0:0:0:1", true}, {"127.0.0.2", false}, {"fe80::1", false},
        {"256.1.1.1", false}, {"otherhost", false},      {"", false},          {"local*", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TlsVerify::matchesHost(chain[0].get(), c.host), c.matches) << c.host;
    }
}

TEST_F(TlsVerifyTest, FingerprintIsTheKeyDigestInBase64) {
    const std::optional<std::string> print =
        TlsVerify::fingerprintOfPem(pki->server(Server::kTrusted).leafPem);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->size(), 52u);
    EXPECT_EQ(print->rfind("sha256//", 0), 0u);
    // The same key under another issuer gives the same fingerprint; another key another.
    EXPECT_EQ(TlsVerify::fingerprintOfPem(pki->server(Server::kUntrusted).leafPem), print);
    EXPECT_NE(TlsVerify::fingerprintOfPem(pki->server(Server::kOtherKey).leafPem), print);
    EXPECT_FALSE(TlsVerify::fingerprintOfPem("no certificate"));
}

TEST_F(TlsVerifyTest, AStoreThatCannotBeReadTrustsNothing) {
    TlsTrustSettings settings = pki->settings();
    settings.systemStore = pki->folder() + "/missing.pem";
    settings.builtInCaPem = "no certificate";
    const TlsVerify::TrustStores unreadable(settings);
    EXPECT_EQ(unreadable.system(), nullptr);
    EXPECT_EQ(unreadable.builtIn(), nullptr);
    EXPECT_NE(TlsVerify::checkServer(chainOf(Server::kTrusted), "localhost", unreadable, nullptr),
              0);
}

TEST_F(TlsVerifyTest, ClientsOfTheSameSettingsShareOneReadingOfThem) {
    const TlsTrustSettings settings = pki->settings();
    const std::shared_ptr<const TlsVerify::TrustStores> stores =
        TlsVerify::sharedTrustStores(settings);
    EXPECT_EQ(TlsVerify::sharedTrustStores(settings), stores);
    ASSERT_NE(stores->builtIn(), nullptr);
    EXPECT_EQ(stores->builtIn(), stores->builtIn());
    EXPECT_EQ(TlsVerify::sharedPem(settings.builtInCaPem),
              TlsVerify::sharedPem(settings.builtInCaPem));
    EXPECT_EQ(TlsVerify::checkServer(chainOf(Server::kTrusted), "localhost", *stores, nullptr), 0);

    TlsTrustSettings other = settings;
    other.systemStore = pki->folder() + "/missing.pem";
    EXPECT_NE(TlsVerify::sharedTrustStores(other), stores);
    EXPECT_EQ(TlsVerify::sharedTrustStores(other)->system(), nullptr);
}

TEST(TlsTrustSettings, APemCertificateIsRecognisedByItsMarkers) {
    EXPECT_TRUE(TlsVerify::hasPemCertificate(TlsTrustSettings::defaults().builtInCaPem));
    EXPECT_FALSE(TlsVerify::hasPemCertificate("not a certificate"));
    EXPECT_FALSE(
        TlsVerify::hasPemCertificate("-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n"));
    EXPECT_FALSE(TlsVerify::hasPemCertificate(
        "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"));
}

TEST(TlsTrustSettings, DefaultsAreTheShippedTrustMaterial) {
    const TlsTrustSettings settings = TlsTrustSettings::defaults();
    EXPECT_EQ(TlsVerify::readPem(settings.builtInCaPem).size(), 1u);
    EXPECT_EQ(settings.pinnedFingerprint.size(), 52u);
    EXPECT_EQ(settings.systemStore, "/etc/ssl/certs");
}

}  // namespace

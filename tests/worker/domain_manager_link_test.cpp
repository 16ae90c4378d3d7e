// The worker's Domain Manager link: the INI section "ddm", login and logout against a
// scripted Domain Manager client, change records, domain selection, and the link on the
// Dante library's domain handler against the Domain Manager test server.
#include "worker/domain_manager_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/dns/scripted_dns_server.h"
#include "peers/tls/test_pki.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

// Keeps the INI in nested maps that a test fills and reads directly. Saving writes nothing and
// only counts, so a test can tell whether a login reached the point of storing its settings.
class MemoryIni : public IniStore {
public:
    bool hasSection(const std::wstring& section) const override {
        return sections.count(section) != 0;
    }
    std::wstring getValue(const std::wstring& section, const std::wstring& key) const override {
        const auto s = sections.find(section);
        // A missing section and a missing key both read as an empty string, so only hasSection
        // tells an absent section from one with empty values.
        if (s == sections.end()) return {};
        const auto v = s->second.find(key);
        return v == s->second.end() ? std::wstring() : v->second;
    }
    void setValue(const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) override {
        // A value for a section that does not exist is dropped, not created. A test that expects a
        // write must therefore put the section in place first, as init does.
        const auto s = sections.find(section);
        if (s != sections.end()) s->second[key] = value;
    }
    bool save() override {
        ++saves;
        return true;
    }

    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections;
    int saves = 0;
};

// Fills the whole UUID with one repeated byte, so a test can recognise a selected domain by that
// byte alone: 0x44 throughout means "Studio".
dante_domain domain(std::uint16_t id, const char* name, std::uint8_t fill) {
    dante_domain made{};
    std::memset(made.uuid, fill, sizeof made.uuid);
    made.id16 = id;
    // The record starts zeroed and the copy stops one byte short of the array, so a name that is
    // too long is cut but still ends in a zero.
    std::strncpy(made.name, name, sizeof made.name - 1);
    return made;
}

// A client without a network: each call records its arguments or returns a preset result. Only
// logout can move the state by itself. For everything else the test sets state_ and then calls
// changes, playing the part of the manager whose record arrives later.
class ScriptedClient : public DomainManagerClient {
public:
    dante_domain_handler_state state() const override { return state_; }
    void setChangesCallback(ChangesCallback callback) override { changes = std::move(callback); }
    bool serverAddress(std::string& host, std::uint16_t& port) const override {
        // An empty foundHost stands for a discovery that has found nothing; the caller's host and
        // port are then left untouched.
        if (foundHost.empty()) return false;
        host = foundHost;
        port = foundPort;
        return true;
    }
    aud_error connectToHost(const std::string& host, std::uint16_t port) override {
        hostAsked = host;
        portAsked = port;
        return connectResult;
    }
    aud_error login(const std::string& user, const std::string& password) override {
        // Counted before the result is known, so a refused login counts as well. A success does
        // not set state_ to connected.
        ++logins;
        userAsked = user;
        passwordAsked = password;
        return loginResult;
    }
    aud_error logout() override {
        ++logouts;
        // The state moves only if the logout succeeds and the test named a state to leave.
        // Otherwise the session looks unchanged on return, as with a manager that answers later.
        if (logoutResult == AUD_SUCCESS && logoutLeaves) state_ = *logoutLeaves;
        return logoutResult;
    }
    std::vector<dante_domain> domains() const override { return list; }
    dante_domain currentDomain() const override { return current; }
    aud_error selectDomain(const std::uint8_t* uuid) override {
        // Only the request is recorded; current stays as it was, so a test that reads the current
        // index has to set current itself.
        selected.assign(uuid, uuid + DANTE_DOMAIN_UUID_SIZE);
        return AUD_SUCCESS;
    }

    dante_domain_handler_state state_ = DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
    ChangesCallback changes;
    std::string foundHost;
    std::uint16_t foundPort = 0;
    aud_error connectResult = AUD_SUCCESS;
    aud_error loginResult = AUD_SUCCESS;
    aud_error logoutResult = AUD_SUCCESS;
    // The state the logout call itself leaves (none: a manager's answer brings the change).
    std::optional<dante_domain_handler_state> logoutLeaves;
    std::string hostAsked;
    std::uint16_t portAsked = 0;
    std::string userAsked;
    std::string passwordAsked;
    int logins = 0;
    int logouts = 0;
    // Positions and ids differ on purpose of the checks: "Stage" is at position 1 with id 3,
    // "Studio" at position 2 with id 4. An index mixed up with an id would show.
    std::vector<dante_domain> list = {domain(0xFFFF, "", 0xFF), domain(3, "Stage", 0x33),
                                      domain(4, "Studio", 0x44)};
    dante_domain current = domain(0xFFFF, "", 0xFF);
    std::vector<std::uint8_t> selected;
};

class DomainManagerLinkTest : public ::testing::Test {
protected:
    // Replaces the whole section and attaches the link to the client and the store. A test may
    // call it again to change the mode of the same link, and must call it before using
    // client.changes.
    void init(const std::wstring& connection, const std::wstring& server = L"ddm.example",
              const std::wstring& user = L"operator") {
        ini.sections[L"ddm"] = {
            {L"connection", connection}, {L"servername", server}, {L"username", user}};
        link.initDomainManager(&client, &ini);
    }

    MemoryIni ini;
    ScriptedClient client;
    // Declared last so that it is destroyed first, while the client and the store it was given
    // still exist.
    DomainManagerLink link;
};

TEST_F(DomainManagerLinkTest, ConnectionValueSelectsTheMode) {
    struct Case {
        const wchar_t* value;
        DomainManagerLink::ConnectionMode mode;
    };
    // The comparison ignores case but takes the whole value: "manual" selects Manual, while
    // "manually" falls back to Automatic although it begins the same way.
    for (const Case& c :
         {Case{L"Manual", DomainManagerLink::Manual}, Case{L"manual", DomainManagerLink::Manual},
          Case{L"auto", DomainManagerLink::Automatic},
          Case{L"manually", DomainManagerLink::Automatic}}) {
        DomainManagerLink fresh;
        ini.sections[L"ddm"] = {{L"connection", c.value}};
        fresh.initDomainManager(&client, &ini);
        EXPECT_EQ(fresh.connectionMode(), c.mode) << c.value;
    }
}

TEST_F(DomainManagerLinkTest, ReadsServerAndUserAndWithoutSectionKeepsDefaults) {
    init(L"manual");
    EXPECT_EQ(link.manualServerName(), L"ddm.example");
    EXPECT_EQ(link.userName(), L"operator");
    DomainManagerLink fresh;
    MemoryIni empty;
    fresh.initDomainManager(&client, &empty);
    EXPECT_EQ(fresh.connectionMode(), DomainManagerLink::Automatic);
    EXPECT_EQ(fresh.userName(), L"");
    EXPECT_EQ(fresh.serverPort(), DomainManagerLink::kDefaultServerPort);
}

TEST_F(DomainManagerLinkTest, EmptyCredentialsSendNothing) {
    init(L"auto");
    // Either credential being empty ends the call before the client is asked and before the user
    // name is stored, hence no login and no save below.
    EXPECT_EQ(link.connectDomainManager(L"operator", L""), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(link.connectDomainManager(L"", L"secret"), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(client.logins, 0);
    EXPECT_EQ(ini.saves, 0);
}

TEST_F(DomainManagerLinkTest, ManualLoginGivesTheServerThenLogsIn) {
    init(L"manual");
    ASSERT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_SUCCESS);
    EXPECT_EQ(client.hostAsked, "ddm.example");
    // The section written by init holds no port, so this value comes from the link and not from
    // the INI.
    EXPECT_EQ(client.portAsked, 8443);
    EXPECT_EQ(client.userAsked, "admin");
    EXPECT_EQ(client.passwordAsked, "secret");
    // The name given at login replaces the "operator" that init stored.
    EXPECT_EQ(ini.getValue(L"ddm", L"username"), L"admin");
    EXPECT_EQ(ini.saves, 1);
    // The password stays in memory only.
    for (const auto& [key, value] : ini.sections[L"ddm"])
        EXPECT_EQ(value.find(L"secret"), std::wstring::npos) << key.c_str();
}

TEST_F(DomainManagerLinkTest, RefusedServerEndsTheLogin) {
    init(L"manual");
    client.connectResult = AUD_ERR_CONNREFUSED;
    EXPECT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_ERR_CONNREFUSED);
    EXPECT_EQ(client.logins, 0);
    // Discovery finds the server: no address step, the login's refusal is the answer.
    init(L"auto");
    // The refused manual attempt has already recorded "ddm.example" here. Without clearing it, the
    // check that automatic mode skips the address step would fail.
    client.hostAsked.clear();
    client.loginResult = AUD_ERR_CONNREFUSED;
    EXPECT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_ERR_CONNREFUSED);
    EXPECT_TRUE(client.hostAsked.empty());
    // The manual attempt stopped at the address step and sent no login, so the one counted here
    // belongs to the automatic attempt.
    EXPECT_EQ(client.logins, 1);
}

TEST_F(DomainManagerLinkTest, ErrorRecordStaysUntilTheNextLogin) {
    init(L"auto");
    int notified = 0;
    link.g_ddmNotifyCallback.set([&] { ++notified; });
    client.changes({true, AUD_ERR_ACCES, false});
    // A record without an error must not wipe the earlier one: flag and code stay, yet the
    // listener is notified again, which makes two.
    client.changes({false, AUD_SUCCESS, false});
    EXPECT_TRUE(link.errorFlag);
    EXPECT_EQ(link.errorCode, AUD_ERR_ACCES);
    EXPECT_TRUE(link.ddmChanged);
    EXPECT_EQ(notified, 2);
    link.connectDomainManager(L"admin", L"secret");
    EXPECT_FALSE(link.errorFlag);
    // The callback refers to a counter local to this test, while the link lives until the fixture
    // ends, so it is taken out before the counter goes.
    link.g_ddmNotifyCallback.set({});
}

TEST_F(DomainManagerLinkTest, DisconnectedStateTakesTheDiscoveredServer) {
    init(L"auto");
    // Set by hand because no discovery runs in this test; otherwise its being cleared by the
    // record could not be seen.
    link.discoveryStarted = true;
    client.foundHost = "ddm.found";
    client.foundPort = 9443;
    client.changes({false, AUD_SUCCESS, true});
    EXPECT_EQ(link.serverAddress(), "ddm.found");
    EXPECT_EQ(link.serverPort(), 9443);
    EXPECT_FALSE(link.discoveryStarted);
}

// The logout only starts: it returns at once, and its end is told where the client's state is
// seen to reach DISCONNECTED: at once for a client that leaves the session in the call, or
// with the change record of a manager that answers later. A record while the session is still
// on, or a later loss after the logout ended, tells nothing of a logout.
TEST_F(DomainManagerLinkTest, ALogoutReturnsAtOnceAndItsEndIsToldWhereTheStateChanges) {
    init(L"auto");
    int notified = 0;
    link.g_ddmNotifyCallback.set([&] { ++notified; });
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    ASSERT_EQ(link.disconnectDomainManager(), AUD_SUCCESS);
    EXPECT_EQ(client.logouts, 1);
    EXPECT_FALSE(link.ddmChanged);  // still CONNECTED: nothing to tell yet
    EXPECT_EQ(notified, 0);
    client.changes({false, AUD_SUCCESS, true});  // a record while still connected
    EXPECT_EQ(notified, 1);
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
    client.changes({false, AUD_SUCCESS, true});  // the manager's answer
    // Reading and clearing in one step lets the second logout below prove that it raises the flag
    // anew.
    EXPECT_TRUE(link.ddmChanged.exchange(false));
    EXPECT_EQ(notified, 2);

    client.logoutLeaves = DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    ASSERT_EQ(link.disconnectDomainManager(), AUD_SUCCESS);
    EXPECT_TRUE(link.ddmChanged.exchange(false));  // no record comes for the call's own change
    EXPECT_EQ(notified, 3);
    link.g_ddmNotifyCallback.set({});
}

TEST_F(DomainManagerLinkTest, ARefusedLogoutIsReturnedAndToldNothing) {
    init(L"auto");
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    // The client stays connected and reports the refusal, so the link has no end of a session to
    // announce.
    client.logoutResult = AUD_ERR_NOTCONN;
    EXPECT_EQ(link.disconnectDomainManager(), AUD_ERR_NOTCONN);
    EXPECT_FALSE(link.ddmChanged);
}

TEST_F(DomainManagerLinkTest, SelectsDomainsByPosition) {
    init(L"auto");
    ASSERT_EQ(link.setCurrentDomain(2), AUD_SUCCESS);
    EXPECT_EQ(client.selected, std::vector<std::uint8_t>(DANTE_DOMAIN_UUID_SIZE, 0x44));
    // Emptied so that anything sent for position 9, outside the three entries 0 to 2, would show.
    client.selected.clear();
    EXPECT_EQ(link.setCurrentDomain(9), AUD_SUCCESS);  // beyond the list: reported only
    EXPECT_TRUE(client.selected.empty());
    // "Stage" is current from here on, yet the index reads 0 until the state is connected; then
    // its place in the list, 1, is returned.
    client.current = domain(3, "Stage", 0x33);
    EXPECT_EQ(link.getCurrentDomainIndex(), 0U);  // not connected
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    EXPECT_EQ(link.getCurrentDomainIndex(), 1U);
}

TEST(DomainManagerLinkHandlerTest, WithoutAServerNothingIsSent) {
    ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
    dapi_handle* root = nullptr;
    ASSERT_EQ(dapi_new(&root), AUD_SUCCESS);
    {
        // The handler is obtained from the root handle, so the client and link live in an inner
        // scope that closes before the root is deleted.
        HandlerDomainClient client(dapi_get_domain_handler(root));
        DomainManagerLink link;
        link.initDomainManager(&client, nullptr);
        // Automatic mode before any server was found: the handler has nothing to log in to.
        EXPECT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ(link.getCurrentDomainIndex(), 0U);
        EXPECT_EQ(link.disconnectDomainManager(), AUD_SUCCESS);
        EXPECT_TRUE(link.ddmChanged);
        link.initDomainManager(nullptr, nullptr);
    }
    dapi_delete(root);
}

// The managed-domain path against the Domain Manager test server: the server found by DNS,
// the login, the domain list, a domain selected, the logout.
TEST(DomainManagerLinkHandlerTest, LogsInToTheServerItFoundAndSelectsADomain) {
    ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    const TestPki::Files& files = pki.server(TestPki::Server::kTrusted);
    DdmStandIn server(files.certificate, files.key);
    ASSERT_TRUE(server.ok());
    // Made after the test server, because its answer has to carry the port that server listens on.
    ScriptedDnsServer dns("localhost.", server.httpsPort());
    ASSERT_TRUE(dns.ok());

    dapi_handle* root = nullptr;
    ASSERT_EQ(dapi_new(&root), AUD_SUCCESS);
    {
        LoopDriver loop(dapi_get_runtime(root));
        dante_domain_handler* handler = dapi_get_domain_handler(root);
        // Trust and discovery settings are both given to the handler before discovery starts: the
        // first lets it accept the test certificate, the second sends its queries to the scripted
        // DNS server on loopback.
        ASSERT_EQ(dante_domain_handler_set_trust_settings(handler, pki.settings()), AUD_SUCCESS);
        ddm_discovery_settings discovery;
        aud_sockaddr_from_text(&discovery.server, AUD_AF_INET, "127.0.0.1", dns.port());
        dante_domain_handler_set_discovery_settings(handler, discovery);

        HandlerDomainClient client(handler);
        DomainManagerLink link;
        link.initDomainManager(&client, nullptr);
        ASSERT_EQ(link.startDiscovery(1), AUD_SUCCESS);
        EXPECT_TRUE(link.discoveryStarted);
        EXPECT_EQ(client.state(), DANTE_DOMAIN_HANDLER_STATE_DISCOVERING);
        // The handler advances only as the loop is stepped, so waiting without stepping would
        // never find the server.
        ASSERT_TRUE(loop.stepUntil([&] { return link.serverAddress() == "localhost"; }));
        EXPECT_FALSE(link.discoveryStarted);
        EXPECT_EQ(link.serverPort(), server.httpsPort());
        // Cleared here so that the same check after the login proves a new change and not this
        // one.
        EXPECT_TRUE(link.ddmChanged.exchange(false));

        // Success means only that the login has started; the session exists once the stepped loop
        // brings the state to connected.
        ASSERT_EQ(link.connectDomainManager(L"admin", L"secret"), AUD_SUCCESS);
        ASSERT_TRUE(
            loop.stepUntil([&] { return client.state() == DANTE_DOMAIN_HANDLER_STATE_CONNECTED; }));
        EXPECT_TRUE(link.ddmChanged.exchange(false));
        EXPECT_FALSE(link.errorFlag);
        EXPECT_EQ(link.getCurrentDomainIndex(), 0U);  // the ad-hoc pseudo-domain
        ASSERT_EQ(link.setCurrentDomain(1), AUD_SUCCESS);
        // Read without stepping the loop in between, so the selection must already show when the
        // call returns.
        EXPECT_EQ(link.getCurrentDomainIndex(), 1U);
        EXPECT_STREQ(client.currentDomain().name, "Studio");

        EXPECT_EQ(link.disconnectDomainManager(), AUD_SUCCESS);
        EXPECT_EQ(client.state(), DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED);
        EXPECT_TRUE(link.ddmChanged.exchange(false));
        // Detaches the client while the handler is still alive, before the scope ends and the root
        // is deleted.
        link.initDomainManager(nullptr, nullptr);
    }
    dapi_delete(root);
}

}  // namespace

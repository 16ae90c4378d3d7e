// Finding the Domain Manager: by unicast DNS against dnsmasq on a loopback port, the faults
// of a scripted DNS server, and by multicast DNS against the loopback responder.

#include "dante/domain/ddm_discovery.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dante/domain/dante_domain_handler.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_timer.h"
#include "peers/dns/dnsmasq_server.h"
#include "peers/dns/scripted_dns_server.h"
#include "peers/mdns/mdns_loopback.h"
#include "tests/dante/domain/domain_manager_fixture.h"

namespace {

constexpr const char* kDomain = "example.test";
// Bound on a wait for what comes: reached only when it never comes.
constexpr int kGenerous = 20000;

ddm_discovery_settings settingsFor(uint16_t port, const char* domain, uint32_t lookupMs = 5000) {
    ddm_discovery_settings settings;
    aud_sockaddr_from_text(&settings.server, AUD_AF_INET, "127.0.0.1", port);
    std::snprintf(settings.domain, sizeof settings.domain, "%s", domain);
    settings.lookup_ms = lookupMs;
    settings.wait_ms = 2 * lookupMs;
    settings.resend_ms = 100;
    return settings;
}

class DdmDiscovery : public DomainManagerFixture {
protected:
    void TearDown() override {
        ddm_client_url_discovery_delete(discovery);
        DomainManagerFixture::TearDown();
        mdnsQuerierReset();
    }

    void start(const ddm_discovery_settings& settings) {
        ASSERT_EQ(ddm_client_url_discovery_new(
                      env, &discovery,
                      [](void* context, const char* host, uint16_t port) {
                          auto* self = static_cast<DdmDiscovery*>(context);
                          self->found.push_back(std::string(host) + ":" + std::to_string(port));
                      },
                      this),
                  AUD_SUCCESS);
        ddm_client_url_discovery_set_interface(discovery, 1);
        ddm_client_url_discovery_set_settings(discovery, settings);
        ASSERT_EQ(ddm_client_url_discovery_start(discovery), AUD_SUCCESS);
    }

    // Steps until done() holds or the time is up; the short times are for "nothing more
    // happens" checks and for what must come before a timer of the search ends.
    bool runWithin(const std::function<bool()>& done, int milliseconds = kGenerous) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            step();
        }
        return true;
    }
    bool logged(const char* text) const { return logText().find(text) != std::string::npos; }

    ddm_client_url_discovery* discovery = nullptr;
    std::vector<std::string> found;
};

// The handler discovers the server through dnsmasq's SRV record and keeps it for the login.
TEST_F(DdmDiscovery, TheHandlerFindsTheServerThroughDnsmasq) {
    DnsmasqServer dnsmasq({std::string("--srv-host=default._dante-ddm-c._tcp.") + kDomain +
                           ",ddm." + kDomain + ",8443"});
    if (!dnsmasq.installed()) GTEST_SKIP() << dnsmasq.why();
    ASSERT_NE(dnsmasq.port(), 0) << dnsmasq.why();
    dante_domain_handler* handler = nullptr;
    ASSERT_EQ(dante_domain_handler_new(env, nullptr, nullptr, nullptr, &handler), AUD_SUCCESS);
    std::vector<uint32_t> reports;
    dante_domain_handler_set_changes_callback(
        handler,
        [](const dante_domain_handler_changes* changes, void* context) {
            static_cast<std::vector<uint32_t>*>(context)->push_back(
                dante_domain_handler_changes_get_flags(changes));
        },
        &reports);
    dante_domain_handler_set_discovery_settings(handler, settingsFor(dnsmasq.port(), kDomain));
    ASSERT_EQ(dante_domain_handler_start_discovery(handler, 1), AUD_SUCCESS);
    EXPECT_EQ(dante_domain_handler_get_state(handler), DANTE_DOMAIN_HANDLER_STATE_DISCOVERING);
    EXPECT_EQ(dante_domain_handler_start_discovery(handler, 1), AUD_ERR_INVALIDSTATE);
    ASSERT_TRUE(runWithin(
        [&] {
            return dante_domain_handler_get_state(handler) ==
                   DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
        },
        3000));
    EXPECT_EQ(reports, std::vector<uint32_t>{DANTE_DOMAIN_HANDLER_CHANGE_STATE});
    const char* host = nullptr;
    uint16_t port = 0;
    ASSERT_EQ(dante_domain_handler_get_server_address(handler, &host, &port), AUD_SUCCESS);
    EXPECT_STREQ(host, "ddm.example.test");  // without the final dot
    EXPECT_EQ(port, 8443);
    EXPECT_TRUE(logged("Searching for DNS SRV default._dante-ddm-c._tcp.example.test"));
    dante_domain_handler_delete(handler);
}

// Without a search domain the question ends with the dot; a stopped search reports nothing.
TEST_F(DdmDiscovery, WithoutADomainTheNameEndsWithTheDotAndStopEndsTheSearch) {
    ScriptedDnsServer server("ddm.example.test.", 8443);
    ASSERT_TRUE(server.ok());
    server.setFault(ScriptedDnsServer::Fault::kSilent);
    start(settingsFor(server.port(), ""));
    ASSERT_TRUE(runWithin([&] { return server.queries() > 0; }));
    EXPECT_EQ(server.lastQuestion(), "default._dante-ddm-c._tcp.");
    ASSERT_EQ(ddm_client_url_discovery_stop(discovery), AUD_SUCCESS);
    const int sent = server.queries();
    server.setFault(ScriptedDnsServer::Fault::kNone);
    runWithin([] { return false; }, 400);
    EXPECT_EQ(server.queries(), sent);
    EXPECT_TRUE(found.empty());
}

// Answers that are not the answer to the question asked, from the server asked, are never
// taken: the query is sent again and nothing is reported.
TEST_F(DdmDiscovery, OnlyTheAnswerToTheQuestionAskedIsTaken) {
    using Fault = ScriptedDnsServer::Fault;
    ScriptedDnsServer server("wrong.example.test.", 1);
    ASSERT_TRUE(server.ok());
    for (const Fault fault :
         {Fault::kStaleId, Fault::kTruncated, Fault::kOtherQuestion, Fault::kOtherSender}) {
        SCOPED_TRACE(static_cast<int>(fault));
        server.setFault(fault);
        ddm_client_url_discovery_delete(discovery);
        discovery = nullptr;
        const int before = server.queries();
        start(settingsFor(server.port(), kDomain));
        // Sent again (every 100 ms) after each answer that is not taken.
        EXPECT_TRUE(runWithin([&] { return server.queries() - before >= 3; }));
        EXPECT_TRUE(found.empty());
    }
    // The same server with a good answer is heard.
    server.setFault(Fault::kNone);
    ASSERT_TRUE(runWithin([&] { return !found.empty(); }));
    EXPECT_EQ(found[0], "wrong.example.test:1");
}

// Silence: the 5-s expiry (here shortened), the wait with the multicast search, and a new
// unicast attempt.
TEST_F(DdmDiscovery, SilenceLeadsToMulticastThenUnicastAgain) {
    ScriptedDnsServer server("ddm.example.test.", 8443);
    ASSERT_TRUE(server.ok());
    server.setFault(ScriptedDnsServer::Fault::kSilent);
    start(settingsFor(server.port(), kDomain, 300));
    ASSERT_TRUE(runWithin([&] { return logged("Searching for mDNS record"); }));
    EXPECT_TRUE(logged("DDM discovery DNS lookup timer expired"));
    EXPECT_TRUE(logged("DDM discovery DNS lookup wait for"));
    const int before = server.queries();
    ASSERT_TRUE(runWithin(
        [&] { return logged("DDM lookup query in progress") || server.queries() > before; }));
    server.setFault(ScriptedDnsServer::Fault::kNone);
    ASSERT_TRUE(runWithin([&] { return !found.empty(); }));
    EXPECT_EQ(found[0], "ddm.example.test:8443");
}

// The search's timers on the test's own clock: with the server silent, the unicast query goes
// out at 0 s and again every 3 s, also while the multicast wait runs (from 5 s to 15 s), and
// the new unicast attempt at 15 s takes over.
aud_timeval g_fakeNow{1000, 0};
aud_timeval fakeNow() {
    return g_fakeNow;
}

TEST_F(DdmDiscovery, TheUnicastQueryIsSentEveryThreeSecondsWhileItWaits) {
    auto responder = makeLoopbackResponder();  // the multicast search stays on loopback
    ASSERT_TRUE(responder->ok());
    responder->setSilent(true);
    ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder)), kDNSServiceErr_NoError);
    ScriptedDnsServer server("ddm.example.test.", 8443);
    ASSERT_TRUE(server.ok());
    server.setFault(ScriptedDnsServer::Fault::kSilent);
    ddm_discovery_settings settings;
    aud_sockaddr_from_text(&settings.server, AUD_AF_INET, "127.0.0.1", server.port());
    std::snprintf(settings.domain, sizeof settings.domain, "%s", kDomain);
    settings.clock = fakeNow;
    const aud_timeval origin = g_fakeNow;
    start(settings);
    const std::vector<double> expected = {0, 3, 6, 9, 12, 15};
    std::vector<double> sentAt;
    aud_timer_list* timers = aud_event_loop_get_timers(aud_env_get_event_loop(env));
    for (int tenths = 0; tenths <= 170; tenths += 5) {
        const double seconds = tenths / 10.0;
        g_fakeNow = aud_timeval_add(origin, aud_timeval{tenths / 10, tenths % 10 * 100000});
        ASSERT_EQ(aud_timer_process(timers, &g_fakeNow), AUD_SUCCESS);
        // The queries due by now have been sent; wait until the server has them all.
        const auto due = std::count_if(expected.begin(), expected.end(),
                                       [&](double at) { return at <= seconds; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.queries() < due && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        while (static_cast<int>(sentAt.size()) < server.queries())
            sentAt.push_back(seconds);
        if (server.queries() < due) break;
    }
    EXPECT_EQ(sentAt, expected);
    EXPECT_EQ(server.lastQuestion(), "default._dante-ddm-c._tcp.example.test.");
    EXPECT_TRUE(logged("Searching for mDNS record"));
}

// A name error starts the multicast search at once, which finds the server's advert.
TEST_F(DdmDiscovery, ANameErrorStartsTheMulticastSearchAtOnce) {
    auto responder = makeLoopbackResponder();
    ASSERT_TRUE(responder->ok());
    ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder)), kDNSServiceErr_NoError);
    MdnsResponder::Service service;
    service.instance = "default";
    service.type = "_dante-ddm-c._tcp";
    service.host = "ddm";
    service.port = 8000;
    service.address = htonl(0x7F000001);
    service.interfaces = 0b01;
    responder->add(service, false);

    ScriptedDnsServer server("ddm.example.test.", 8443);
    ASSERT_TRUE(server.ok());
    server.setFault(ScriptedDnsServer::Fault::kNameError);
    start(settingsFor(server.port(), kDomain, 5000));
    // At once: well before the lookup's 5-s expiry, which has not come.
    ASSERT_TRUE(runWithin([&] { return logged("Searching for mDNS record"); }, 4000));
    EXPECT_FALSE(logged("DDM discovery DNS lookup timer expired"));
    connectResponder(*responder);
    ASSERT_TRUE(runWithin([&] { return !found.empty(); }));
    EXPECT_EQ(found[0], "ddm.local:8000");
    runWithin([] { return false; }, 200);
    EXPECT_EQ(found.size(), 1u);  // reported once
}

}  // namespace

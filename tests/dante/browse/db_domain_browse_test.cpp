// The browse object inside a managed domain: the root handle's Domain Manager client logged in
// to the stand-in Domain Manager, whose device and SDP lookups fill the browse tree.

#include "dante/browse/db_domain_browse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "dante/browse/db_browse.h"
#include "dante/domain/dante_domain_handler.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/mdns/mdns_loopback.h"
#include "peers/tls/test_pki.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

// Describes a device with both services. Each TXT list stands for one of them, so a test clears
// conmonTxt to withdraw ConMon and keep media.
DdmDevice device(const std::string& name) {
    DdmDevice made;
    made.name = name;
    made.defaultName = name + "-default";
    // The address as a number with the first octet on top: 0x0A000007 is 10.0.0.7.
    made.address = 0x0A000007;
    made.port = 4440;
    made.mediaTxt = {"txtvers=2", "rate=48000"};
    made.conmonTxt = {"txtvers=2", "id=0001020304050607", "process=1"};
    return made;
}

// Each test starts logged in with the domain selected and the browse created but not started, so
// it can still prepare the server's data before calling db_browse_start. Everything advances only
// when the test steps the loop.
class DomainBrowse : public ::testing::Test {
protected:
    // One set of test certificates serves the whole suite; the server and the client's trust
    // settings must both come from it for the connection to be accepted.
    static void SetUpTestSuite() { pki_ = new TestPki; }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(pki_->ok());
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        // Should the browse fall back to ad-hoc browsing, its queries stay on loopback.
        responder = makeLoopbackResponder();
        ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder)),
                  kDNSServiceErr_NoError);
        const TestPki::Files& files = pki_->server(TestPki::Server::kTrusted);
        server = std::make_unique<DdmStandIn>(files.certificate, files.key);
        ASSERT_TRUE(server->ok());
        // Studio allows domain device and domain SDP browsing.
        server->setJsonDomainList(DdmStandIn::studioDomainList(0x4 | 0x8));
        // Stored before any lookup exists, so the returned update is not sent. The first lookup
        // delivers both devices, which is why the tests wait for a count of 2.
        server->lookups().setDevice(device("stagebox-1"));
        server->lookups().setDevice(device("beltpack-2"));

        ASSERT_EQ(dapi_new(&handle), AUD_SUCCESS);
        // The driver steps the handle's own runtime, so it is made after the handle and released
        // before it.
        loop = std::make_unique<LoopDriver>(dapi_get_runtime(handle));
        handler = dapi_get_domain_handler(handle);
        // The trust settings have to be in place before connecting, since the server's certificate
        // is checked during the handshake.
        ASSERT_EQ(dante_domain_handler_set_trust_settings(handler, pki_->settings()), AUD_SUCCESS);
        ASSERT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", server->httpsPort()),
                  AUD_SUCCESS);
        // Success here only means that the login has begun. The connected state arrives while the
        // loop is stepped, and the domain is selected after that.
        ASSERT_EQ(dante_domain_handler_login(handler, "admin", "secret"), AUD_SUCCESS);
        ASSERT_TRUE(loop->stepUntil([&] {
            return dante_domain_handler_get_state(handler) == DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
        }));
        uint8_t studio[16];
        std::memset(studio, 0x11, sizeof studio);
        ASSERT_EQ(dante_domain_handler_select_domain(handler, studio), AUD_SUCCESS);

        ASSERT_EQ(db_browse_new(dapi_get_env(handle),
                                DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE |
                                    DB_BROWSE_TYPE_DOMAIN_SDP,
                                &browse),
                  AUD_SUCCESS);
        // Set before the callback is installed, because the callback casts the context to the
        // fixture and uses it without a check.
        db_browse_set_context(browse, this);
        db_browse_set_node_changed_callback(
            browse, [](db_browse* owner, const db_browse_node_change* change, uint32_t code) {
                auto* self = static_cast<DomainBrowse*>(db_browse_get_context(owner));
                // Counts devices only, so SDP entries that go away do not disturb the totals the
                // tests expect.
                if (change->node_kind == DB_NODE_DEVICE && code == DB_NODE_REMOVED) {
                    ++self->removals;
                }
            });
        // Owned by the browse, so it is never deleted here and is invalid once the browse is gone.
        tree = db_browse_get_tree(browse);
    }

    // Takes things down against the order of creation: the browse uses the handle's environment
    // and the loop its runtime, so both go before the handle. The responder is a member and
    // outlives the querier reset.
    void TearDown() override {
        db_browse_delete(browse);
        loop.reset();
        dapi_delete(handle);
        server.reset();
        mdnsQuerierReset();
    }

    // Steps until done() holds; false only when it still does not after 20 s.
    bool runUntil(const std::function<bool()>& done) {
        // A steady clock keeps the limit independent of changes to the system time. The condition
        // is tested before each step, so one that already holds returns without stepping.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            loop->step();
        }
        return true;
    }
    // Returns 0 for an unknown device, so a test can wait for a device to appear or go with a
    // single comparison.
    uint32_t kinds(const char* name) const {
        const db_browse_device* found = db_browse_tree_find_device(tree, name);
        return found != nullptr ? found->kinds : 0;
    }

    static inline TestPki* pki_ = nullptr;
    std::unique_ptr<MdnsResponder> responder;
    std::unique_ptr<DdmStandIn> server;
    dapi_handle* handle = nullptr;
    std::unique_ptr<LoopDriver> loop;
    dante_domain_handler* handler = nullptr;
    db_browse* browse = nullptr;
    db_browse_tree* tree = nullptr;
    int removals = 0;
};

constexpr uint32_t kMediaAndConmon = DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE;

// Checks the initial lookup first, then sends a change, an addition and a removal over the running
// lookup.
TEST_F(DomainBrowse, DevicesOfTheDomainAppearChangeAndGo) {
    ASSERT_EQ(db_browse_start(browse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 2; }));
    EXPECT_EQ(kinds("stagebox-1"), kMediaAndConmon);
    const db_browse_device* found = db_browse_tree_find_device(tree, "stagebox-1");
    EXPECT_STREQ(db_browse_device_get_default_name(found), "stagebox-1-default");
    EXPECT_EQ(db_browse_get_ddm_state(browse), DAPI_DDM_STATE_CONNECTED);

    // A device without ConMon service any more keeps only its media kind.
    DdmDevice changed = device("beltpack-2");
    changed.conmonTxt.clear();
    changed.mediaTxt = {"txtvers=2"};
    // Each call updates the server's stored data and returns the message that tells the client, so
    // both sides stay in step.
    server->send(server->lookups().setDevice(changed));
    server->send(server->lookups().setDevice(device("station-3")));
    server->send(server->lookups().removeDevice("stagebox-1"));
    // Waits for both effects, as the updates may take several loop steps. A kind of 0 could also
    // mean a device left without services, so the next check makes sure that the node itself is
    // gone.
    ASSERT_TRUE(runUntil([&] { return kinds("station-3") != 0 && kinds("stagebox-1") == 0; }));
    EXPECT_EQ(db_browse_tree_find_device(tree, "stagebox-1"), nullptr);
    // Every update was accepted.
    ASSERT_TRUE(runUntil([&] { return server->lookups().answerStatuses().size() >= 5; }));
    // The tree can change before the answers are back at the server, hence the separate wait
    // above. A status of 0 means accepted.
    for (const uint16_t status : server->lookups().answerStatuses())
        EXPECT_EQ(status, 0);
}

TEST_F(DomainBrowse, SessionsOfTheDomainBecomeSdpEntries) {
    server->lookups().setSession(
        {"Stage",
         "v=0\r\no=- 1 1 IN IP4 10.0.0.7\r\ns=Stage\r\nt=0 0\r\nm=audio 5004 RTP/AVP 97\r\n"});
    ASSERT_EQ(db_browse_start(browse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !tree->sdps.empty(); }));
    EXPECT_EQ(tree->sdps[0]->name, "Stage");
    // The source sets these entries apart from SAP ones, and removal looks at it as well as the
    // name.
    EXPECT_EQ(tree->sdps[0]->source, DB_BROWSE_TYPE_DOMAIN_SDP);
    // An empty description withdraws the session, so the entry leaves the tree.
    server->send(server->lookups().setSession({"Stage", ""}));
    ASSERT_TRUE(runUntil([&] { return tree->sdps.empty(); }));
}

// A lookup the Domain Manager ends is started again: the devices come back.
TEST_F(DomainBrowse, ALookupThatEndedStartsAgain) {
    ASSERT_EQ(db_browse_start(browse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 2; }));
    // Taken once the first lookups have delivered, so a higher number at the end can only come
    // from a restart.
    const int starts = server->lookups().startsServed();
    server->send(server->lookups().endLookups());
    // The empty tree has to be seen first. Otherwise the wait for two devices below would be met
    // at once by the old ones.
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 0; }));
    // One report for each of the two devices; the ones that come back are additions and do not
    // count.
    EXPECT_EQ(removals, 2);
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 2; }));
    EXPECT_GT(server->lookups().startsServed(), starts);
}

// Losing the Domain Manager removes every device the domain gave, with reports.
TEST_F(DomainBrowse, LosingTheDomainManagerRemovesTheDomainDevices) {
    ASSERT_EQ(db_browse_start(browse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 2; }));
    server->dropConnection();
    ASSERT_TRUE(runUntil([&] { return db_browse_tree_get_device_count(tree) == 0; }));
    // The loop is not stepped after the count reached 0, so the reports and the state below belong
    // to that same moment, before any later reconnect could alter them.
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(db_browse_get_ddm_state(browse), DAPI_DDM_STATE_DISCONNECTED);
}

}  // namespace

// The domain handler against the stand-in Domain Manager: login, the channel's opening in
// both protocol versions, the domain list, keep-alives, DDP packets, refusals and losses.

#include <chrono>
#include <cstring>
#include <vector>

#include "dante/domain/dante_domain_handler.h"
#include "dante/domain/ddm_frame.h"
#include "peers/ddm/packed_domain_list.h"
#include "tests/dante/domain/domain_manager_fixture.h"

namespace {

using Server = TestPki::Server;

// Taken out of the changes object inside the callback, so that tests need not touch that object
// after the callback has returned.
struct Report {
    uint32_t flags;
    aud_error error;
};

class DomainHandlerSession : public DomainManagerFixture {
protected:
    void SetUp() override {
        DomainManagerFixture::SetUp();
        server = serve(Server::kTrusted);
        make(nullptr);
    }
    // The handler goes first, while the server and the base fixture's environment it uses still
    // exist.
    void TearDown() override {
        dante_domain_handler_delete(handler);
        server.reset();
        DomainManagerFixture::TearDown();
    }

    // Replaces the handler, so that a test can ask for its own keep-alive interval after SetUp()
    // made one with null. The gathered reports and counters are not cleared.
    void make(const uint32_t* keepalive) {
        dante_domain_handler_delete(handler);
        const dante_domain_handler_hooks hooks{
            [](dapi_handle* owner, const uint8_t* packet, size_t length) {
                // Copies the bytes, so the test can look at the packet after the hook has
                // returned.
                self(owner)->ddp.emplace_back(packet, packet + length);
                return AUD_SUCCESS;
            },
            [](dapi_handle* owner) { ++self(owner)->domainChanges; },
            [](dapi_handle* owner) -> uint32_t {
                ++self(owner)->connectionChanges;
                return 0;
            },
        };
        // The fixture's own address travels as the owner handle. The handler hands it back to the
        // hooks, where self() turns it into the fixture again, so it must never be used as a real
        // dapi_handle.
        ASSERT_EQ(dante_domain_handler_new(env, reinterpret_cast<dapi_handle*>(this), &hooks,
                                           keepalive, &handler),
                  AUD_SUCCESS);
        // Set before any connection is made, as the login runs over HTTPS against the test's own
        // certificates.
        ASSERT_EQ(dante_domain_handler_set_trust_settings(handler, pki_->settings()), AUD_SUCCESS);
        dante_domain_handler_set_changes_callback(
            handler,
            [](const dante_domain_handler_changes* changes, void* context) {
                static_cast<DomainHandlerSession*>(context)->reports.push_back(
                    {dante_domain_handler_changes_get_flags(changes),
                     dante_domain_handler_changes_get_error(changes)});
            },
            this);
    }
    static DomainHandlerSession* self(dapi_handle* owner) {
        return reinterpret_cast<DomainHandlerSession*>(owner);
    }

    // Runs the loop until done() holds or the time is up.
    bool runWithin(const std::function<bool()>& done, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done() && std::chrono::steady_clock::now() < end)
            step();
        return done();
    }
    // The condition never holds, so the loop runs for the whole time.
    void runFor(int milliseconds) {
        runWithin([] { return false; }, milliseconds);
    }

    dante_domain_handler_state state() const { return dante_domain_handler_get_state(handler); }

    // Logs in to the stand-in and waits for the session's end state.
    dante_domain_handler_state login(const char* password = "secret") {
        EXPECT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", server->httpsPort()),
                  AUD_SUCCESS);
        EXPECT_EQ(dante_domain_handler_login(handler, "admin", password), AUD_SUCCESS);
        EXPECT_EQ(state(), DANTE_DOMAIN_HANDLER_STATE_CONNECTING);
        runUntil([&] { return state() != DANTE_DOMAIN_HANDLER_STATE_CONNECTING; });
        return state();
    }

    size_t framesOfType(uint32_t type) {
        size_t count = 0;
        // Asking for 0 frames with 0 wait gives what has arrived so far without blocking.
        for (const auto& frame : server->waitForFrames(0, 0))
            count += frame.type == type;
        return count;
    }

    std::unique_ptr<DdmStandIn> server;
    dante_domain_handler* handler = nullptr;
    std::vector<Report> reports;
    std::vector<std::vector<uint8_t>> ddp;
    int domainChanges = 0;
    // Counts gains and losses of the connection alike: 1 after a login, 2 after the loss or logout
    // that follows.
    int connectionChanges = 0;
};

TEST_F(DomainHandlerSession, LogsInAndTakesTheDomainListInOneReport) {
    ASSERT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    // The call's own change to CONNECTING is not reported; CONNECTED is, with the list.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].flags,
              DANTE_DOMAIN_HANDLER_CHANGE_STATE | DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST);
    EXPECT_EQ(connectionChanges, 1);

    // The two domains of the server plus the ad-hoc entry, which keeps index 0.
    ASSERT_EQ(dante_domain_handler_get_domain_count(handler), 3u);
    EXPECT_EQ(dante_domain_handler_get_domain_by_index(handler, 0).id16, 0xFFFF);
    EXPECT_STREQ(dante_domain_handler_get_domain_by_index(handler, 1).name, "Studio");
    EXPECT_STREQ(dante_domain_handler_get_domain_by_index(handler, 2).name, "Foyer");
    // Still ad-hoc, now with the ad-hoc entry's rules.
    EXPECT_EQ(dante_domain_handler_get_current_domain(handler).id16, 0xFFFF);
    EXPECT_EQ(dante_domain_handler_get_policy_flags(handler), 5u);

    // The channel: the hello, then the handshake carrying the login's token.
    const auto frames = server->waitForFrames(2);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, DDM_FRAME_JSON);
    const std::string handshake(frames[1].payload.begin(), frames[1].payload.end());
    EXPECT_NE(handshake.find("\"handshake\""), std::string::npos);
    EXPECT_NE(handshake.find(server->token()), std::string::npos);

    aud_sockaddr remote{};
    // Selector 1 gives the far end of the channel. Its port differs in purpose from the one
    // get_server_address() returns below, which is the HTTPS port used for the login.
    ASSERT_EQ(dante_domain_handler_get_ddm_endpoint(handler, 1, &remote), AUD_SUCCESS);
    EXPECT_EQ(aud_sockaddr_get_port(&remote), server->channelPort());
    const char* host = nullptr;
    uint16_t port = 0;
    ASSERT_EQ(dante_domain_handler_get_server_address(handler, &host, &port), AUD_SUCCESS);
    EXPECT_STREQ(host, "localhost");
    EXPECT_EQ(port, server->httpsPort());
}

TEST_F(DomainHandlerSession, VersionOneOpeningTakesAPackedList) {
    // Offering "v1" alone makes the handler choose the older opening: a frame of four zero bytes,
    // then the bare token in a frame of its own instead of a JSON handshake.
    server->setReply("/dapi", {200, R"(["v1"])", 0});
    server->setListForm(DdmStandIn::ListForm::kPacked);
    ASSERT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    const auto frames = server->waitForFrames(2);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, DDM_FRAME_OPENING);
    EXPECT_EQ(frames[0].payload, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(frames[1].type, DDM_FRAME_TOKEN);
    EXPECT_EQ(std::string(frames[1].payload.begin(), frames[1].payload.end()), server->token());
    // The packed form gives the same count as the default form: two domains and the ad-hoc entry.
    EXPECT_EQ(dante_domain_handler_get_domain_count(handler), 3u);
}

TEST_F(DomainHandlerSession, AListInPartsIsReportedOnceWhenComplete) {
    server->setListForm(DdmStandIn::ListForm::kNone);
    ASSERT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", server->httpsPort()),
              AUD_SUCCESS);
    ASSERT_EQ(dante_domain_handler_login(handler, "admin", "secret"), AUD_SUCCESS);
    // The two frames are the handler's hello and handshake. The steps after it give the handler
    // time to take in the reply before a list arrives.
    ASSERT_TRUE(runUntil([&] { return server->waitForFrames(2, 0).size() >= 2; }));
    loop->steps(20);

    PackedDomainItem first;
    std::memset(first.uuid, 0x11, sizeof first.uuid);
    first.id16 = 3;
    first.name = "Studio";
    // Copied from the first item, so the fields not set below are equal in both.
    PackedDomainItem second = first;
    std::memset(second.uuid, 0x22, sizeof second.uuid);
    second.id16 = 12;
    second.name = "Foyer";
    // This part speaks for ids 1 to 10 and holds id 3. The next covers 11 to 0xFFFE and holds id
    // 12, and the list counts as complete once both ranges have come.
    ASSERT_TRUE(server->sendFrame(DDM_FRAME_DOMAIN_LIST,
                                  writePackedDomainList({first}, PackedDomainRange{1, 10})));
    // Enough steps for a wrong early report to show up before the checks.
    loop->steps(40);
    EXPECT_EQ(state(), DANTE_DOMAIN_HANDLER_STATE_CONNECTING);
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(server->sendFrame(DDM_FRAME_DOMAIN_LIST,
                                  writePackedDomainList({second}, PackedDomainRange{11, 0xFFFE})));
    ASSERT_TRUE(runUntil([&] { return state() == DANTE_DOMAIN_HANDLER_STATE_CONNECTED; }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].flags,
              DANTE_DOMAIN_HANDLER_CHANGE_STATE | DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST);
    // The ad-hoc entry (id 0xFFFF) lies outside both ranges and stays first.
    ASSERT_EQ(dante_domain_handler_get_domain_count(handler), 3u);
    EXPECT_STREQ(dante_domain_handler_get_domain_by_index(handler, 1).name, "Studio");
    EXPECT_STREQ(dante_domain_handler_get_domain_by_index(handler, 2).name, "Foyer");
}

TEST_F(DomainHandlerSession, RefusalsEndDisconnectedWithOneErrorReport) {
    struct Case {
        const char* name;
        const char* password;
        bool badToken;
        aud_error error;
    };
    // The order matters: the second case changes the server's login reply, and that reply stays
    // until it is set back below.
    const Case cases[] = {
        {"wrong password", "wrong", false, AUD_ERR_POLICY},
        {"handshake refused", "secret", true, AUD_ERR_ACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.badToken) {
            server->setReply("/dapi/v2/login", {200,
                                                R"({"authToken":"other","servicePort":)" +
                                                    std::to_string(server->channelPort()) +
                                                    R"(,"serviceProtocolVersions":[2]})",
                                                0});
        }
        // The fixture's list runs through both cases, and each expects exactly one report.
        reports.clear();
        EXPECT_EQ(login(c.password), DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].flags,
                  DANTE_DOMAIN_HANDLER_CHANGE_ERROR | DANTE_DOMAIN_HANDLER_CHANGE_STATE);
        EXPECT_EQ(reports[0].error, c.error);
        // A session that never reached CONNECTED must not be announced as a connection gained or
        // lost.
        EXPECT_EQ(connectionChanges, 0);
    }
    // The refused session's channel was closed: a good login opens a new one.
    server->setReply(
        "/dapi/v2/login",
        {200,
         R"({"authToken":")" + server->token() + R"(","servicePort":)" +
             std::to_string(server->channelPort()) + R"(,"serviceProtocolVersions":[2]})",
         0});
    EXPECT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    // The handshake case opened the first channel. The wrong password failed before the handler
    // was given a channel port.
    EXPECT_TRUE(server->waitForConnection(2));
}

TEST_F(DomainHandlerSession, ChannelLossIsReportedAndALoginReconnects) {
    ASSERT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    // Choosing a domain other than ad-hoc makes the later fall back to ad-hoc visible as a change.
    ASSERT_EQ(dante_domain_handler_select_domain(
                  handler, dante_domain_handler_get_domain_by_index(handler, 1).uuid),
              AUD_SUCCESS);
    // The selection holds as soon as the call returns, without a loop step.
    EXPECT_STREQ(dante_domain_handler_get_current_domain(handler).name, "Studio");
    reports.clear();

    server->dropConnection();
    ASSERT_TRUE(runUntil([&] { return state() == DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED; }));
    ASSERT_EQ(reports.size(), 1u);
    // One report carries all effects of the loss: the error, the new state, the list cut down to
    // the ad-hoc entry, and that entry as current domain.
    EXPECT_EQ(reports[0].flags, DANTE_DOMAIN_HANDLER_CHANGE_ERROR |
                                    DANTE_DOMAIN_HANDLER_CHANGE_STATE |
                                    DANTE_DOMAIN_HANDLER_CHANGE_CURRENT_DOMAIN |
                                    DANTE_DOMAIN_HANDLER_CHANGE_DOMAIN_LIST);
    EXPECT_EQ(reports[0].error, AUD_ERR_NOTCONN);
    EXPECT_EQ(connectionChanges, 2);
    EXPECT_EQ(dante_domain_handler_get_domain_count(handler), 1u);
    EXPECT_EQ(dante_domain_handler_get_current_domain(handler).id16, 0xFFFF);

    // The server is still known: log in again at once.
    EXPECT_EQ(dante_domain_handler_login(handler, "admin", "secret"), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return state() == DANTE_DOMAIN_HANDLER_STATE_CONNECTED; }));
    EXPECT_EQ(connectionChanges, 3);
}

TEST_F(DomainHandlerSession, LogoutIsQuietAndStatesRefuseMisuse) {
    EXPECT_EQ(dante_domain_handler_logout(handler), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(dante_domain_handler_login(handler, "admin", "secret"), AUD_ERR_INVALIDSTATE);
    const uint8_t studio[16] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    // Refused for the state before the id is looked up. While connected, an id that is not in the
    // list gives AUD_ERR_NOTFOUND, as checked below.
    EXPECT_EQ(dante_domain_handler_select_domain(handler, studio), AUD_ERR_INVALIDSTATE);
    const char* host = nullptr;
    uint16_t port = 0;
    EXPECT_EQ(dante_domain_handler_get_server_address(handler, &host, &port), AUD_ERR_INVALIDSTATE);
    // Port 0 stands for the default, 8999. login() below names the server again with its real
    // port, which is allowed while no session is up.
    ASSERT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", 0), AUD_SUCCESS);
    ASSERT_EQ(dante_domain_handler_get_server_address(handler, &host, &port), AUD_SUCCESS);
    EXPECT_EQ(port, 8999);

    ASSERT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    reports.clear();
    EXPECT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", 1), AUD_ERR_INVALIDSTATE);
    // One byte of 1 and fifteen zeros, which matches no domain in the list.
    const uint8_t unknown[16] = {1};
    EXPECT_EQ(dante_domain_handler_select_domain(handler, unknown), AUD_ERR_NOTFOUND);

    EXPECT_EQ(dante_domain_handler_logout(handler), AUD_SUCCESS);
    EXPECT_EQ(state(), DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED);
    // Gives a late report the chance to arrive. A change made by the caller's own logout must not
    // be reported, yet the connection hook is still called, hence the 2 below.
    loop->steps(40);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(connectionChanges, 2);
    EXPECT_EQ(dante_domain_handler_get_domain_count(handler), 1u);
}

TEST_F(DomainHandlerSession, DdpPacketsTravelBothWaysAndHoldOffTheKeepAlive) {
    const uint32_t keepalive = 1;
    // Replaces the handler from SetUp() with one whose interval is 1 second.
    make(&keepalive);
    ASSERT_EQ(login(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    const std::vector<uint8_t> packet = {0x00, 0x08, 0x00, 0x01, 0x20, 0x09, 0x00, 0x00};
    // Packets every 300 ms restart the 1-s interval: no keep-alive meanwhile.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(dante_domain_handler_send_ddp(handler, packet.data(), packet.size()),
                  AUD_SUCCESS);
        runFor(300);
    }
    EXPECT_EQ(framesOfType(DDM_FRAME_DDP), 8u);
    EXPECT_EQ(framesOfType(DDM_FRAME_KEEPALIVE), 0u);
    // Quiet: the keep-alive follows, empty.
    ASSERT_TRUE(runWithin([&] { return framesOfType(DDM_FRAME_KEEPALIVE) > 0; }, 3000));
    for (const auto& frame : server->waitForFrames(0, 0)) {
        if (frame.type == DDM_FRAME_KEEPALIVE) {
            EXPECT_TRUE(frame.payload.empty());
        } else if (frame.type == DDM_FRAME_DDP) {
            EXPECT_EQ(frame.payload, packet);
        }
    }

    // The other direction: a frame from the server must reach the packet hook with its payload
    // unchanged.
    ASSERT_TRUE(server->sendFrame(DDM_FRAME_DDP, packet));
    ASSERT_TRUE(runUntil([&] { return !ddp.empty(); }));
    EXPECT_EQ(ddp[0], packet);
}

}  // namespace

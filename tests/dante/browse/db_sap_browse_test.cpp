// The SAP listener: sessions announced through a SAP announcer on loopback appear in the tree,
// are deleted, replaced by newer versions and expire an hour after their last announcement.

#include "dante/browse/db_sap_browse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "dante/runtime/aud_interface.h"
#include "peers/loopback_udp.h"
#include "peers/sap/sap_announcer.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

// Exercises the SAP browser in two ways: one test sends real packets over loopback and steps the
// loop until they are read, the others hand datagrams straight to the browser. What the browser
// learns is read back from the tree's list of descriptions, its entry count and the changes
// reported through the tree's callbacks. The callbacks are plain functions, so they reach the
// running test through globals that SetUp resets. Time comes from g_now, which stands still until
// a test moves it, so expiry can be checked to the second without waiting.
aud_timeval g_now{1000000, 0};
aud_timeval fakeClock() {
    return g_now;
}

// Points at the fixture's reports, which it does not own. SetUp has to aim it at the running test
// before the callbacks are registered, because onNodeChanged writes through it.
std::vector<std::pair<std::string, uint32_t>>* g_reports = nullptr;
int g_networkChanges = 0;

// The cast to db_browse_sdp holds just for DB_NODE_SDP, so the kind is tested first. The name is
// copied into a string, so a report of a removal can be read after the entry is gone.
void onNodeChanged(db_browse*, const db_browse_node_change* change, uint32_t code) {
    if (change->node_kind == DB_NODE_SDP)
        g_reports->emplace_back(static_cast<db_browse_sdp*>(change->node)->name, code);
}
void onNetworkChanged(db_browse*) {
    ++g_networkChanges;
}

class SapBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals outlive a fixture: without this, a test would start at the time the test before
        // it had reached.
        g_now = {1000000, 0};
        g_reports = &reports;
        g_networkChanges = 0;
        db_browse_network_config_init(&config);
        tree = db_browse_tree_new(&config, 0x45);
        db_browse_tree_set_callbacks(tree, onNodeChanged, onNetworkChanged);
        ASSERT_EQ(db_sap_browse_new(loop.env(), tree, &browse), AUD_SUCCESS);
        // Replaced before a datagram is handled, so that entries are stamped from g_now and not
        // from the real time, which would make the expiry sums meaningless.
        db_sap_browse_set_clock(browse, fakeClock);
    }
    void TearDown() override {
        // The browser was created on the tree and takes its entries out of it, so it goes first.
        db_sap_browse_delete(browse);
        db_browse_tree_delete(tree);
    }
    // Skips the socket and the loop, so the result code of a single datagram can be checked at
    // once.
    aud_error handle(const std::string& datagram) {
        return db_sap_browse_handle_datagram(
            browse, reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const db_browse_sdp* entry : tree->sdps)
            out.push_back(entry->name);
        return out;
    }

    LoopDriver loop;
    db_browse_network_config config{};
    db_browse_tree* tree = nullptr;
    db_sap_browse* browse = nullptr;
    std::vector<std::pair<std::string, uint32_t>> reports;
};

TEST_F(SapBrowse, AnnouncedOverLoopbackThenDeleted) {
    // The probe serves to find a free port number. It is closed before the browser opens the same
    // port.
    LoopbackUdp probe = openLoopbackUdp();
    ASSERT_GE(probe.socket, 0);
    const uint16_t port = probe.port;
    ::close(probe.socket);
    aud_interface loopback{};
    ASSERT_EQ(aud_interface_find_loopback(&loopback), AUD_SUCCESS);
    db_sap_browse_set_port(browse, port);
    ASSERT_EQ(db_sap_browse_open(browse, loopback.index, "239.255.255.255"), AUD_SUCCESS);

    SapAnnouncer announcer("127.0.0.1", port);
    ASSERT_TRUE(announcer.ok());
    const std::string sdp = SapAnnouncer::aes67Sdp(77, 1);
    ASSERT_TRUE(announcer.announce(0x1234, sdp));
    // The socket is read while the loop steps, so the entry cannot be expected right after
    // announce returns.
    ASSERT_TRUE(loop.stepUntil([&] { return tree->sdps.size() == 1; }));
    // The name is the hash in hex with its two bytes swapped: 0x1234 gives 3412. Leading zeros are
    // dropped, so 0x0102 further down gives 201.
    EXPECT_EQ(names(), std::vector<std::string>{"3412"});
    const sdp_session* session = sdp_get_session(tree->sdps[0]->description);
    EXPECT_STREQ(session->name, "Stage left");
    EXPECT_EQ(session->media[0].packet_time_us, 1000u);

    ASSERT_TRUE(announcer.withdraw(0x1234, sdp));
    ASSERT_TRUE(loop.stepUntil([&] { return tree->sdps.empty(); }));
    EXPECT_EQ(db_sap_browse_get_entry_count(browse), 0u);
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, uint32_t>>{{"3412", DB_NODE_ADDED},
                                                                      {"3412", DB_NODE_REMOVED}}));
    // One change for the added entry and one for its removal.
    EXPECT_EQ(g_networkChanges, 2);
}

TEST_F(SapBrowse, FaultyDatagramsAreRefused) {
    const std::string sdp = SapAnnouncer::aes67Sdp(77, 1);
    using Fault = SapAnnouncer::Fault;
    // The header reader alone answers encrypted and compressed packets with AUD_ERR_NOTSUPPORTED;
    // through this call they too come out as AUD_ERR_INVALIDDATA.
    const Fault faults[] = {Fault::Encrypted, Fault::Compressed, Fault::Cut, Fault::ZeroHash,
                            Fault::OtherType};
    for (const Fault fault : faults)
        EXPECT_EQ(handle(SapAnnouncer::packet(0x1234, sdp, false, fault)), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(handle(SapAnnouncer::packet(0x1234, "v=0\r\no=- 1 1 IN IP4 10.0.0.1")),
              AUD_ERR_INVALIDDATA);  // no line end
    EXPECT_TRUE(tree->sdps.empty());
    // Authentication data of two 32-bit words is skipped.
    EXPECT_EQ(handle(SapAnnouncer::packet(0x1234, sdp, false, Fault::None, 2)), AUD_SUCCESS);
    EXPECT_EQ(tree->sdps.size(), 1u);
}

TEST_F(SapBrowse, RepeatedAnnouncementsRenewTheEntry) {
    const std::string sdp = SapAnnouncer::aes67Sdp(77, 1);
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0102, sdp)), AUD_SUCCESS);
    // Announced every 30 s for longer than an hour: still there.
    for (int i = 0; i < 150; ++i) {
        // 150 rounds of 30 s make 4500 s, beyond the 3600 s lifetime counted from the first
        // announcement. The entry survives only if a repeat restarts its lifetime.
        g_now.tv_sec += 30;
        ASSERT_EQ(handle(SapAnnouncer::packet(0x0102, sdp)), AUD_SUCCESS);
        db_sap_browse_expire(browse);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"201"});
    // Silent: gone an hour after the last announcement, not before.
    g_now.tv_sec += DB_SAP_LIFETIME_SECONDS - 1;
    db_sap_browse_expire(browse);
    EXPECT_EQ(tree->sdps.size(), 1u);
    // The limit is inclusive: one second short of the lifetime the entry stays, at exactly the
    // lifetime it goes.
    g_now.tv_sec += 1;
    db_sap_browse_expire(browse);
    EXPECT_TRUE(tree->sdps.empty());
    EXPECT_EQ(reports.back(), (std::pair<std::string, uint32_t>{"201", DB_NODE_REMOVED}));
    // The next announcement adds it again.
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0102, sdp)), AUD_SUCCESS);
    EXPECT_EQ(db_sap_browse_get_entry_count(browse), 1u);
}

TEST_F(SapBrowse, VersionsOfOneSession) {
    // Session id 77 stays the same throughout while hash and version change, so the datagrams
    // speak of one session under different hashes.
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0001, SapAnnouncer::aes67Sdp(77, 5))), AUD_SUCCESS);
    // A new hash with a lower version is ignored.
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0002, SapAnnouncer::aes67Sdp(77, 4, "Old"))),
              AUD_SUCCESS);
    // Still the name of hash 0x0001. The older version was dropped although its datagram was
    // answered with success.
    EXPECT_EQ(names(), std::vector<std::string>{"100"});
    // A new hash with a higher version replaces the entry.
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0003, SapAnnouncer::aes67Sdp(77, 6, "New"))),
              AUD_SUCCESS);
    EXPECT_EQ(names(), std::vector<std::string>{"300"});
    EXPECT_EQ(db_sap_browse_get_entry_count(browse), 1u);
    EXPECT_STREQ(sdp_get_session(tree->sdps[0]->description)->name, "New");
    // A deletion under the old hash of the session removes it.
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0004, SapAnnouncer::aes67Sdp(77, 6), true)),
              AUD_SUCCESS);
    // The deletion came under 0x0004, a hash not announced before, while the entry stood under
    // 0x0003. It is therefore matched by its session and not by its hash.
    EXPECT_TRUE(tree->sdps.empty());
    EXPECT_EQ(db_sap_browse_get_entry_count(browse), 0u);
}

TEST_F(SapBrowse, CloseRemovesEverything) {
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0001, SapAnnouncer::aes67Sdp(1, 1))), AUD_SUCCESS);
    ASSERT_EQ(handle(SapAnnouncer::packet(0x0002, SapAnnouncer::aes67Sdp(2, 1))), AUD_SUCCESS);
    // Drops the two additions, so the count below is that of the removals alone.
    reports.clear();
    db_sap_browse_close(browse, true);
    EXPECT_TRUE(tree->sdps.empty());
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(db_sap_browse_open(browse, 0, "239.255.255.255"), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_sap_browse_open(browse, 1, "10.0.0.1"), AUD_ERR_INVALIDPARAMETER);
}

}  // namespace

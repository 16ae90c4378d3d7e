// The browse object: its arguments and states, the socket budget, and how domain, policy and
// capability events choose and restart the browses. The DNS-SD layer talks to the responder on
// loopback only.

#include "dante/browse/db_browse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "peers/mdns/mdns_loopback.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

int64_t fixedClock() {
    return 9000000000;
}

class BrowseObject : public ::testing::Test {
protected:
    void SetUp() override {
        responder = makeLoopbackResponder();
        ASSERT_TRUE(responder->ok());
        ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder, fixedClock)),
                  kDNSServiceErr_NoError);
        db_browse_network_config_init(&config);
        config.interface_indexes[0] = kLoopbackInterfaceA;
    }
    void TearDown() override {
        db_browse_delete(browse);
        mdnsQuerierReset();
    }
    static dapi_component_event event(uint32_t type, uint8_t domainByte, uint32_t policy,
                                      uint32_t capabilities) {
        dapi_component_event e{};
        e.type = type;
        std::memset(e.domain_id, domainByte, sizeof e.domain_id);
        e.policy_flags = policy;
        e.capability_mask = capabilities;
        return e;
    }

    std::unique_ptr<MdnsResponder> responder;
    LoopDriver loop;
    db_browse_network_config config{};
    db_browse* browse = nullptr;
};

TEST_F(BrowseObject, ArgumentsStatesAndSockets) {
    EXPECT_EQ(db_browse_new(loop.env(), 0, &browse), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_browse_new(loop.env(), 0x100, &browse), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ(db_browse_new(loop.env(), 0x05, &browse), AUD_SUCCESS);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 2), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 19), AUD_SUCCESS);
    int context = 0;
    db_browse_set_context(browse, &context);
    EXPECT_EQ(db_browse_get_context(browse), &context);
    ASSERT_EQ(db_browse_start(browse, &config), AUD_SUCCESS);
    EXPECT_TRUE(db_browse_is_running(browse));
    EXPECT_EQ(db_browse_start(browse, &config), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 19), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(db_browse_send_mdns_query(browse, 0x04), AUD_SUCCESS);
    db_browse_stop(browse);
    EXPECT_FALSE(db_browse_is_running(browse));
}

TEST_F(BrowseObject, SapSocketIsKeptBack) {
    ASSERT_EQ(db_browse_new(loop.env(), 0x45, &browse), AUD_SUCCESS);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 3), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_browse_set_max_sockets(browse, 4), AUD_SUCCESS);
}

TEST_F(BrowseObject, SapOnlyHasNoMdnsQuery) {
    ASSERT_EQ(db_browse_new(loop.env(), 0x40, &browse), AUD_SUCCESS);
    EXPECT_EQ(db_browse_send_mdns_query(browse, 0), AUD_ERR_NOTSUPPORTED);
}

TEST_F(BrowseObject, EventsReconfigure) {
    ASSERT_EQ(db_browse_new(loop.env(), 0x05, &browse), AUD_SUCCESS);
    ASSERT_EQ(db_browse_start(browse, &config), AUD_SUCCESS);
    db_browse_tree* tree = db_browse_get_tree(browse);
    bool changed = false;
    const db_browse_advert advert{"stagebox.local.", nullptr, 4440};
    const cmc_txt_record record{};
    ASSERT_EQ(db_browse_tree_update_conmon_device(tree, 0, "Stage-Box", &advert, &record, &changed),
              0);

    // Capability bit 0 cleared: browsing stops and the tree stays empty.
    const dapi_component_event off = event(DAPI_COMPONENT_EVENT_CAPABILITIES_CHANGED, 0xFF, 0, 0);
    db_browse_handle_component_event(browse, &off);
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 0u);
    EXPECT_TRUE(db_browse_is_running(browse));

    // A domain event for another domain with the same policy moves the browse there and,
    // with the capability, browses again.
    const dapi_component_event other = event(DAPI_COMPONENT_EVENT_DOMAIN_CHANGED, 0x11, 5, 1);
    db_browse_handle_component_event(browse, &other);
    EXPECT_TRUE(db_browse_is_running(browse));
    EXPECT_EQ(db_browse_send_mdns_query(browse, 0), AUD_SUCCESS);

    // Yet another domain with the same policy and capability still reconfigures: the tree is
    // cleared with a removal report.
    static int removals;  // the callback takes no context; counted from here, whatever ran before
    removals = 0;
    db_browse_set_node_changed_callback(
        browse, [](db_browse*, const db_browse_node_change*, uint32_t code) {
            if (code == DB_NODE_REMOVED) ++removals;
        });
    ASSERT_EQ(db_browse_tree_update_conmon_device(tree, 0, "Stage-Box", &advert, &record, &changed),
              0);
    const dapi_component_event third = event(DAPI_COMPONENT_EVENT_DOMAIN_CHANGED, 0x22, 5, 1);
    db_browse_handle_component_event(browse, &third);
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 0u);
    EXPECT_EQ(removals, 1);
}

}  // namespace

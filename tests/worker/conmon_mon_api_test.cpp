// The configuration-manager link against the stand-in manager: the bounded waits without a
// manager, and the configurations it sends or refuses to send.
#include "worker/conmon_mon_api.h"

#include <gtest/gtest.h>

#include <thread>

#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "tests/worker/worker_test_support.h"

namespace {

using namespace std::chrono_literals;

class ConMonMonApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        ASSERT_EQ(dapi_new(&root), AUD_SUCCESS);
    }
    void TearDown() override {
        link.reset();
        dapi_delete(root);
    }
    // `wait` bounds the waits for the manager: short where a test waits it out, long enough
    // elsewhere that a loaded machine never runs out of it.
    void make(bool redundant = true, std::chrono::milliseconds wait = 10s) {
        manager.with([redundant](CmmStandIn& m) { m.info().max_networks = redundant ? 2 : 1; });
        ConMonMonAPI::Settings settings;
        settings.serverPort = manager.port();
        settings.connectTimeout = wait;
        settings.stateTimeout = wait;
        link = std::make_unique<ConMonMonAPI>(settings);
    }

    workertest::ManagerPeer manager;
    dapi_handle* root = nullptr;
    std::unique_ptr<ConMonMonAPI> link;
};

TEST_F(ConMonMonApiTest, CreateReadsInterfacesAndCurrentConfig) {
    make();
    ASSERT_EQ(link->create(root), AUD_SUCCESS);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(link->interfaceNames(), (std::vector<std::wstring>{L"eth-a", L"eth-b"}));
    EXPECT_EQ(link->getInterfaceName(0), L"eth-a");
    EXPECT_EQ(link->getInterfaceName(1), L"");
}

TEST_F(ConMonMonApiTest, WaitsForASilentManagerOnlySoLong) {
    manager.with([](CmmStandIn& m) { m.setSilent(true); });
    make(true, 300ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link->create(root), AUD_ERR_TIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(link->isConnected());
    EXPECT_EQ(link->switchInterfaces(L"eth-a", L""), AUD_ERR_NOTCONN);
    EXPECT_TRUE(link->interfaceNames().empty());
}

// The worker is held (not scheduled, or a long turn) past the wait for the manager, while the
// manager answers: the hold is no time of the wait, and what came is read before it is judged.
TEST_F(ConMonMonApiTest, AManagerThatAnsweredWhileTheWorkerWasHeldIsConnected) {
    make(true, 300ms);
    bool held = false;
    link->setAbandon([&held] {
        if (!held) std::this_thread::sleep_for(1s);
        held = true;
        return false;
    });
    ASSERT_EQ(link->create(root), AUD_SUCCESS);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(link->interfaceNames(), (std::vector<std::wstring>{L"eth-a", L"eth-b"}));
}

TEST_F(ConMonMonApiTest, RefusedConfigurationsSendNothing) {
    struct Case {
        bool redundant;
        const wchar_t* primary;
        const wchar_t* secondary;
    };
    for (const Case& c : {Case{false, L"eth-a", L"eth-b"}, Case{true, L"eth-x", L""},
                          Case{true, L"eth-a", L"eth-x"}}) {
        make(c.redundant);
        ASSERT_EQ(link->create(root), AUD_SUCCESS);
        const int before = manager.setConfigs();
        EXPECT_EQ(link->setInterfaces(c.primary, c.secondary), AUD_ERR_INVALIDDATA) << c.primary;
        EXPECT_EQ(manager.setConfigs(), before) << c.primary;
    }
}

TEST_F(ConMonMonApiTest, NonePrimarySendsANoneEntry) {
    make(false);
    ASSERT_EQ(link->create(root), AUD_SUCCESS);
    ASSERT_EQ(link->setInterfaces(L"", L""), AUD_SUCCESS);
    const cmm_set_config_request sent = manager.lastSetConfig();
    ASSERT_EQ(sent.config.count, 1);
    EXPECT_FALSE(cmm_interface_is_set(&sent.config.entries[0]));
    EXPECT_EQ(link->getInterfaceName(0), L"");
}

TEST_F(ConMonMonApiTest, SwitchWaitsUntilTheManagerApplied) {
    make();
    ASSERT_EQ(link->create(root), AUD_SUCCESS);
    ASSERT_EQ(link->setInterfaces(L"eth-b", L"eth-a"), AUD_SUCCESS);
    EXPECT_EQ(link->getInterfaceName(0), L"eth-b");
    EXPECT_EQ(link->getInterfaceName(1), L"eth-a");
}

}  // namespace

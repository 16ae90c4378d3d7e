// The worker's peers for its tests: the stand-in configuration manager served on a thread of
// its own, acting as a manager does (options and state after a connect, a new configuration
// applied after a set-config), and the adapters the system reports, given by the test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dante/runtime/aud_platform.h"
#include "peers/cmm/cmm_stand_in.h"
#include "peers/conmon/conmon_stand_in.h"
#include "worker/adapter_table.h"
#include "worker/dante_services.h"

namespace workertest {

inline cmm_interface managerInterface(const char16_t* name, std::uint8_t last) {
    cmm_interface entry{};
    for (std::size_t i = 0; name[i] != 0 && i + 1 < CMM_NAME_SIZE; ++i)
        entry.name[i] = name[i];
    entry.mac[0] = 0x00;
    entry.mac[1] = 0x1d;
    entry.mac[2] = 0xc1;
    entry.mac[5] = last;
    return entry;
}

inline SystemAdapter systemAdapter(const wchar_t* name, std::uint32_t index, std::uint8_t last,
                                   const char* address) {
    SystemAdapter adapter;
    adapter.name = name;
    adapter.ipv4Index = index;
    adapter.ipv6Index = index;
    adapter.hasMac = true;
    adapter.mac = {0x00, 0x1d, 0xc1, 0x00, 0x00, last};
    adapter.ipv4Address = address;
    adapter.up = true;
    return adapter;
}

// The configuration manager on its own thread. It offers "eth-a" and "eth-b", "eth-a" being
// the current primary, on a system of two Dante networks.
class ManagerPeer {
public:
    ManagerPeer() {
        manager_.options().count = 2;
        manager_.options().entries[0] = managerInterface(u"eth-a", 1);
        manager_.options().entries[1] = managerInterface(u"eth-b", 2);
        manager_.state().current_config.count = 1;
        manager_.state().current_config.entries[0] = manager_.options().entries[0];
        manager_.info().max_networks = 2;
        thread_ = std::thread([this] { run(); });
    }
    ~ManagerPeer() {
        running_ = false;
        thread_.join();
    }
    ManagerPeer(const ManagerPeer&) = delete;
    ManagerPeer& operator=(const ManagerPeer&) = delete;

    std::uint16_t port() const { return manager_.port(); }
    // Runs `change` on the manager under its lock.
    void with(const std::function<void(CmmStandIn&)>& change) {
        std::lock_guard lock(mutex_);
        change(manager_);
    }
    int setConfigs() {
        std::lock_guard lock(mutex_);
        return manager_.setConfigs();
    }
    cmm_set_config_request lastSetConfig() {
        std::lock_guard lock(mutex_);
        return manager_.lastSetConfig();
    }

private:
    void run() {
        while (running_) {
            {
                std::lock_guard lock(mutex_);
                manager_.serve();
                if (manager_.clientConnected() && manager_.connects() != announced_) {
                    announced_ = manager_.connects();
                    manager_.sendOptions();
                    manager_.sendState();
                }
                if (manager_.state().system_status == CMM_SYSTEM_STATUS_CHANGING)
                    manager_.applyPending();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::mutex mutex_;
    CmmStandIn manager_;
    int announced_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// The adapters of the test's system: "eth-a" and "eth-b" with addresses, "eth-c" without.
inline std::vector<SystemAdapter> testAdapters() {
    return {systemAdapter(L"lo", 1, 0, "127.0.0.1"), systemAdapter(L"eth-a", 2, 1, "10.0.0.1"),
            systemAdapter(L"eth-b", 3, 2, "10.1.0.1"), systemAdapter(L"eth-c", 4, 3, "")};
}

// Waits, bounded, until the condition holds.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A test's peers, the stand-in ConMon service (served on its own thread) and the configuration
// manager, and the worker's owner that the test makes, which goes before them.
class PeeredWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        ASSERT_TRUE(service.isOpen());
        service.start();
    }

    void TearDown() override {
        services.reset();
        service.stop();
    }

    // The settings for these peers and the test's adapters, without the interface watch.
    DanteServices::Settings peerSettings() {
        DanteServices::Settings made;
        made.link.serverPort = service.port();
        made.worker.configurationManager.serverPort = manager.port();
        made.worker.systemAdapters = testAdapters;
        made.worker.watchInterfaces = false;
        return made;
    }

    DanteWorker& worker() { return services->worker(); }

    ConMonStandIn service;
    ManagerPeer manager;
    std::unique_ptr<DanteServices> services;
};

}  // namespace workertest

// The adapter table from the manager's interfaces and the system's adapters, and the kernel's
// interface changes seen through the netlink watch in a network namespace of the test's own.
#include "worker/adapter_table.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "comm/conmon/dapi_step.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_platform.h"
#include "peers/mdns/network_namespace.h"
#include "tests/worker/worker_test_support.h"
#include "worker/dante_services.h"
#include "worker/interface_watch.h"

namespace {

using workertest::systemAdapter;

TEST(AdapterTableTest, EntriesFollowTheManagersOrderThenNone) {
    const std::vector<SystemAdapter> system = {systemAdapter(L"eth1", 3, 0x11, "10.1.0.5"),
                                               systemAdapter(L"eth0", 2, 0x10, "")};
    const AdapterTable table = AdapterTable::build({L"eth0", L"missing", L"eth1"}, system);
    ASSERT_EQ(table.size(), 3U);
    const AdapterInfo& first = table.entries()[0];
    EXPECT_EQ(first.friendlyName, L"eth0");
    EXPECT_EQ(first.ipv4Index, 2U);
    EXPECT_EQ(first.macAddress, L"00:1D:C1:00:00:10");
    EXPECT_EQ(first.ipAddress, L"No Address");
    EXPECT_EQ(table.entries()[1].ipAddress, L"10.1.0.5");
    const AdapterInfo& none = table.entries()[2];
    EXPECT_EQ(none.friendlyName, L"None");
    EXPECT_EQ(none.macAddress, L"00:00:00:00:00:00");
    EXPECT_EQ(none.ipv4Index, 0U);
}

TEST(AdapterTableTest, LookupsFallBackToNone) {
    const AdapterTable table =
        AdapterTable::build({L"eth0"}, {systemAdapter(L"eth0", 2, 0x10, "10.0.0.2")});
    struct Case {
        const wchar_t* name;
        std::size_t position;
        const wchar_t* friendlyName;
        std::uint32_t index;
    };
    for (const Case& c : {Case{L"eth0", 0, L"eth0", 2}, Case{L"", 1, L"None", 0},
                          Case{L"wlan9", 1, L"None", 0}, Case{L"None", 1, L"None", 0}}) {
        EXPECT_EQ(table.findAdapter(c.name), c.position) << c.name;
        EXPECT_EQ(table.friendlyName(c.name), c.friendlyName) << c.name;
        EXPECT_EQ(table.adapterIndex(c.name), c.index) << c.name;
    }
}

TEST(AdapterTableTest, NoMatchingAdapterLeavesOnlyNone) {
    const AdapterTable table =
        AdapterTable::build({L"Ethernet"}, {systemAdapter(L"eth0", 2, 1, "10.0.0.2")});
    ASSERT_EQ(table.size(), 1U);
    EXPECT_EQ(table.friendlyName(L"Ethernet"), L"None");
}

TEST(AdapterTableTest, AdapterWithoutMacHasEmptyMacText) {
    SystemAdapter adapter = systemAdapter(L"tun0", 7, 0, "10.8.0.1");
    adapter.hasMac = false;
    const AdapterTable table = AdapterTable::build({L"tun0"}, {adapter});
    EXPECT_EQ(table.entries()[0].macAddress, L"");
}

// Steps the loop until the watch reported a change and the adapter is there (or not).
bool awaitAdapter(dapi_runtime* runtime, bool& changed, const wchar_t* name, bool present) {
    for (int i = 0; i < 100; ++i) {
        DapiStep(runtime, std::chrono::milliseconds(20));
        if (!changed) continue;
        changed = false;
        const std::vector<SystemAdapter> adapters = readSystemAdapters();
        const bool found = std::any_of(adapters.begin(), adapters.end(),
                                       [name](const SystemAdapter& a) { return a.name == name; });
        if (found == present) return true;
    }
    return false;
}

int watchVethPair(dapi_handle* root);

// Steps the loop until the watch reported that the veth interface is up.
bool awaitUp(dapi_runtime* runtime, bool& changed) {
    for (int i = 0; i < 100; ++i) {
        DapiStep(runtime, std::chrono::milliseconds(20));
        if (!changed) continue;
        changed = false;
        for (const SystemAdapter& adapter : readSystemAdapters()) {
            if (adapter.name == L"vel-veth0" && adapter.up) return true;
        }
    }
    return false;
}

// In a child process with a network namespace of its own: a veth pair appears, gets an address,
// comes up and vanishes, and the watch reports each change. Exit code 0 when all went as
// expected.
// Enters a network namespace of its own, with /sys/class/net showing it (a mount namespace with
// a fresh sysfs) and its loopback up. 0, or the step that failed.
int enterOwnNetworkNamespace() {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return 10;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        return 9;
    }
    if (!runProgram({"ip", "link", "set", "lo", "up"})) return 8;
    return aud_platform_init() == AUD_SUCCESS ? 0 : 11;
}

int interfacesAppearAndVanish() {
    if (const int failed = enterOwnNetworkNamespace()) return failed;
    dapi_handle* root = nullptr;
    if (dapi_new(&root) != AUD_SUCCESS) return 12;
    const int result = watchVethPair(root);
    dapi_delete(root);
    return result;
}

int watchVethPair(dapi_handle* root) {
    bool changed = false;
    InterfaceWatch watch(aud_env_get_event_loop(dapi_get_env(root)), [&] { changed = true; });
    if (watch.status() != AUD_SUCCESS) return 13;
    dapi_runtime* runtime = dapi_get_runtime(root);
    if (!runProgram(
            {"ip", "link", "add", "vel-veth0", "type", "veth", "peer", "name", "vel-veth1"}))
        return 14;
    if (!awaitAdapter(runtime, changed, L"vel-veth0", true)) return 15;
    if (!runProgram({"ip", "addr", "add", "10.77.0.1/24", "dev", "vel-veth0"}) ||
        !runProgram({"ip", "link", "set", "vel-veth1", "up"}) ||
        !runProgram({"ip", "link", "set", "vel-veth0", "up"})) {
        return 16;
    }
    if (!awaitAdapter(runtime, changed, L"vel-veth0", true)) return 17;
    const std::vector<SystemAdapter> adapters = readSystemAdapters();
    const auto veth = std::find_if(adapters.begin(), adapters.end(),
                                   [](const SystemAdapter& a) { return a.name == L"vel-veth0"; });
    if (veth == adapters.end() || veth->ipv4Address != "10.77.0.1") return 18;
    if (!veth->up && !awaitUp(runtime, changed)) return 22;
    const AdapterTable table = AdapterTable::build({L"vel-veth0"}, adapters);
    if (table.size() != 2 || table.entries()[0].ipAddress != L"10.77.0.1") return 19;
    if (!runProgram({"ip", "link", "del", "vel-veth0"})) return 20;
    if (!awaitAdapter(runtime, changed, L"vel-veth0", false)) return 21;
    return 0;
}

// The worker in a namespace of its own, its configuration manager offering "vel-veth0": the
// adapter table gains the interface when it appears and loses it when it vanishes.
int workerFollowsTheInterfaces() {
    if (const int failed = enterOwnNetworkNamespace()) return failed;
    workertest::ManagerPeer manager;
    manager.with([](CmmStandIn& m) {
        m.options().count = 1;
        m.options().entries[0] = workertest::managerInterface(u"vel-veth0", 1);
        m.state().current_config.count = 1;
        m.state().current_config.entries[0] = m.options().entries[0];
    });
    DanteServices::Settings settings;
    settings.link.serverPort = 9;  // no ConMon service in this namespace
    settings.worker.configurationManager.serverPort = manager.port();
    DanteServices services(std::move(settings));
    if (!services.start()) return 30;
    DanteWorker& worker = services.worker();
    if (worker.adapterTable().size() != 1) return 31;
    if (!runProgram(
            {"ip", "link", "add", "vel-veth0", "type", "veth", "peer", "name", "vel-veth1"}))
        return 32;
    // As the interfaces dialog does: take the flag, then read the table it announces. The
    // worker stores the table, then the interfaces, then raises the flag, so each is waited for.
    AdapterTable announced;
    if (!workertest::eventually([&] {
            if (worker.adapterTableChanged.exchange(false)) announced = worker.adapterTable();
            return announced.size() == 2;
        }))
        return 33;
    if (!workertest::eventually([&] {
            return worker.primaryInterface() == L"vel-veth0" && worker.hasPrimaryInterface();
        }))
        return 34;
    if (!runProgram({"ip", "link", "del", "vel-veth0"})) return 36;
    if (!workertest::eventually([&] { return worker.adapterTable().size() == 1; })) return 37;
    return 0;
}

// Why the namespace tests cannot run here; empty when they can (they then fork and exec).
std::string namespaceSkipReason() {
    if (::geteuid() != 0) return "needs root for a network namespace of the test's own";
    if (!runProgram({"ip", "-V"})) return "iproute2 is missing";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return {};
}

TEST(InterfaceWatchTest, VethPairAppearsComesUpAndVanishesInANamespace) {
    if (const std::string why = namespaceSkipReason(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EXIT(std::exit(interfacesAppearAndVanish()), ::testing::ExitedWithCode(0), "");
}

TEST(InterfaceWatchTest, WorkerTableFollowsInterfacesInANamespace) {
    if (const std::string why = namespaceSkipReason(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EXIT(std::exit(workerFollowsTheInterfaces()), ::testing::ExitedWithCode(0), "");
}

}  // namespace

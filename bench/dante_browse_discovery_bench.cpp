// 1,000 devices through the responder on loopback into the browse tree: the ad-hoc browse
// with the program's types (media and conmon devices) and its sockets limit (19), until every
// device is in the tree with both adverts. Reported against the floor of the same run: the
// responder answering the same two browse queries to a bare draining socket. Also the heap in
// use per device (querier cache and tree).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/ratio_report.h"
#include "dante/browse/db_adhoc_browse.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/mdns/mdns_loopback.h"

namespace {

constexpr int kDevices = 1000;

void advertise(MdnsResponder& responder) {
    for (int i = 0; i < kDevices; ++i) {
        const std::string name = "device-" + std::to_string(i);
        for (const char* type : {"_netaudio-arc._udp", "_netaudio-cmc._udp"}) {
            MdnsResponder::Service service;
            service.instance = name;
            service.type = type;
            service.host = name;
            service.port = 4440;
            service.txt = {"arcp_vers=4.2.1", "mf=harbrook", "model=_0102", "id=0011223344556677",
                           "process=1"};
            service.address = htonl(0x0A000000 | static_cast<uint32_t>(i + 1));
            service.ttl = 4500;
            responder.add(service, false);
        }
    }
}

bool complete(const db_browse_tree* tree) {
    if (db_browse_tree_get_device_count(tree) != kDevices) return false;
    for (uint32_t i = 0; i < kDevices; ++i) {
        if (db_browse_device_get_types(db_browse_tree_get_device(tree, i)) != 0x05) return false;
    }
    return true;
}

void BM_BrowseThousandDevicesIntoTheTree(benchmark::State& state) {
    for (auto _ : state) {
        MdnsResponder floorResponder({loopbackAddress(2)});
        advertise(floorResponder);
        const double floor =
            responderAnswerSeconds(floorResponder, {"_netaudio-arc._udp", "_netaudio-cmc._udp"});
        if (floor <= 0) {
            state.SkipWithError("the responder did not answer the floor's queries");
            return;
        }

        auto responder = makeLoopbackResponder();
        advertise(*responder);
        mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
        aud_env* env = nullptr;
        dapi_runtime* runtime = nullptr;
        aud_env_new(0, &env);
        dapi_runtime_new(env, &runtime);
        db_browse_network_config config;
        db_browse_network_config_init(&config);
        config.interface_indexes[0] = kLoopbackInterfaceA;
        const std::size_t heapBefore = mallinfo2().uordblks;
        db_browse_tree* tree = db_browse_tree_new(&config, 0x05);
        db_adhoc_browse* browse = nullptr;
        db_adhoc_browse_new(env, 0x05, tree, &browse);
        db_adhoc_browse_set_max_sockets(browse, 19);

        const auto start = std::chrono::steady_clock::now();
        db_adhoc_browse_start_config(browse, &config, 0);
        connectResponder(*responder);
        auto sockets = std::make_unique<dapi_runtime_sockets>();
        const auto deadline = start + std::chrono::seconds(60);
        while (!complete(tree) && std::chrono::steady_clock::now() < deadline) {
            *sockets = {};
            aud_timeval timeout{};
            dapi_runtime_prepare(runtime, sockets.get(), &timeout);
            const aud_timeval step{0, 20000};
            dapi_runtime_select(sockets.get(), &step);
            dapi_runtime_process(runtime, sockets.get());
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t heapAfter = mallinfo2().uordblks;
        state.SetIterationTime(seconds);
        state.counters["devices"] = db_browse_tree_get_device_count(tree);
        state.counters[kFloorMicroseconds] = floor * 1e6;
        state.counters[kRatio] = seconds / floor;
        state.counters["heap_bytes_per_device"] =
            static_cast<double>(heapAfter - heapBefore) / kDevices;
        db_adhoc_browse_delete(browse);
        db_browse_tree_delete(tree);
        dapi_runtime_delete(runtime);
        aud_env_delete(env);
        mdnsQuerierReset();
    }
}
BENCHMARK(BM_BrowseThousandDevicesIntoTheTree)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Reported with its ratio, never judged: the responder's own answering is the floor.
// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "1,000 devices into the browse tree against the responder alone", .benchmark = "BM_BrowseThousandDevicesIntoTheTree/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

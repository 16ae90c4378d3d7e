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

#include "bench/dante_browse_loop.h"
#include "bench/ratio_report.h"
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
        const std::size_t heapBefore = mallinfo2().uordblks;
        {
            AdhocBrowseOnLoop browse;
            const auto start = std::chrono::steady_clock::now();
            browse.start();
            connectResponder(*responder);
            const auto deadline = start + std::chrono::seconds(60);
            while (!complete(browse.tree()) && std::chrono::steady_clock::now() < deadline)
                browse.step();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::size_t heapAfter = mallinfo2().uordblks;
            state.SetIterationTime(seconds);
            state.counters["devices"] = db_browse_tree_get_device_count(browse.tree());
            state.counters[kFloorMicroseconds] = floor * 1e6;
            state.counters[kRatio] = seconds / floor;
            state.counters["heap_bytes_per_device"] =
                static_cast<double>(heapAfter - heapBefore) / kDevices;
        }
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

// How soon a device is listed when made-up instances came before it: one datagram of 48 PTR
// records of the media device type with no SRV or TXT behind them, then a real device's advert,
// into the ad-hoc browse with the program's types, its sockets limit (17 resolves at once) and
// its 30-s resolve time-out, on the Dante event loop with the real clock. Timed from the
// device's advert until the device is in the browse tree with its port, in wall time: what the
// user waits for is the browse's turns and time-outs, not CPU. Against the floor of the same
// run: the same device announced alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "bench/dante_browse_loop.h"
#include "bench/ratio_report.h"
#include "peers/mdns/mdns_loopback.h"

namespace {

constexpr const char* kType = "_netaudio-arc._udp";
constexpr const char* kDevice = "Stage-Box";
constexpr std::size_t kSilentInstances = 48;

MdnsResponder::Service device() {
    MdnsResponder::Service service;
    service.instance = kDevice;
    service.type = kType;
    service.host = "stagebox";
    service.port = 4440;
    service.txt = {"mf=harbrook"};
    service.address = htonl(0x0A000005);
    return service;
}

// Steps the browse until done() holds or `limit` has passed; whether it holds.
template <typename Done>
bool stepUntil(AdhocBrowseOnLoop& browse, Done done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        browse.step();
    return done();
}

// Seconds from the device's advert until it is listed with its port, after `silent` made-up
// instances (in the querier's cache before the advert is sent); below 0 when either did not
// happen in time.
double secondsUntilListed(std::size_t silent) {
    double seconds = -1;
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    {
        AdhocBrowseOnLoop browse;
        browse.start();
        connectResponder(*responder);
        if (silent > 0) responder->flood(kType, 0, silent, 4500);
        const bool cached = stepUntil(
            browse, [&] { return mdnsQuerierStats().cachedRecords >= silent; },
            std::chrono::seconds(10));
        responder->add(device());
        const auto advertised = std::chrono::steady_clock::now();
        const bool listed = stepUntil(
            browse,
            [&] {
                const db_browse_device* found = db_browse_tree_find_device(browse.tree(), kDevice);
                return found != nullptr && found->media.port == 4440;
            },
            std::chrono::seconds(60));
        if (cached && listed)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - advertised)
                          .count();
    }
    mdnsQuerierReset();
    return seconds;
}

void BM_DeviceListedAfterSilentInstances(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilListed, kSilentInstances);
}
BENCHMARK(BM_DeviceListedAfterSilentInstances)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "a device announced after 48 silent instances: listed <= 10,000 ms", .benchmark = "BM_DeviceListedAfterSilentInstances/manual_time", .counter = "listed_ms", .atMost = 10000},
    {.goal = "a device announced after 48 silent instances against the device alone", .benchmark = "BM_DeviceListedAfterSilentInstances/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

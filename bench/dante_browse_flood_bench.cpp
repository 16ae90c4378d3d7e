// A flood of 100,000 made-up PTR records of the media device type, sent by the responder on
// loopback in 280 pieces over one second, into the ad-hoc browse with the program's types and
// sockets limit on the Dante event loop, until the querier has taken every packet and the
// event loop has nothing left to do. Judged on CPU time: the event loop's thread (the worker)
// and the querier's thread together, against the floor of the same run: the querier receiving
// and caching the same flood under a bare browse reference whose results are taken and
// dropped. Also judged: the worker's own CPU time for the flood. Reported: the longest step of
// the event loop (how late anything else the worker does could be), the packets the querier
// sent (its queries with their known answers) and the heap in use after the flood.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/ratio_report.h"
#include "dante/browse/db_adhoc_browse.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/mdns/mdns_loopback.h"

namespace {

constexpr std::size_t kRecords = 100000;
constexpr std::size_t kPieces = 280;
constexpr const char* kType = "_netaudio-arc._udp";
// Steps of the event loop without a ready socket that end a run once the flood is in.
constexpr int kIdleSteps = 5;

double threadCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// Sends the flood in pieces spread over a second on a thread of its own.
class Flood {
public:
    explicit Flood(MdnsResponder& responder)
        : thread_([this, &responder] {
              const auto start = std::chrono::steady_clock::now();
              for (std::size_t piece = 0; piece < kPieces; ++piece) {
                  const std::size_t first = kRecords * piece / kPieces;
                  responder.flood(kType, first, kRecords * (piece + 1) / kPieces - first, 4500);
                  std::this_thread::sleep_until(start + std::chrono::microseconds(
                                                            1000000 * (piece + 1) / kPieces));
              }
              sent_ = true;
          }) {}
    ~Flood() { thread_.join(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    bool sent() const { return sent_; }

private:
    std::atomic<bool> sent_{false};
    std::thread thread_;
};

struct Cost {
    double workerSeconds = 0;   // the thread that takes the results
    double querierSeconds = 0;  // the querier's thread
    double longestStepSeconds = 0;
    std::size_t packetsSent = 0;
    std::size_t cachedRecords = 0;
    double heapMegabytes = 0;
    bool complete = false;
};

// Whether the querier has taken every packet of the flood; `idle` counts the steps since
// anything was ready.
bool floodTaken(const MdnsResponder& responder, const Flood& flood, int idle) {
    return flood.sent() && idle >= kIdleSteps && mdnsExchangeQuiet(responder, 0);
}

void finish(Cost& cost, double workerStart, const std::size_t heapBefore) {
    const MdnsQuerierStats stats = mdnsQuerierStats();
    cost.workerSeconds = threadCpuSeconds() - workerStart;
    cost.querierSeconds = static_cast<double>(stats.threadCpuMicroseconds) / 1e6;
    cost.packetsSent = stats.packetsSent;
    cost.cachedRecords = stats.cachedRecords;
    cost.heapMegabytes = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1e6;
}

// The ad-hoc browse on the Dante event loop.
Cost browseFlood() {
    Cost cost;
    auto responder = makeLoopbackResponder();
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
    const double workerStart = threadCpuSeconds();
    db_adhoc_browse_start_config(browse, &config, 0);
    connectResponder(*responder);
    {
        Flood flood(*responder);
        auto sockets = std::make_unique<dapi_runtime_sockets>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int idle = 0;
        while (!floodTaken(*responder, flood, idle) && std::chrono::steady_clock::now() < deadline) {
            *sockets = {};
            aud_timeval timeout{};
            dapi_runtime_prepare(runtime, sockets.get(), &timeout);
            const aud_timeval step{0, 20000};
            dapi_runtime_select(sockets.get(), &step);
            idle = sockets->count == 0 ? idle + 1 : 0;
            const auto start = std::chrono::steady_clock::now();
            dapi_runtime_process(runtime, sockets.get());
            cost.longestStepSeconds = std::max(
                cost.longestStepSeconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        cost.complete = floodTaken(*responder, flood, idle);
    }
    finish(cost, workerStart, heapBefore);
    db_adhoc_browse_delete(browse);
    db_browse_tree_delete(tree);
    dapi_runtime_delete(runtime);
    aud_env_delete(env);
    mdnsQuerierReset();
    return cost;
}

// The floor: the querier alone, its browse results taken and dropped.
Cost querierFlood() {
    Cost cost;
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    const std::size_t heapBefore = mallinfo2().uordblks;
    const double workerStart = threadCpuSeconds();
    DNSServiceRef ref = nullptr;
    DNSServiceBrowse(
        &ref, 0, 0, kType, "local.",
        [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
           const char*, void*) {},
        nullptr);
    connectResponder(*responder);
    {
        Flood flood(*responder);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int idle = 0;
        while (!floodTaken(*responder, flood, idle) && std::chrono::steady_clock::now() < deadline) {
            const bool ready = processWithin(ref, 20);
            idle = ready ? 0 : idle + 1;
        }
        cost.complete = floodTaken(*responder, flood, idle);
    }
    finish(cost, workerStart, heapBefore);
    DNSServiceRefDeallocate(ref);
    mdnsQuerierReset();
    return cost;
}

void BM_PtrFloodIntoTheBrowse(benchmark::State& state) {
    for (auto _ : state) {
        const Cost program = browseFlood();
        const Cost floor = querierFlood();
        if (!program.complete || !floor.complete) {
            state.SkipWithError("the flood did not arrive whole within 120 s");
            return;
        }
        const double programSeconds = program.workerSeconds + program.querierSeconds;
        const double floorSeconds = floor.workerSeconds + floor.querierSeconds;
        state.SetIterationTime(programSeconds);
        state.counters[kRatio] = programSeconds / floorSeconds;
        state.counters[kFloorMicroseconds] = floorSeconds * 1e6;
        state.counters["worker_cpu_ms"] = program.workerSeconds * 1e3;
        state.counters["querier_cpu_ms"] = program.querierSeconds * 1e3;
        state.counters["longest_step_ms"] = program.longestStepSeconds * 1e3;
        state.counters["packets_sent"] = static_cast<double>(program.packetsSent);
        state.counters["cached_records"] = static_cast<double>(program.cachedRecords);
        state.counters["heap_mb"] = program.heapMegabytes;
        state.counters["floor_heap_mb"] = floor.heapMegabytes;
    }
}
BENCHMARK(BM_PtrFloodIntoTheBrowse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "100,000-PTR flood: browse and querier CPU <= 3x the querier alone", .benchmark = "BM_PtrFloodIntoTheBrowse/manual_time", .atMost = 3},
    {.goal = "100,000-PTR flood: worker CPU <= 400 ms", .benchmark = "BM_PtrFloodIntoTheBrowse/manual_time", .counter = "worker_cpu_ms", .atMost = 400},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

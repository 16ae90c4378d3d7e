// A flood of 100,000 made-up PTR records of the media device type, sent by the responder on
// loopback in 280 pieces over one second, into the ad-hoc browse with the program's types and
// sockets limit on the Dante event loop, until the querier has taken every packet and the
// event loop has nothing left to do. Judged on CPU time: the event loop's thread (the worker)
// and the querier's thread together, against the floor of the same run: the querier receiving
// and caching the same flood under a bare browse reference whose results are taken and
// dropped. Also judged: the worker's own CPU time for the flood, and the longest step of the
// event loop (how late anything else the worker does, a ConMon keep-alive or an HTTP-API
// device, could be). Reported: the packets the querier sent (its queries with their known
// answers), the results dropped at the ceiling of a reference's queue and the heap in use
// after the flood.
//
// A second benchmark sends a sustained flood, 2,000,000 made-up names in 10 s, into the browse
// run by a worker that has the CPU 50 ms of every second, then a real device's advert. Judged:
// the heap in use after it all against the floor of the same run, the same flood into a bare
// browse reference taken at the same pace (the querier's full cache); and how soon the device
// is listed, in wall time (reported against the device announced alone), in every repetition:
// the slowest is judged. Reported: the instances left waiting to resolve. A quick run sends
// 200,000 names in 1 s.
//
// A third sends the same flood of ConMon device names with the worker starved throughout (it
// never runs while the flood lasts) and its ConMon link lost and regained twice meanwhile (the
// browse stopped and started again, the tree emptied). Device A, listed before the flood,
// answers queries; device B is announced every 5 s (every second in a quick run) from the flood's
// end and answers none. Judged: how soon after the flood's end both are listed, against the floor
// of the same run, both announced into the browse without a flood; and the process's peak
// resident memory while it runs. Reported: the heap in use at the flood's end.
//
// A fourth repeats a smaller flood: 16,000 made-up names of each of three types sent again
// every 1.5 s, into the worker starved for 9 s with the same two link losses, and on while it
// runs. Each repeat is reported to the browse again (the names never resolve). Judged as the
// third, from the end of the starving: how soon A and B are listed, and the peak memory.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench/dante_browse_loop.h"
#include "bench/ratio_report.h"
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

// Sends `records` made-up names of each type in `pieces` pieces spread over `duration` on a
// thread of its own; in each of `rounds` rounds the same names again, until stopped.
class Flood {
public:
    Flood(MdnsResponder& responder, std::size_t records, std::size_t pieces,
          std::chrono::microseconds duration, const std::vector<const char*>& types = {kType},
          std::size_t rounds = 1)
        : thread_([this, &responder, records, pieces, duration, types, rounds] {
              const auto start = std::chrono::steady_clock::now();
              for (std::size_t round = 0; round < rounds && !stopped_; ++round) {
                  for (std::size_t piece = 0; piece < pieces && !stopped_; ++piece) {
                      const std::size_t first = records * piece / pieces;
                      for (const char* type : types) {
                          responder.flood(type, first, records * (piece + 1) / pieces - first,
                                          4500);
                      }
                      std::this_thread::sleep_until(start + duration * round +
                                                    duration * (piece + 1) / pieces);
                  }
                  ++roundsSent_;
              }
          }) {}
    ~Flood() {
        stop();
        thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    bool sent() const { return roundsSent_ != 0; }
    std::size_t roundsSent() const { return roundsSent_; }
    void stop() { stopped_ = true; }

private:
    std::atomic<std::size_t> roundsSent_{0};
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

struct Cost {
    double workerSeconds = 0;   // the thread that takes the results
    double querierSeconds = 0;  // the querier's thread
    double longestStepSeconds = 0;
    std::size_t packetsSent = 0;
    std::size_t cachedRecords = 0;
    double heapMegabytes = 0;
    std::size_t lostPackets = 0;
    std::size_t droppedResults = 0;
    bool complete = false;
};

// Sends the flood and runs `step` (one step of the taker of the results: whether anything was
// ready) until the flood is sent and a few steps in a row found nothing ready and no new packet
// at the querier; false when that did not happen within 120 s. A datagram the querier's socket
// dropped (its thread starved under load) is counted afterwards, not waited for.
template <typename Step>
bool settleFlood(MdnsResponder& responder, Step step) {
    Flood flood(responder, kRecords, kPieces, std::chrono::seconds(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int idle = 0;
    std::size_t received = 0;
    while (!(flood.sent() && idle >= kIdleSteps)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const bool ready = step();
        const std::size_t now = mdnsQuerierStats().packetsReceived;
        idle = ready || now != received ? 0 : idle + 1;
        received = now;
    }
    return true;
}

// Runs one flood against a fresh querier: `taker` is made (it opens what takes the results),
// the responder is connected and the flood settles through `taker.step()`; the cost counts from
// before the taker was made to after the flood settled.
template <typename Taker>
Cost measureFlood() {
    Cost cost;
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    const std::size_t heapBefore = mallinfo2().uordblks;
    const double workerStart = threadCpuSeconds();
    {
        Taker taker;
        connectResponder(*responder);
        cost.complete = settleFlood(*responder, [&] { return taker.step(); });
        cost.longestStepSeconds = taker.longestStepSeconds();
        const MdnsQuerierStats stats = mdnsQuerierStats();
        const std::size_t taken = stats.packetsReceived - stats.packetsIgnored;
        cost.lostPackets = responder->packetsSent() > taken ? responder->packetsSent() - taken : 0;
        cost.workerSeconds = threadCpuSeconds() - workerStart;
        cost.querierSeconds = static_cast<double>(stats.threadCpuMicroseconds) / 1e6;
        cost.packetsSent = stats.packetsSent;
        cost.cachedRecords = stats.cachedRecords;
        cost.droppedResults = stats.droppedResults;
        cost.heapMegabytes = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1e6;
    }
    mdnsQuerierReset();
    return cost;
}

// The ad-hoc browse on the Dante event loop.
struct BrowseTaker : AdhocBrowseOnLoop {
    BrowseTaker() { start(); }
};

// The floor: the querier alone, its browse results taken and dropped.
class QuerierTaker {
public:
    QuerierTaker() {
        DNSServiceBrowse(
            &ref_, 0, 0, kType, "local.",
            [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
               const char*, const char*, void*) {},
            nullptr);
    }
    ~QuerierTaker() { DNSServiceRefDeallocate(ref_); }
    QuerierTaker(const QuerierTaker&) = delete;
    QuerierTaker& operator=(const QuerierTaker&) = delete;
    bool step() { return processWithin(ref_, 20); }
    double longestStepSeconds() const { return 0; }

private:
    DNSServiceRef ref_ = nullptr;
};

void BM_PtrFloodIntoTheBrowse(benchmark::State& state) {
    for (auto _ : state) {
        const Cost program = measureFlood<BrowseTaker>();
        const Cost floor = measureFlood<QuerierTaker>();
        if (!program.complete || !floor.complete) {
            static std::string failure;
            failure = "the flood did not settle within 120 s (CPU: worker " +
                      std::to_string(program.workerSeconds) + " s, querier " +
                      std::to_string(program.querierSeconds) + " s; querier alone " +
                      std::to_string(floor.workerSeconds + floor.querierSeconds) + " s)";
            state.SkipWithError(failure.c_str());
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
        state.counters["lost_packets"] = static_cast<double>(program.lostPackets);
        state.counters["dropped_results"] = static_cast<double>(program.droppedResults);
        state.counters["heap_mb"] = program.heapMegabytes;
        state.counters["floor_heap_mb"] = floor.heapMegabytes;
    }
}
BENCHMARK(BM_PtrFloodIntoTheBrowse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A sustained flood while the worker is short of CPU, then a device's advert.

// The worker has the CPU 50 ms of every second, as a worker at the lowest priority on a busy
// machine may: it falls behind the flood by far more than a reference may be owed.
constexpr auto kWorkerCycle = std::chrono::milliseconds(1000);
constexpr auto kWorkerTurn = std::chrono::milliseconds(50);
constexpr std::size_t kFloodRate = 200000;  // names a second
constexpr std::size_t kNamesPerPiece = 350;

std::size_t sustainedNames() {
    return quickBenchmarkRun() ? 200000 : 2000000;
}

// Runs step() as the slow worker until done() holds or `limit` has passed; whether it holds.
template <typename Step, typename Done>
bool runSlowly(Step step, Done done, std::chrono::seconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > limit) return false;
        const auto inCycle = elapsed % kWorkerCycle;
        if (inCycle < kWorkerTurn) {
            step();
        } else {
            std::this_thread::sleep_for(kWorkerCycle - inCycle);
        }
    }
    return true;
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

MdnsResponder::Service realDevice() {
    MdnsResponder::Service service;
    service.instance = "Stage-Box";
    service.type = kType;
    service.host = "stagebox";
    service.port = 4440;
    service.txt = {"mf=harbrook"};
    service.address = htonl(0x0A000005);
    service.ttl = 4500;
    return service;
}

struct Sustained {
    double heapMegabytes = 0;   // in use after it all, over what was before the flood
    double listedSeconds = -1;  // below 0: not listed within 60 s
    std::size_t waiting = 0;    // instances waiting to resolve at the end
    std::size_t droppedResults = 0;
    bool complete = false;
};

// `names` made-up names at kFloodRate into `Taker` run by the slow worker; then, for a browse,
// a device's advert timed until it is listed; then one more second of the slow worker.
template <typename Taker>
Sustained sustainedFlood(std::size_t names) {
    Sustained result;
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    const std::size_t heapBefore = heapInUse();
    {
        Taker taker;
        connectResponder(*responder);
        const auto step = [&] { taker.step(); };
        bool sent = true;
        if (names > 0) {
            Flood flood(*responder, names, names / kNamesPerPiece,
                        std::chrono::microseconds(names * 1000000 / kFloodRate));
            sent = runSlowly(
                step, [&] { return flood.sent(); }, std::chrono::seconds(600));
        }
        result.complete = sent;
        if constexpr (std::is_base_of_v<AdhocBrowseOnLoop, Taker>) {
            responder->add(realDevice());
            const auto advertised = std::chrono::steady_clock::now();
            const auto listed = [&] {
                const db_browse_device* found =
                    db_browse_tree_find_device(taker.tree(), "Stage-Box");
                return found != nullptr && found->media.port == 4440;
            };
            if (runSlowly(step, listed, std::chrono::seconds(60))) {
                result.listedSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - advertised)
                        .count();
            }
        }
        runSlowly(
            step, [] { return false; }, std::chrono::seconds(1));
        if constexpr (std::is_base_of_v<AdhocBrowseOnLoop, Taker>)
            result.waiting = db_adhoc_browse_get_waiting(taker.browse());
        result.droppedResults = mdnsQuerierStats().droppedResults;
        result.heapMegabytes = (static_cast<double>(heapInUse()) - heapBefore) / 1e6;
    }
    mdnsQuerierReset();
    return result;
}

void BM_SustainedFloodIntoASlowWorker(benchmark::State& state) {
    const std::size_t names = sustainedNames();
    for (auto _ : state) {
        const Sustained program = sustainedFlood<BrowseTaker>(names);
        const Sustained floor = sustainedFlood<QuerierTaker>(names);
        const Sustained alone = sustainedFlood<BrowseTaker>(0);
        if (!program.complete || !floor.complete) {
            state.SkipWithError("the flood was not sent within 600 s");
            return;
        }
        if (program.listedSeconds < 0 || alone.listedSeconds < 0) {
            state.SkipWithError("the device was not listed within 60 s");
            return;
        }
        state.SetIterationTime(program.listedSeconds);
        state.counters[kRatio] = program.heapMegabytes / floor.heapMegabytes;
        state.counters[kFloorMicroseconds] = alone.listedSeconds * 1e6;
        state.counters["heap_mb"] = program.heapMegabytes;
        state.counters["floor_heap_mb"] = floor.heapMegabytes;
        state.counters["listed_ms"] = program.listedSeconds * 1e3;
        state.counters["waiting"] = static_cast<double>(program.waiting);
        state.counters["dropped_results"] = static_cast<double>(program.droppedResults);
    }
}
BENCHMARK(BM_SustainedFloodIntoASlowWorker)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- A flood that starves the worker throughout, with two link losses, then two devices.

constexpr const char* kConMonType = "_netaudio-cmc._udp";

MdnsResponder::Service conmonDevice(const char* name, const char* host, bool answersQueries) {
    MdnsResponder::Service service;
    service.instance = name;
    service.type = kConMonType;
    service.host = host;
    service.port = 8800;
    service.txt = {"id=0011223344556677", "process=0"};
    service.address = htonl(0x0A000006);
    service.ttl = 4500;
    service.answersQueries = answersQueries;
    return service;
}

bool conmonListed(const db_browse_tree* tree, const char* name) {
    const db_browse_device* found = db_browse_tree_find_device(tree, name);
    return found != nullptr && (found->kinds & DB_BROWSE_TYPE_CONMON_DEVICE) != 0;
}

// Starts a new peak of the resident memory: what earlier benchmarks freed goes back to the
// system and the peak is set to what the process holds now.
void resetPeakResident() {
    malloc_trim(0);
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// The peak resident memory of the process (VmHWM) since the last reset, in MiB.
double peakResidentMebibytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtod(line + 6, nullptr);
            break;
        }
    }
    std::fclose(status);
    return kib / 1024;
}

struct Starved {
    double listedSeconds = -1;  // from the starving's end until A and B are listed; below 0: not
    double heapMegabytes = 0;   // in use at the starving's end, over what was before
    bool complete = false;
};

// A flood into a starved worker: `names` made-up names of each type, the same names in each of
// `rounds` rounds of `round` each. The worker starves for the first `starvedRounds` rounds; the
// rounds after them go on while it runs.
struct StarvingPlan {
    std::size_t names = 0;
    std::vector<const char*> types;
    std::chrono::microseconds round{0};
    std::size_t starvedRounds = 1;
    std::size_t rounds = 1;
};

// The plan's flood into the browse, which does not run while the worker starves but to be
// stopped and started again at a third and at two thirds of that time; device A is listed
// before it; from its end B is announced every 5 s (every second in a quick run) and the browse
// runs until both are listed. Without names, the browse is stopped and started once.
Starved starvingFlood(const StarvingPlan& plan) {
    Starved result;
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    const std::size_t heapBefore = heapInUse();
    {
        const QuerierHold other;  // the program's HTTP-API discovery
        BrowseTaker taker;
        connectResponder(*responder);
        responder->add(conmonDevice("Device-A", "devicea", true));
        const auto runUntil = [&](auto done, std::chrono::seconds limit) {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!done() && std::chrono::steady_clock::now() < end)
                taker.step();
            return done();
        };
        if (!runUntil([&] { return conmonListed(taker.tree(), "Device-A"); },
                      std::chrono::seconds(10)))
            return result;
        std::optional<Flood> flood;
        if (plan.names > 0) {
            const auto starved = plan.round * plan.starvedRounds;
            const auto start = std::chrono::steady_clock::now();
            flood.emplace(*responder, plan.names, plan.names * plan.types.size() / kNamesPerPiece,
                          plan.round, plan.types, plan.rounds);
            for (int loss = 1; loss <= 2; ++loss) {
                std::this_thread::sleep_until(start + starved * loss / 3);
                taker.restart();
            }
            while (flood->roundsSent() < plan.starvedRounds)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            taker.restart();
        }
        result.complete = true;
        result.heapMegabytes = (static_cast<double>(heapInUse()) - heapBefore) / 1e6;
        const auto end = std::chrono::steady_clock::now();
        auto nextAdvert = end;
        const auto both = [&] {
            if (std::chrono::steady_clock::now() >= nextAdvert) {
                responder->add(conmonDevice("Device-B", "deviceb", false));
                nextAdvert += std::chrono::seconds(quickBenchmarkRun() ? 1 : 5);
            }
            return conmonListed(taker.tree(), "Device-A") && conmonListed(taker.tree(), "Device-B");
        };
        if (runUntil(both, std::chrono::seconds(60))) {
            result.listedSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
        }
    }
    mdnsQuerierReset();
    return result;
}

// Judges the plan's flood against the floor of the same run, A and B announced into the browse
// without a flood; and the process's peak resident memory while the flood runs.
void measureStarvingFlood(benchmark::State& state, const StarvingPlan& plan) {
    for (auto _ : state) {
        resetPeakResident();
        const Starved program = starvingFlood(plan);
        const double peak = peakResidentMebibytes();
        const Starved floor = starvingFlood({});
        if (!program.complete || !floor.complete) {
            state.SkipWithError("device A was not listed before the flood within 10 s");
            return;
        }
        if (program.listedSeconds < 0 || floor.listedSeconds < 0) {
            state.SkipWithError("devices A and B were not both listed within 60 s");
            return;
        }
        state.SetIterationTime(program.listedSeconds);
        state.counters[kRatio] = program.listedSeconds / floor.listedSeconds;
        state.counters[kFloorMicroseconds] = floor.listedSeconds * 1e6;
        state.counters["listed_ms"] = program.listedSeconds * 1e3;
        state.counters["heap_mb"] = program.heapMegabytes;
        state.counters["peak_rss_mib"] = peak;
    }
}

// The sustained flood's made-up ConMon names, once, the worker starved throughout.
void BM_StarvingFloodWithLinkLosses(benchmark::State& state) {
    const std::size_t names = sustainedNames();
    measureStarvingFlood(state, {.names = names,
                                 .types = {kConMonType},
                                 .round = std::chrono::microseconds(names * 1000000 / kFloodRate)});
}
BENCHMARK(BM_StarvingFloodWithLinkLosses)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 16,000 made-up names of each of three types (media and ConMon devices, HTTP services), the
// same names sent again every 1.5 s: for 9 s (3 s in a quick run) into the starved worker, then
// on while it runs, until A and B are listed. A name announced again is reported to the browse
// again at each round, since it never resolves.
void BM_RepeatedNamesIntoAStarvedWorker(benchmark::State& state) {
    const std::size_t starved = quickBenchmarkRun() ? 2 : 6;
    measureStarvingFlood(state, {.names = 16000,
                                 .types = {kType, kConMonType, "_http._tcp"},
                                 .round = std::chrono::milliseconds(1500),
                                 .starvedRounds = starved,
                                 .rounds = starved + 40});  // the 60 s the run waits after
}
BENCHMARK(BM_RepeatedNamesIntoAStarvedWorker)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "100,000-PTR flood: browse and querier CPU <= 3x the querier alone", .benchmark = "BM_PtrFloodIntoTheBrowse/manual_time", .atMost = 3},
    {.goal = "100,000-PTR flood: worker CPU <= 500 ms", .benchmark = "BM_PtrFloodIntoTheBrowse/manual_time", .counter = "worker_cpu_ms", .atMost = 500},
    {.goal = "100,000-PTR flood: longest event-loop step <= 1,000 ms", .benchmark = "BM_PtrFloodIntoTheBrowse/manual_time", .counter = "longest_step_ms", .atMost = 1000},
    {.goal = "2,000,000 names in 10 s into a worker with a twentieth of a CPU: heap <= 2x the querier alone", .benchmark = "BM_SustainedFloodIntoASlowWorker/manual_time", .atMost = 2},
    {.goal = "a device announced after that flood: listed <= 15,000 ms in every repetition", .benchmark = "BM_SustainedFloodIntoASlowWorker/manual_time", .counter = "listed_ms", .atMost = 15000, .worst = true},
    {.goal = "that flood into a starved worker with two link losses: A and B listed <= 15,000 ms after it", .benchmark = "BM_StarvingFloodWithLinkLosses/manual_time", .counter = "listed_ms", .atMost = 15000},
    {.goal = "that flood into a starved worker with two link losses: peak memory <= 230 MiB", .benchmark = "BM_StarvingFloodWithLinkLosses/manual_time", .counter = "peak_rss_mib", .atMost = 230},
    {.goal = "48,000 names over three types sent again every 1.5 s into a starved worker with two link losses: A and B listed <= 15,000 ms after it starves no more", .benchmark = "BM_RepeatedNamesIntoAStarvedWorker/manual_time", .counter = "listed_ms", .atMost = 15000},
    {.goal = "those repeated names: peak memory <= 230 MiB", .benchmark = "BM_RepeatedNamesIntoAStarvedWorker/manual_time", .counter = "peak_rss_mib", .atMost = 230},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

// Discovery of 1,000 devices through the DNS-SD layer: the responder on loopback advertises
// each device's arc, cmc and chan services; the benchmark browses the three types and resolves
// every instance (at most 64 resolves at once). Reported against the floor of the same run:
// the time the responder takes to answer the same three browse queries to a bare socket that
// only drains them.
// Also the querier's memory (heap in use) and thread CPU time per cached record.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_report.h"
#include "peers/mdns/mdns_loopback.h"
#include "platform/dnssd/dns_sd.h"
#include "platform/dnssd/mdns_querier.h"

namespace {

constexpr int kDevices = 1000;
constexpr std::size_t kMaxResolves = 64;
const char* const kTypes[] = {"_netaudio-arc._udp", "_netaudio-cmc._udp", "_netaudio-chan._udp"};

void advertise(MdnsResponder& responder) {
    for (int i = 0; i < kDevices; ++i) {
        for (const char* type : kTypes) {
            MdnsResponder::Service service;
            service.instance =
                std::string(type[10] == 'h' ? "01@" : "") + "device-" + std::to_string(i);
            service.type = type;
            service.host = "device-" + std::to_string(i);
            service.port = 4440;
            service.txt = {"arcp_vers=4.2.1", "mf=harbrook", "model=_0102", "id=0011223344556677"};
            service.address = htonl(0x0A000000 | static_cast<uint32_t>(i + 1));
            service.ttl = 4500;
            responder.add(service, false);
        }
    }
}

struct Discovery {
    std::deque<std::pair<std::string, std::string>> waiting;  // instance, type
    std::map<DNSServiceRef, bool> resolving;
    std::size_t browsed = 0;
    std::size_t resolved = 0;
};

void onBrowse(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType, const char* name,
              const char* type, const char*, void* context) {
    auto* discovery = static_cast<Discovery*>(context);
    if (!(flags & kDNSServiceFlagsAdd)) return;
    ++discovery->browsed;
    discovery->waiting.emplace_back(name, type);
}

void onResolve(DNSServiceRef ref, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
               const char*, uint16_t, uint16_t, const unsigned char*, void* context) {
    auto* discovery = static_cast<Discovery*>(context);
    ++discovery->resolved;
    discovery->resolving.erase(ref);
    DNSServiceRefDeallocate(ref);
}

void BM_DiscoverThousandDevices(benchmark::State& state) {
    for (auto _ : state) {
        MdnsResponder floorResponder({loopbackAddress(2)});
        advertise(floorResponder);
        const double floor =
            responderAnswerSeconds(floorResponder, {kTypes[0], kTypes[1], kTypes[2]});
        if (floor <= 0) {
            state.SkipWithError("the responder did not answer the floor's queries");
            return;
        }
        auto responder = makeLoopbackResponder();
        advertise(*responder);
        mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
        const std::size_t heapBefore = mallinfo2().uordblks;

        Discovery discovery;
        const auto start = std::chrono::steady_clock::now();
        std::vector<DNSServiceRef> browses;
        for (const char* type : kTypes) {
            DNSServiceRef ref = nullptr;
            DNSServiceBrowse(&ref, 0, kLoopbackInterfaceA, type, "local.", onBrowse, &discovery);
            browses.push_back(ref);
        }
        connectResponder(*responder);
        const std::size_t expected = 3u * kDevices;
        const auto deadline = start + std::chrono::seconds(60);
        double browsedSeconds = 0;
        while (discovery.resolved < expected && std::chrono::steady_clock::now() < deadline) {
            while (discovery.resolving.size() < kMaxResolves && !discovery.waiting.empty()) {
                const auto [name, type] = discovery.waiting.front();
                discovery.waiting.pop_front();
                DNSServiceRef ref = nullptr;
                if (DNSServiceResolve(&ref, 0, kLoopbackInterfaceA, name.c_str(), type.c_str(),
                                      "local.", onResolve, &discovery) == kDNSServiceErr_NoError) {
                    discovery.resolving.emplace(ref, true);
                }
            }
            std::vector<pollfd> watched;
            std::vector<DNSServiceRef> refs(browses);
            for (const auto& item : discovery.resolving)
                refs.push_back(item.first);
            for (DNSServiceRef ref : refs)
                watched.push_back({DNSServiceRefSockFD(ref), POLLIN, 0});
            if (browsedSeconds == 0 && discovery.browsed == expected) {
                browsedSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            if (::poll(watched.data(), watched.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < refs.size(); ++i) {
                if (watched[i].revents & POLLIN) DNSServiceProcessResult(refs[i]);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const MdnsQuerierStats stats = mdnsQuerierStats();
        const std::size_t heapAfter = mallinfo2().uordblks;
        state.SetIterationTime(seconds);
        const double records = static_cast<double>(stats.cachedRecords);
        state.counters["resolved"] = static_cast<double>(discovery.resolved);
        state.counters["cached_records"] = records;
        state.counters[kFloorMicroseconds] = floor * 1e6;
        state.counters["browsed_ms"] = browsedSeconds * 1e3;
        state.counters[kRatio] = seconds / floor;
        state.counters["heap_bytes_per_record"] =
            static_cast<double>(heapAfter - heapBefore) / records;
        state.counters["querier_cpu_us_per_record"] =
            static_cast<double>(stats.threadCpuMicroseconds) / records;
        state.counters["packets_received"] = static_cast<double>(stats.packetsReceived);
        for (auto& item : discovery.resolving)
            DNSServiceRefDeallocate(item.first);
        for (DNSServiceRef ref : browses)
            DNSServiceRefDeallocate(ref);
        mdnsQuerierReset();
    }
}
BENCHMARK(BM_DiscoverThousandDevices)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The querier's thread CPU for a flood of PTR records of the browsed type that carry the
// cache-flush bit, against the same flood without it (the floor, same run): a hostile flush
// bit must not make the querier scan its cache per record. Goal: at most 5 times the floor.
constexpr std::size_t kFlood = 10000;

// CPU seconds of the querier's thread for one flood; 0 when packets were lost.
double floodCpuSeconds(bool cacheFlush) {
    auto responder = makeLoopbackResponder();
    mdnsQuerierConfigure(loopbackQuerierSettings(*responder));
    DNSServiceRef browse = nullptr;
    DNSServiceBrowse(
        &browse, 0, kLoopbackInterfaceA, kTypes[0], "local.",
        [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
           const char*, void*) {},
        nullptr);
    connectResponder(*responder);
    const int64_t before = mdnsQuerierStats().threadCpuMicroseconds;
    responder->flood(kTypes[0], kFlood, cacheFlush);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!mdnsExchangeQuiet(*responder, 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const MdnsQuerierStats stats = mdnsQuerierStats();
    const bool complete = stats.cachedRecords == kFlood;
    DNSServiceRefDeallocate(browse);
    mdnsQuerierReset();
    return complete ? static_cast<double>(stats.threadCpuMicroseconds - before) / 1e6 : 0;
}

void BM_CacheFlushFlood(benchmark::State& state) {
    for (auto _ : state) {
        const double plain = floodCpuSeconds(false);
        const double flush = floodCpuSeconds(true);
        state.SetIterationTime(flush);
        if (plain <= 0 || flush <= 0) {
            state.SkipWithError("the flood did not arrive whole");
            return;
        }
        state.counters[kFloorMicroseconds] = plain * 1e6;
        state.counters[kRatio] = flush / plain;
    }
}
BENCHMARK(BM_CacheFlushFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The discovery is reported with its ratio, never judged: the responder's own answering is
// the floor.
// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "discovery of 1,000 devices (DNS-SD layer) against the responder alone", .benchmark = "BM_DiscoverThousandDevices/manual_time"},
    {.goal = "querier CPU for a cache-flush PTR flood <= 5x the same flood without the bit", .benchmark = "BM_CacheFlushFlood/manual_time", .atMost = 5},
    {.goal = "mDNS datagrams in any minute after 1,000 devices are pulled <= 1,000", .benchmark = "BM_QueriesAfterThousandDevicesArePulled/manual_time", .counter = "worst_minute_datagrams", .atMost = 1000},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

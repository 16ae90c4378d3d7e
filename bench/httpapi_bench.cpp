// Polling 64 HTTP-API devices (M8613A: 8 channels, 3 values each, 1,536 reads a cycle): the
// CPU time of one poll cycle of the HTTP-API service (the reads over the one HTTP client on the
// service's lanes, the JSON, the comparison with the values last read), against its floor
// measured in the same run: the same number of HTTP exchanges with the same stand-in devices
// by a bare client (a fixed request written to a kept-alive socket, the reply read up to its
// Content-Length). The stand-in devices serve on threads of their own.
//
// Counters: "cpu_ms" the process's CPU time per cycle, "floor_cpu_ms" the process's for the bare
// client's same exchanges (measured right after): both take in the stand-ins' serving, and the
// service's work is spread over its thread and its lanes. "cpu_ratio" is the one over the other;
// the ratio line below compares the wall times. "cycle_ms" is the wall time of a cycle (goal: at
// most 3 times the bare exchanges'); "period_held" is 1 when it stays within the service's pass
// interval (2 s), so a cycle never delays the next pass.
//
// The stop of the service while it polls a device that answers each read in 3 s: "stop_ms" the
// time from the stop to the thread's end, which the window thread waits at exit (goal: at most
// 1 s; a stop used to wait for the whole pass, about two minutes for one such device).
//
// How soon a device is listed when names whose hosts never answer came before it: 16 maker
// adverts (as many as the discovery looks up at once), each host with 8 addresses that accept
// and never reply, then a real device's advert, with the program's own time-outs: "listed_ms"
// the wall time from the advert until the device is listed reachable (goal: at most 15 s),
// against the floor of the same run, the same device announced alone.
//
// How soon a device announced once is listed while made-up names nobody answers (4,096: more
// than the lookups and the waiting list hold; 50,000: more than half the querier's cache) are
// sent again every 1.5 s, each repeat reported again by the querier, with the program's own
// time-outs: "listed_ms" from the advert until the device is listed (goal: at most 15 s; it
// waits for the first lookup to end, 5 s; before, the repeats went ahead of it and it was not
// listed within 60 s), against the device alone; "peak_rss_mib" the process's peak resident
// memory (run the benchmark alone for the figure of the flood).
//
// How soon a device announced once with its whole advert is listed in the middle of a one-off
// burst of 100,000 made-up names nobody answers (50,000 before it, 50,000 after; more than the
// querier's cache holds): "listed_ms" from the advert until it is listed (goal: at most 15 s;
// its lookup is answered from the cache and goes before the names that wait for the network;
// before, it waited for every name on one side of it, hours), against the device alone.
//
// How soon a device is listed reachable when the thread that steps the discovery (the worker)
// was held 10 s or 30 s while the device's probe was under way, the device answering at once:
// "listed_ms" from the end of the hold until the device is listed reachable (goal: at most
// 15 s; before, the probe's time-outs ran on through the hold and the device was listed
// unreachable for good), against the same device answering without a hold.
//
// A device pulled without a goodbye and another unit of its kind (its own name, host and serial)
// taking its address and port 2 s later, with the program's times (the querier's 10-s
// reconfirmation included): from that unit's listing on, the pulled device's version read and its
// identify key written every 250 ms for 20 s (1 s in a quick run). "answered_by_other" the reads
// the other unit answered, "writes_at_other" the writes that reached it, "shown_reachable" the
// samples in which the pulled device was listed reachable (goal: 0 each; before, 40, 40 and 40 of
// 80, the last read answered 9.8 s after the listing).
//
// What 1,000 listed devices cost while nothing changes (every one followed): the CPU time per
// minute of the discovery's steps and of the querier's thread, without the stepping loop's own
// turns, against the same with 10 devices measured right after (goal: at most 6 times), and the
// descriptors the process holds beyond the 10 devices' (goal: at most 100; each followed device
// used to hold two, and only 128 were followed).
//
// What 300 and 1,000 devices polled with the program's times (a round every 2 s) cost in
// connections, each on a stand-in of its own whose server keeps connections, over 60 s:
// "connections_per_device" the connections the stand-ins took per device (goal: at most 2; the
// transport used to keep 256 endpoints' connections, and beyond them every read made one),
// "requests_per_device" the reads they took, "round_s" how long a round of a device's reads took.
//
// Three devices whose windows read all their settings every 2 s (or at once when a read took
// longer), the service with the program's times, once for 60 s with every device answering and
// once for 180 s with one of them losing 15 % of its requests (taken and never answered; 3 s
// each in a quick run): "healthy_ratio" the whole reads a minute of the two others' windows in the
// lossy run against the clean one (goal: at least 0.9; before, a lost request held every device's
// reads for its 8-s bound, 0.31 measured from outside), "lossy_completed" the share of the lossy
// device's window's reads answered with a reply (goal: at least 0.7; before, 1 in 28) of the
// "lossy_reads" that ended in the run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_report.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "comm/httpapi/http_api_json.h"
#include "comm/response_code.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/httpapi/http_api_stack.h"
#include "platform/descriptor_limit.h"
#include "settings/current_device.h"

namespace {

constexpr int kDevices = 64;
constexpr int kStandIns = 8;  // devices share stand-ins, eight each
constexpr int kChannels = 8;
constexpr const char* kKeys[] = {"_oem_custom_tree.mic_inputs.gain",
                                 "_oem_custom_tree.mic_inputs.p48",
                                 "_oem_custom_tree.mic_inputs.hpf"};
constexpr int kReadsPerCycle = kDevices * kChannels * 3;

std::string keyPath(const char* key, int channel) {
    return std::string(key) + "[" + std::to_string(channel) + "]";
}

// A stand-in serving every key of an 8613A, and a management address of its own, which tells its
// unit apart without asking its host over mDNS (the records below are made without adverts).
constexpr char kStandInManagement[] = "10.1.1.9";
std::unique_ptr<HttpApiDevice> makeStandIn() {
    auto standIn = std::make_unique<HttpApiDevice>();
    standIn->setValue(kManagementAddressKey, std::string("\"") + kStandInManagement + "\"");
    for (const char* key : kKeys) {
        for (int channel = 0; channel < kChannels; ++channel)
            standIn->setValue(keyPath(key, channel), std::to_string(channel));
    }
    return standIn;
}

// Device `i` served by the stand-in: its discovery record, and the device object registered
// with the service and connected.
DevicePtr addDevice(DanteDnssd& discovery, DnssdAPI& service, const HttpApiDevice& standIn, int i) {
    DanteDnssdDevice record;
    record.serviceName = "bench " + std::to_string(i);
    record.hostName = "bench-" + std::to_string(i);
    record.model = "8613A";
    record.ip = standIn.address();
    record.port = standIn.port();
    record.endpoints = {{standIn.address(), standIn.port(), DanteDnssdEndpoint::Primary, true}};
    record.managementIp = kStandInManagement;
    record.reachable = record.online = record.active = true;
    discovery.addRecord(record);

    DeviceIdentity identity;
    identity.deviceName = L"bench " + std::to_wstring(i);
    identity.defaultName = L"bench-" + std::to_wstring(i);
    identity.modelNumber = L"8613A";
    DevicePtr device = createDeviceModel(identity);
    g_currentDevice = nullptr;
    device->localList->setInt(0, 1);
    service.registerDevice(identity.deviceName, device.get());
    return device;
}

// The stand-ins with their values, the discovery records of the 64 devices and the service
// with the devices registered and connected.
class Fleet {
public:
    Fleet() {
        for (int i = 0; i < kStandIns; ++i)
            standIns.push_back(makeStandIn());
        for (int i = 0; i < kDevices; ++i)
            devices.push_back(addDevice(discovery, service, *standIns[i % kStandIns], i));
    }
    ~Fleet() {
        for (int i = 0; i < kDevices; ++i)
            service.unregisterDevice(L"bench " + std::to_wstring(i));
    }

    std::vector<std::unique_ptr<HttpApiDevice>> standIns;
    DanteDnssd discovery;
    DnssdAPI service{discovery};
    std::vector<DevicePtr> devices;
};

// One kept-alive connection to a stand-in and its fixed read request.
class BareClient {
public:
    BareClient(const HttpApiDevice& standIn, const std::string& key) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(standIn.port());
        ::inet_pton(AF_INET, standIn.address().c_str(), &to.sin_addr);
        ok_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        const std::string body = httpApiReadBody(key);
        request_ =
            "GET /API/get_device_status HTTP/1.1\r\nHost: bench\r\nContent-Type: "
            "application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    ~BareClient() { ::close(socket_); }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    bool exchange() {
        if (!ok_ || ::send(socket_, request_.data(), request_.size(), MSG_NOSIGNAL) < 0)
            return false;
        std::string reply;
        char buffer[2048];
        std::size_t expected = std::string::npos;
        while (expected == std::string::npos || reply.size() < expected) {
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            reply.append(buffer, static_cast<std::size_t>(got));
            const std::size_t headerEnd = reply.find("\r\n\r\n");
            const std::size_t length = reply.find("Content-Length: ");
            if (headerEnd != std::string::npos && length != std::string::npos)
                expected = headerEnd + 4 + std::stoul(reply.substr(length + 16));
        }
        return true;
    }

private:
    int socket_ = -1;
    bool ok_ = false;
    std::string request_;
};

// CPU time of the process, in milliseconds.
double processCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The floor's exchanges of one cycle; false when a stand-in did not answer.
bool bareCycle(std::vector<std::unique_ptr<BareClient>>& clients) {
    for (int read = 0; read < kReadsPerCycle; ++read) {
        if (!clients[read % clients.size()]->exchange()) return false;
    }
    return true;
}

std::vector<std::unique_ptr<BareClient>> bareClients(const Fleet& fleet) {
    std::vector<std::unique_ptr<BareClient>> clients;
    for (const auto& standIn : fleet.standIns)
        clients.push_back(std::make_unique<BareClient>(*standIn, keyPath(kKeys[0], 1)));
    return clients;
}

void BM_PollCycleOf64Devices(benchmark::State& state) {
    Fleet fleet;
    fleet.service.pollOnce();  // the first cycle reports every value; the cycles measured none
    double wallMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuMs();
        fleet.service.pollOnce();
        cpuMs += processCpuMs() - cpuStart;
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    std::size_t requests = 0;
    for (const auto& standIn : fleet.standIns)
        requests += standIn->requestCount();
    const double cycles = static_cast<double>(state.iterations() + 1);
    state.counters["reads_per_cycle"] = static_cast<double>(requests) / cycles;
    // The floor's CPU time per cycle, in the same run.
    constexpr int kFloorCycles = 5;
    auto clients = bareClients(fleet);
    const double floorStart = processCpuMs();
    for (int i = 0; i < kFloorCycles; ++i) {
        if (!bareCycle(clients)) state.SkipWithError("a stand-in did not answer");
    }
    const double floorMs = (processCpuMs() - floorStart) / kFloorCycles;
    const double cycleCpuMs = cpuMs / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cycleCpuMs;
    state.counters["floor_cpu_ms"] = floorMs;
    state.counters["cpu_ratio"] = cycleCpuMs / floorMs;
    state.counters["cycle_ms"] = wallMs;
    state.counters["period_held"] = wallMs < 2000.0 ? 1 : 0;
}
BENCHMARK(BM_PollCycleOf64Devices)->Unit(benchmark::kMillisecond);

void BM_BareHttpExchangesOfACycle(benchmark::State& state) {
    Fleet fleet;
    auto clients = bareClients(fleet);
    for (auto _ : state) {
        if (!bareCycle(clients)) {
            state.SkipWithError("a stand-in did not answer");
            return;
        }
    }
}
BENCHMARK(BM_BareHttpExchangesOfACycle)->Unit(benchmark::kMillisecond);

void BM_StopDuringASlowPoll(benchmark::State& state) {
    const std::unique_ptr<HttpApiDevice> standIn = makeStandIn();
    standIn->setFault(HttpApiDevice::Fault::Slow, 3000);
    DanteDnssd discovery;
    DnssdAPI::Settings settings;
    settings.passInterval = std::chrono::milliseconds(20);
    DnssdAPI service(discovery, settings);
    const DevicePtr device = addDevice(discovery, service, *standIn, 0);
    double stopMs = 0;
    for (auto _ : state) {
        const std::size_t asked = standIn->requestCount();
        service.startThread();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (standIn->requestCount() == asked) {  // until a read is under way
            if (std::chrono::steady_clock::now() > bound) {
                state.SkipWithError("the service read nothing");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto start = std::chrono::steady_clock::now();
        service.stopAndJoin();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        stopMs += took.count() * 1e3;
    }
    state.counters["stop_ms"] = stopMs / static_cast<double>(state.iterations());
    service.unregisterDevice(L"bench 0");
}
BENCHMARK(BM_StopDuringASlowPoll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Seconds from `since` until the device "hb8613a-1" is listed reachable; below 0 when it was
// not within 60 s.
double secondsUntilReachable(const HttpApiStack& stack,
                             std::chrono::steady_clock::time_point since) {
    const auto listed = [&] {
        const auto record = stack.discovery.findDevice("hb8613a-1");
        return record.has_value() && record->reachable;
    };
    if (!waitFor(listed, std::chrono::seconds(60))) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A quick run's HTTP time-outs: the program's cut to a twentieth (a name's probes end within
// 400 ms), so that it checks a path without waiting out the program's bounds.
constexpr HttpApiTransport::Timeouts kQuickHttp{100, 600, 400};

// Seconds from a device's advert until it is listed reachable, after `silentNames` names whose
// hosts never answer had taken the lookups; below 0 when either did not happen in time.
// A quick run cuts the HTTP time-outs (kQuickHttp).
double secondsUntilListed(std::size_t silentNames) {
    DanteDnssd::Settings settings;
    if (quickBenchmarkRun()) settings.http = kQuickHttp;
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    const SilentHttpHosts silent;
    if (!stack.started() || !silent.ok()) return -1;
    silent.advertise(*stack.responder, silentNames);
    if (!waitFor([&] { return silent.requestCount() >= silentNames; })) return -1;
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    device.advertise(*stack.responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
    return secondsUntilReachable(stack, std::chrono::steady_clock::now());
}

void BM_DeviceListedAfterSilentHosts(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilListed, DanteDnssd::kConcurrentLookups);
}
BENCHMARK(BM_DeviceListedAfterSilentHosts)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seconds from the advert of a device announced once (its records are not sent again in answer
// to the browse's queries) until it is listed, while `names` made-up names (and `otherNames` of a
// type the Dante browse asks about, browsed here as the program does) are sent again every
// `every`, the first time before the advert; below 0 when it was not listed in time. A quick
// run cuts the DNS-SD time-out to a quarter.
double secondsUntilListedAmongRepeats(std::size_t names, std::size_t otherNames,
                                      std::chrono::milliseconds every) {
    DanteDnssd::Settings settings;
    if (quickBenchmarkRun()) settings.operationTimeout = std::chrono::milliseconds(1250);
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    if (!stack.started()) return -1;
    const QuerierHold danteBrowse(kOtherFloodType);
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    const auto listed = listedAmongRepeatedNames(
        stack, device, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"), names, names,
        std::chrono::seconds(60), names == 0 ? 0 : otherNames, every);
    return listed ? listed->count() : -1;
}

void reportPeakMemory(benchmark::State& state) {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    state.counters["peak_rss_mib"] = static_cast<double>(used.ru_maxrss) / 1024;
}

void BM_DeviceListedThroughRepeatedNames(benchmark::State& state) {
    measureListingAgainstFloor(
        state,
        [](std::size_t names) {
            return secondsUntilListedAmongRepeats(names, 0, std::chrono::milliseconds(1500));
        },
        static_cast<std::size_t>(state.range(0)));
    reportPeakMemory(state);
}
BENCHMARK(BM_DeviceListedThroughRepeatedNames)
    ->Arg(4096)
    ->Arg(50000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same beyond what the querier's cache holds (65,536 records, the types browsed counted
// together): arguments the HTTP-API names, the names of the other type, the period in ms.
void BM_DeviceListedThroughAFloodBeyondTheCache(benchmark::State& state) {
    const auto otherNames = static_cast<std::size_t>(state.range(1));
    const std::chrono::milliseconds every(state.range(2));
    measureListingAgainstFloor(
        state,
        [&](std::size_t names) { return secondsUntilListedAmongRepeats(names, otherNames, every); },
        static_cast<std::size_t>(state.range(0)));
    reportPeakMemory(state);
}
BENCHMARK(BM_DeviceListedThroughAFloodBeyondTheCache)
    ->Args({70000, 0, 1500})
    ->Args({50000, 16000, 1500})
    ->Args({150000, 0, 3000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seconds from the advert of a device announced once with its whole advert (PTR, SRV, TXT and
// address records, not sent again in answer to queries) in the middle of a burst of `names`
// made-up names nobody answers, sent once, half of them before it and half after; below 0 when
// it was not listed within 60 s.
double secondsUntilListedAmidABurst(std::size_t names) {
    HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{});
    if (!stack.started() || !sendMadeUpNames(stack, names / 2)) return -1;
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A Stage", "hb8613a-1");
    advert.answersQueries = false;
    device.advertise(*stack.responder, advert);
    const auto advertised = std::chrono::steady_clock::now();
    if (!sendMadeUpNames(stack, names - names / 2, kHttpServiceType, names / 2)) return -1;
    const auto listed = [&] { return stack.discovery.findDevice(advert.host).has_value(); };
    if (!waitFor(listed, std::chrono::seconds(60))) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - advertised).count();
}

void BM_DeviceListedAmidAOneOffBurst(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilListedAmidABurst,
                               static_cast<std::size_t>(state.range(0)));
    reportPeakMemory(state);
}
BENCHMARK(BM_DeviceListedAmidAOneOffBurst)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seconds from the end of a hold of `holdMs` of the stepping thread, taken while the device's
// probe was under way and the device answering at once, until the device is listed reachable;
// below 0 when it was not within 60 s. A quick run cuts the hold and the HTTP time-outs to a
// twentieth (kQuickHttp).
double secondsUntilReachableAfterAHold(std::size_t holdMs) {
    DanteDnssd::Settings settings;
    std::chrono::milliseconds hold(holdMs);
    if (quickBenchmarkRun()) {
        settings.http = kQuickHttp;
        hold /= 20;
    }
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    if (!stack.started()) return -1;
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    device.holdReplies();
    device.advertise(*stack.responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
    if (!waitFor([&] { return device.requestCount() > 0; }) || !stack.holdStepping()) return -1;
    device.letGo();
    std::this_thread::sleep_for(hold);
    stack.resumeStepping();
    return secondsUntilReachable(stack, std::chrono::steady_clock::now());
}

void BM_DeviceReachableAfterAHold(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilReachableAfterAHold,
                               static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DeviceReachableAfterAHold)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seconds from the announcement of a listed device on a new address (same port, no goodbye, its
// former address gone) until it is listed reachable there; below 0 when it was not within 60 s.
// With `moved` 0, the floor: the same device's first announcement on that address until it is
// listed. A quick run cuts the HTTP time-outs (kQuickHttp).
double secondsUntilListedWhereItMoved(std::size_t moved) {
    DanteDnssd::Settings settings;
    if (quickBenchmarkRun()) settings.http = kQuickHttp;
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    if (!stack.started()) return -1;
    auto former = std::make_unique<HttpApiDevice>("127.0.0.1");
    former->setValue(kInterfacesKey, "[]");
    if (moved != 0) {
        former->advertise(*stack.responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
        if (secondsUntilReachable(stack, std::chrono::steady_clock::now()) < 0) return -1;
    }
    HttpApiDevice device("127.0.0.2", former->port());
    device.setValue(kInterfacesKey, "[]");
    former.reset();
    const auto announced = std::chrono::steady_clock::now();
    device.advertise(*stack.responder,
                     HttpApiStack::advert("HB 8613A Stage", "hb8613a-1", "127.0.0.2"));
    const auto there = [&] {
        const auto record = stack.discovery.findDevice("hb8613a-1");
        return record.has_value() && record->reachable && record->ip == "127.0.0.2";
    };
    if (!waitFor(there, std::chrono::seconds(60))) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - announced).count();
}

void BM_MovedDeviceListedAtItsNewAddress(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilListedWhereItMoved, 1);
}
BENCHMARK(BM_MovedDeviceListedAtItsNewAddress)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seconds from the moment a device listed unreachable starts answering, right after a re-probe
// reached it once its re-probes had backed off to the longest interval, until it is listed
// reachable, while `silentNames` devices whose hosts take the connection and never reply are
// listed and probed again beside it; below 0 when either did not happen in time. The program's
// times scaled by 1/8 (a name's probes end within 1 s, re-probes from 0.5 s to 7.5 s apart), so
// that the goal of 70 s at the program's times is 8.75 s here; by 1/80 in a quick run.
double secondsUntilReachableAmongSilentHosts(std::size_t silentNames) {
    const long scale = quickBenchmarkRun() ? 80 : 8;
    DanteDnssd::Settings settings;
    settings.http = {2000 / scale, 12000 / scale, 8000 / scale};
    settings.firstReprobe = std::chrono::milliseconds(4000 / scale);
    settings.longestReprobe = std::chrono::milliseconds(60000 / scale);
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    const SilentHttpHosts silent;
    if (!stack.started() || !silent.ok()) return -1;
    silent.advertise(*stack.responder, silentNames);
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    device.setFault(HttpApiDevice::Fault::Silent);
    device.advertise(*stack.responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
    // Its lookup's probe, then re-probes 0.5, 1, 2 and 4 s apart; the next comes 7.5 s after
    // (a tenth of those in a quick run).
    if (!waitFor([&] { return device.requestCount() >= 5; }, std::chrono::seconds(120))) return -1;
    const std::size_t probes = device.requestCount();
    if (!waitFor([&] { return device.requestCount() > probes; }, std::chrono::seconds(60)))
        return -1;
    device.setFault(HttpApiDevice::Fault::None);
    return secondsUntilReachable(stack, std::chrono::steady_clock::now());
}

void BM_DeviceReachableAmongSilentHosts(benchmark::State& state) {
    measureListingAgainstFloor(state, secondsUntilReachableAmongSilentHosts,
                               static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DeviceReachableAmongSilentHosts)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulledDevicesAddressTakenOver(benchmark::State& state) {
    for (auto _ : state) {
        HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{});
        auto pulled = std::make_unique<HttpApiDevice>("127.0.0.1");
        pulled->setValue(kInterfacesKey, "[]");
        pulled->setValue(kVersionKey, R"("2.4")");
        pulled->advertise(*stack.responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
        if (!stack.started() ||
            secondsUntilReachable(stack, std::chrono::steady_clock::now()) < 0) {
            state.SkipWithError("the device was not listed");
            return;
        }
        const std::uint16_t port = pulled->port();
        stack.responder->remove("HB 8613A Stage", kHttpServiceType, true);
        pulled.reset();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        HttpApiDevice other("127.0.0.1", port);
        other.setValue(kInterfacesKey, "[]");
        other.setValue(kVersionKey, R"("9.1")");
        MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A Desk", "hb8613a-2");
        std::replace(advert.txt.begin(), advert.txt.end(), std::string("serial:4711"),
                     std::string("serial:4712"));
        other.advertise(*stack.responder, advert);
        const auto listed = [&](const char* host) {
            const auto record = stack.discovery.findDevice(host);
            return record.has_value() && record->reachable;
        };
        if (!waitFor([&] { return listed("hb8613a-2"); }, std::chrono::seconds(60))) {
            state.SkipWithError("the other unit was not listed");
            return;
        }
        HttpApiTransport transport(DanteDnssd::Settings{}.http);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(quickBenchmarkRun() ? 1 : 20);
        std::size_t answeredByOther = 0;
        std::size_t shownReachable = 0;
        while (std::chrono::steady_clock::now() < end) {
            bool reached = false;
            const auto value =
                stack.discovery.getValue(transport, "hb8613a-1", kVersionKey, &reached);
            if (reached && value == "9.1") ++answeredByOther;
            stack.discovery.setValue(transport, "hb8613a-1", kIdentifyKey, "true");
            if (listed("hb8613a-1")) ++shownReachable;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        state.SetIterationTime(0);
        state.counters["answered_by_other"] = static_cast<double>(answeredByOther);
        state.counters["writes_at_other"] = static_cast<double>(other.writes().size());
        state.counters["shown_reachable"] = static_cast<double>(shownReachable);
    }
}
BENCHMARK(BM_PulledDevicesAddressTakenOver)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What `devices` listed HTTP-API devices cost while nothing changes: the CPU time per minute of
// the work that grows with the devices, the discovery's steps (its follows) and the querier's
// thread, measured apart from the stepping loop's own turns (its waits on the runtime's loop,
// the same for any number of devices, whose cost moves with the machine's load), and the
// process's open descriptors. Measured over 120 s once every device was listed and no lookup was
// under way (1 s in a quick run): a whole period of the querier's refreshes of the records it
// holds for the follows (TTL 120 s, asked again from 80 % of it), so that each record's refresh
// falls in it once, as in every two minutes of the program's. The devices are served by one
// stand-in on its own address; each has a host of its own.
struct IdleCost {
    double cpuSecondsPerMinute = -1;  // below 0: the devices were not all listed in time
    std::size_t descriptors = 0;
};

IdleCost idleCostOfListedDevices(std::size_t devices) {
    HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{});
    HttpApiDevice server("127.0.0.1");
    if (!stack.started() || !server.ok()) return {};
    server.setValue(kInterfacesKey, "[]");
    for (std::size_t i = 0; i < devices; ++i) {
        MdnsResponder::Service advert = HttpApiStack::advert(
            "HB 8613A " + std::to_string(i), "hb-" + std::to_string(i), "127.0.0.1");
        advert.port = server.port();
        stack.responder->add(advert);
    }
    const auto allListed = [&] {
        const auto listed = stack.discovery.listedDevices();
        return listed.size() == devices &&
               std::all_of(listed.begin(), listed.end(), [](const auto& d) { return d.reachable; });
    };
    if (!waitFor(allListed, std::chrono::seconds(120)) ||
        !waitFor([&] { return !stack.discovery.isBusy(); }))
        return {};
    const auto cpuSeconds = [&] {
        return stack.discoveryStepCpuSeconds() +
               static_cast<double>(mdnsQuerierStats().threadCpuMicroseconds) / 1e6;
    };
    const std::chrono::seconds window(quickBenchmarkRun() ? 1 : 120);
    const double before = cpuSeconds();
    const std::size_t descriptors = openDescriptors();
    std::this_thread::sleep_for(window);
    return {(cpuSeconds() - before) * 60.0 / static_cast<double>(window.count()), descriptors};
}

// The idle cost of state.range(0) listed devices against the same with 10 (the floor), measured
// one after the other in each iteration: "ratio" the CPU time per minute over the floor's,
// "cpu_ms_per_min" and "floor_cpu_ms_per_min" the two, "extra_fds" the descriptors the process
// holds beyond the floor's (goal: at most 100; each followed device used to hold two).
void BM_IdleCostOfListedDevices(benchmark::State& state) {
    RatioOfPairs ratio;
    double cpu = 0, floorCpu = 0, extra = 0;
    for (auto _ : state) {
        const IdleCost program = idleCostOfListedDevices(static_cast<std::size_t>(state.range(0)));
        const IdleCost floor = idleCostOfListedDevices(10);
        if (program.cpuSecondsPerMinute < 0 || floor.cpuSecondsPerMinute < 0) {
            state.SkipWithError("the devices were not all listed within 120 s");
            return;
        }
        state.SetIterationTime(program.cpuSecondsPerMinute);
        ratio.add(program.cpuSecondsPerMinute, floor.cpuSecondsPerMinute);
        cpu += program.cpuSecondsPerMinute;
        floorCpu += floor.cpuSecondsPerMinute;
        extra += static_cast<double>(program.descriptors) - static_cast<double>(floor.descriptors);
    }
    if (!ratio.report(state)) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_min"] = cpu * 1000 / iterations;
    state.counters["floor_cpu_ms_per_min"] = floorCpu * 1000 / iterations;
    state.counters["extra_fds"] = extra / iterations;
}
BENCHMARK(BM_IdleCostOfListedDevices)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// state.range(0) devices polled by the service with the program's times for 60 s (2 s in a quick
// run), each served by a stand-in of its own that keeps its connections: the connections and reads
// the stand-ins took per device, and the time a round of a device's reads took (the window over
// the reads of one of its keys).
void BM_ConnectionsOfPolledDevices(benchmark::State& state) {
    const auto devices = static_cast<std::size_t>(state.range(0));
    // As the program does at its start: each stand-in holds three descriptors and its connection.
    raiseOpenDescriptorLimit(2 * HttpApiTransport::kMostKeptConnections);
    const std::chrono::seconds window(quickBenchmarkRun() ? 2 : 60);
    double connections = 0, requests = 0, rounds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<HttpApiDevice>> standIns;
        DanteDnssd discovery;
        DnssdAPI service{discovery};
        std::vector<DevicePtr> objects;
        for (std::size_t i = 0; i < devices; ++i) {
            standIns.push_back(makeStandIn());
            if (!standIns.back()->ok()) {
                state.SkipWithError("a stand-in could not listen");
                return;
            }
            objects.push_back(addDevice(discovery, service, *standIns.back(), static_cast<int>(i)));
        }
        service.startThread();
        std::this_thread::sleep_for(window);
        service.stopAndJoin();
        for (std::size_t i = 0; i < devices; ++i)
            service.unregisterDevice(L"bench " + std::to_wstring(i));
        for (const auto& standIn : standIns) {
            connections += static_cast<double>(standIn->connectionCount());
            requests += static_cast<double>(standIn->requestCount());
            rounds += static_cast<double>(standIn->readsOf(keyPath(kKeys[0], 0)));
        }
        state.SetIterationTime(static_cast<double>(window.count()));
    }
    const double polled = static_cast<double>(devices * state.iterations());
    state.counters["connections_per_device"] = connections / polled;
    state.counters["requests_per_device"] = requests / polled;
    state.counters["round_s"] =
        rounds > 0 ? static_cast<double>(window.count()) * polled / rounds : 0.0;
}
BENCHMARK(BM_ConnectionsOfPolledDevices)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A window's whole reads of its device: asked every 2 s, or at once when the last reply came
// later; the replies counted until `counting` ends.
class WindowReads {
public:
    WindowReads(DnssdAPI& service, HarbrookDevice& device, const std::atomic<bool>& counting)
        : service_(service), device_(device), counting_(counting) {}

    // Asks again when it is time.
    void tick(std::chrono::steady_clock::time_point now) {
        if (waiting_ || now < nextAsk_) return;
        waiting_ = true;
        nextAsk_ = now + std::chrono::seconds(2);
        DeviceRequest read;
        read.kind = GetAllDeviceSettingsId;
        read.identity = identityOf(device_);
        read.device = &device_;
        read.callback = [this](const std::wstring&, int, const HBMsgPacket& reply) {
            const auto& bytes = reply.bytes();
            const bool answered = bytes.size() > 2 && bytes[2] == ResponseOk;
            if (counting_) ++(answered ? completed_ : failed_);
            waiting_ = false;
        };
        service_.queueRequest(std::move(read));
    }
    int completed() const { return completed_; }
    int failed() const { return failed_; }

private:
    DnssdAPI& service_;
    HarbrookDevice& device_;
    const std::atomic<bool>& counting_;
    std::atomic<bool> waiting_{false};
    std::atomic<int> completed_{0};
    std::atomic<int> failed_{0};
    std::chrono::steady_clock::time_point nextAsk_{};
};

struct WindowsRun {
    double healthyPerMinute = 0;  // the healthy windows' whole reads, each
    double lossyCompleted = 0;    // the share of the first window's reads answered
    int lossyReads = 0;           // the first window's reads that ended
};

// Three devices polled with the program's times, a window reading each, the first device losing
// `loss` of its requests, for `window`.
WindowsRun windowsBesideALossyDevice(double loss, std::chrono::seconds window) {
    constexpr int kWindows = 3;
    std::vector<std::unique_ptr<HttpApiDevice>> standIns;
    DanteDnssd discovery;
    DnssdAPI service{discovery};
    std::vector<DevicePtr> objects;
    for (int i = 0; i < kWindows; ++i) {
        standIns.push_back(makeStandIn());
        objects.push_back(addDevice(discovery, service, *standIns.back(), i));
    }
    standIns.front()->loseAtRandom(loss);
    std::atomic<bool> counting{true};
    std::vector<std::unique_ptr<WindowReads>> windows;
    for (const DevicePtr& object : objects)
        windows.push_back(std::make_unique<WindowReads>(service, *object, counting));
    service.startThread();
    const auto end = std::chrono::steady_clock::now() + window;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        for (const auto& reads : windows)
            reads->tick(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The reads the stop ends are none of the run's.
    counting = false;
    service.stopAndJoin();
    for (int i = 0; i < kWindows; ++i)
        service.unregisterDevice(L"bench " + std::to_wstring(i));
    WindowsRun run;
    for (int i = 1; i < kWindows; ++i)
        run.healthyPerMinute += windows[i]->completed();
    run.healthyPerMinute /= (kWindows - 1) * static_cast<double>(window.count()) / 60;
    run.lossyReads = windows.front()->completed() + windows.front()->failed();
    run.lossyCompleted = run.lossyReads > 0
                             ? static_cast<double>(windows.front()->completed()) / run.lossyReads
                             : 0.0;
    return run;
}

// A clean run of 60 s, then a lossy one of 180 s: a whole read of the lossy device takes about
// 40 s (each lost request holds it for its 8-s bound, and it is asked again a second later).
void BM_WindowsBesideALossyDevice(benchmark::State& state) {
    const std::chrono::seconds clean(quickBenchmarkRun() ? 3 : 60);
    const std::chrono::seconds lossy(quickBenchmarkRun() ? 3 : 180);
    double healthy = 0, cleanRate = 0, completed = 0, lossyReads = 0;
    for (auto _ : state) {
        const WindowsRun cleanRun = windowsBesideALossyDevice(0, clean);
        const WindowsRun lossyRun = windowsBesideALossyDevice(0.15, lossy);
        cleanRate += cleanRun.healthyPerMinute;
        healthy += lossyRun.healthyPerMinute;
        completed += lossyRun.lossyCompleted;
        lossyReads += lossyRun.lossyReads;
        state.SetIterationTime(static_cast<double>((clean + lossy).count()));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["healthy_ratio"] = cleanRate > 0 ? healthy / cleanRate : 0.0;
    state.counters["healthy_reads_per_min"] = healthy / iterations;
    state.counters["clean_reads_per_min"] = cleanRate / iterations;
    state.counters["lossy_completed"] = completed / iterations;
    state.counters["lossy_reads"] = lossyReads / iterations;
}
BENCHMARK(BM_WindowsBesideALossyDevice)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "HTTP-API poll cycle of 64 devices <= 3x its bare exchanges", .benchmark = "BM_PollCycleOf64Devices", .atMost = 3.0, .floor = "BM_BareHttpExchangesOfACycle"},
    {.goal = "HTTP-API service stop during a slow device's poll <= 1000 ms", .benchmark = "BM_StopDuringASlowPoll/manual_time", .counter = "stop_ms", .atMost = 1000.0},
    {.goal = "HTTP-API device announced after 16 silent hosts: listed <= 15,000 ms", .benchmark = "BM_DeviceListedAfterSilentHosts/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced after 16 silent hosts against the device alone", .benchmark = "BM_DeviceListedAfterSilentHosts/manual_time"},
    {.goal = "HTTP-API device announced once among 4,096 repeated names: listed <= 15,000 ms", .benchmark = "BM_DeviceListedThroughRepeatedNames/4096/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once among 4,096 repeated names against the device alone", .benchmark = "BM_DeviceListedThroughRepeatedNames/4096/manual_time"},
    {.goal = "HTTP-API device announced once among 50,000 repeated names: listed <= 15,000 ms", .benchmark = "BM_DeviceListedThroughRepeatedNames/50000/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once among 50,000 repeated names against the device alone", .benchmark = "BM_DeviceListedThroughRepeatedNames/50000/manual_time"},
    {.goal = "HTTP-API device announced once among 50,000 repeated names: peak memory", .benchmark = "BM_DeviceListedThroughRepeatedNames/50000/manual_time", .counter = "peak_rss_mib"},
    {.goal = "HTTP-API device announced once among 70,000 repeated names: listed <= 15,000 ms", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/70000/0/1500/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once among 70,000 repeated names against the device alone", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/70000/0/1500/manual_time"},
    {.goal = "HTTP-API device announced once among 70,000 repeated names: peak memory", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/70000/0/1500/manual_time", .counter = "peak_rss_mib"},
    {.goal = "HTTP-API device announced once among 50,000 + 16,000 Dante repeated names: listed <= 15,000 ms", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/50000/16000/1500/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once among 150,000 names repeated every 3 s: listed <= 15,000 ms", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/150000/0/3000/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once among 150,000 names repeated every 3 s: peak memory", .benchmark = "BM_DeviceListedThroughAFloodBeyondTheCache/150000/0/3000/manual_time", .counter = "peak_rss_mib"},
    {.goal = "HTTP-API device announced once amid a one-off burst of 100,000 names: listed <= 15,000 ms", .benchmark = "BM_DeviceListedAmidAOneOffBurst/100000/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device announced once amid a one-off burst of 100,000 names against the device alone", .benchmark = "BM_DeviceListedAmidAOneOffBurst/100000/manual_time"},
    {.goal = "HTTP-API device answering during a 10 s hold of the worker: reachable <= 15,000 ms after it", .benchmark = "BM_DeviceReachableAfterAHold/10000/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device answering during a 10 s hold of the worker against no hold", .benchmark = "BM_DeviceReachableAfterAHold/10000/manual_time"},
    {.goal = "HTTP-API device answering during a 30 s hold of the worker: reachable <= 15,000 ms after it", .benchmark = "BM_DeviceReachableAfterAHold/30000/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API device answering during a 30 s hold of the worker against no hold", .benchmark = "BM_DeviceReachableAfterAHold/30000/manual_time"},
    {.goal = "HTTP-API device answering among 100 silent hosts (times / 8): reachable <= 8,750 ms after it", .benchmark = "BM_DeviceReachableAmongSilentHosts/100/manual_time", .counter = "listed_ms", .atMost = 8750.0},
    {.goal = "HTTP-API device answering among 100 silent hosts (times / 8) against the device alone", .benchmark = "BM_DeviceReachableAmongSilentHosts/100/manual_time"},
    {.goal = "HTTP-API listed device announced on a new address: listed there <= 15,000 ms", .benchmark = "BM_MovedDeviceListedAtItsNewAddress/manual_time", .counter = "listed_ms", .atMost = 15000.0},
    {.goal = "HTTP-API listed device announced on a new address against its first announcement there", .benchmark = "BM_MovedDeviceListedAtItsNewAddress/manual_time"},
    {.goal = "HTTP-API pulled device's address taken over: reads answered by the other unit < 1", .benchmark = "BM_PulledDevicesAddressTakenOver/manual_time", .counter = "answered_by_other", .atMost = 0.5},
    {.goal = "HTTP-API pulled device's address taken over: writes reaching the other unit < 1", .benchmark = "BM_PulledDevicesAddressTakenOver/manual_time", .counter = "writes_at_other", .atMost = 0.5},
    {.goal = "HTTP-API pulled device's address taken over: samples listed reachable < 1", .benchmark = "BM_PulledDevicesAddressTakenOver/manual_time", .counter = "shown_reachable", .atMost = 0.5},
    {.goal = "HTTP-API 1,000 listed devices idle: descriptors <= 100 above 10 devices'", .benchmark = "BM_IdleCostOfListedDevices/1000/manual_time", .counter = "extra_fds", .atMost = 100.0},
    {.goal = "HTTP-API 1,000 listed devices idle: CPU per minute of the discovery's steps and the querier <= 6x 10 devices'", .benchmark = "BM_IdleCostOfListedDevices/1000/manual_time", .atMost = 6.0},
    {.goal = "HTTP-API 300 polled devices keeping connections: connections per device in 60 s <= 2", .benchmark = "BM_ConnectionsOfPolledDevices/300/manual_time", .counter = "connections_per_device", .atMost = 2.0},
    {.goal = "HTTP-API 1,000 polled devices keeping connections: connections per device in 60 s <= 2", .benchmark = "BM_ConnectionsOfPolledDevices/1000/manual_time", .counter = "connections_per_device", .atMost = 2.0},
    {.goal = "HTTP-API windows beside a device losing 15 % of its requests: whole reads >= 0.9 of a clean run's", .benchmark = "BM_WindowsBesideALossyDevice/manual_time", .counter = "healthy_ratio", .atLeast = 0.9},
    {.goal = "HTTP-API window of a device losing 15 % of its requests: whole reads answered >= 0.7", .benchmark = "BM_WindowsBesideALossyDevice/manual_time", .counter = "lossy_completed", .atLeast = 0.7},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

// The round trip of one device request through the whole stack including the Dante worker
// thread: the request queue and its wake, the worker's turn, the ConMon link and client, the
// stand-in ConMon service (own thread), a simulated M614, and back through the receive checks
// to the request's callback, awaited by the thread that queued it. Its floor, timed in the same
// loop, is a bare UDP ping-pong on loopback between two threads.
//
// The goal guards against regressions: a round trip makes four thread hand-offs (the caller to
// the worker, the worker to the service, back, the worker to the caller) where the ping-pong
// makes two, and those hand-offs alone cost 1.8 to 2.4 times the ping-pong with no program
// logic at all; the whole round trip takes 1.9 to 3.1 times, pinned to one CPU (taskset -c 3)
// or to two (taskset -c 3,4). The goal sits just above, at 3.5x.
//
// The stop at exit (the time from the end of the main window to the end of the process, which
// the user waits): the worker stopped while it waits for the CONNECT of a reconnect to a hung
// service (2 s), after another thread (the device manager's, a configuration load's) asked for
// a subscription the service left unanswered (its wait ends with the lost connection), until
// the worker and that thread have ended. "stop_ms" (goal: at most 1 s; it took 2 to 4 s when the
// stop waited them out), against "floor_ms", the same stop with the service answering and no
// subscription waiting, in the same iteration.
//
// Requests per second with 1, 16, 64 and 256 simulated devices on the service: a batch of
// requests spread over the subscribed devices; "us_per_request" should stay flat as the devices
// grow. The ConMon client keeps at most 96 subscription entries (CONMON_RX_TABLE_SIZE), two per
// device, so at most 48 devices answer at a time; "answering" reports how many did.
//
// The release of 24 subscribed devices at once (a venue view closed, a rack gone from the
// network): from the first of the 24 unsubscribeDevice calls, on the bench thread, until the
// stand-in service has read all 48 UNSUBSCRIBE requests, which the worker hands the library as
// its request slots allow. Its floor, timed in the same iteration, is a bare library client on
// the bench thread sending the same 48 requests to the same service as its slots allow
// (ConMonReleaseFloor below). The figure a user feels is "release_ms"; the goal (at most 3x)
// guards the queue in front of the library: the program adds to the floor's work only the
// hand-over to the worker and its wake-ups on the responses.
//
// The return of open devices after a quick restart of the ConMon service (stopped and started
// again between two KEEPALIVEs, so that nothing sent is refused): with the program's link
// settings, from the restart until the service holds the subscriptions of 8 open devices
// again, which the worker's reconnect and the Connected callback make. The service says to the
// next KEEPALIVE (at most one interval, 3 s) that it does not know the client; the worker
// connects again at once. "resubscribed_ms" (goal: at most 4 s; the restart went unnoticed for
// ever before), against "floor_ms", a fresh start of the worker subscribing the same devices.
//
// Holds of the worker (a modal dialog pauses it) just after a burst of releases, at the phases
// of the ConMon watch: how many of them end with the service dropped although it answered
// everything; a user feels each one, as every subscription ends and is made again. The
// program's link settings are scaled down fivefold, so that a run takes a minute rather than
// five: a KEEPALIVE every 600 ms (3 s), a request time-out of 1 s (5 s), silence after 2 s
// (10 s); each hold lasts 1.5 to 1.75 keep-alive intervals (4.5 to 5.2 s), begins 0 to 480 ms
// after a KEEPALIVE went out, and follows the eight UNSUBSCRIBEs of four devices, answered
// during the hold, at once or halfway through it. An iteration makes 20 holds, each on a fresh
// worker; "kept_share" is the share after which the worker's first connection still stands
// (goal: all; 18 of 20 before the runtime measured its owner's holds instead of the watch
// guessing them from a late turn, which it did only past two intervals).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/udp_ping_pong.h"
#include "comm/conmon/dapi_step.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "worker/dante_services.h"

namespace {

using Clock = std::chrono::steady_clock;

// The floor of the release benchmark: a bare ConMon client of the library, driven on the
// calling thread, that subscribes or unsubscribes a list of devices' keep-alive and status
// channels itself, as many requests at a time as the library has request slots and the next
// ones as responses free them. It does the work of a release without the program: no queue in
// front of the library, no worker thread, no hand-over between threads.
class ConMonReleaseFloor {
public:
    explicit ConMonReleaseFloor(ConMonStandIn& service) : service_(service) {
        aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env_);
        dapi_runtime_new(env_, &runtime_);
        conmon_client_config config{};
        conmon_client_config_init(&config, "release_floor");
        config.server_address.sin.sin_port = htons(service.port());
        ok_ = conmon_client_new_with_env(env_, &config, &client_) == AUD_SUCCESS;
        if (!ok_) return;
        conmon_client_set_context(client_, this);
        ok_ = conmon_client_connect(client_, nullptr, nullptr) == AUD_SUCCESS &&
              stepUntil([this] { return conmon_client_is_local_ready(client_); });
        slots_ = conmon_client_get_free_request_slots(client_);
    }
    ~ConMonReleaseFloor() {
        if (client_ != nullptr) conmon_client_delete(client_);
        dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }
    ConMonReleaseFloor(const ConMonReleaseFloor&) = delete;
    ConMonReleaseFloor& operator=(const ConMonReleaseFloor&) = delete;

    bool ok() const { return ok_; }

    // Subscribes both channels of every device and waits for every response (the answers to
    // an earlier release first).
    bool subscribe(const std::vector<std::string>& names) {
        const std::size_t total = 2 * names.size();
        return stepUntil([&] { return conmon_client_get_free_request_slots(client_) == slots_; }) &&
               send(names, true) && stepUntil([&] { return responses_ == total; });
    }

    // Unsubscribes both channels of every device, until the service has read every request.
    bool unsubscribe(const std::vector<std::string>& names) {
        const std::size_t target = service_.count(CONMON_IPC_OPCODE_UNSUBSCRIBE) + 2 * names.size();
        return send(names, false) &&
               service_.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, target, kBound);
    }

private:
    static constexpr std::chrono::milliseconds kBound{10000};
    static constexpr std::chrono::milliseconds kStepWait{100};

    static void onResponse(conmon_client* client, conmon_client_request_id, aud_error) {
        ++static_cast<ConMonReleaseFloor*>(conmon_client_get_context(client))->responses_;
    }

    // Sends the requests, each as soon as the library has a slot for it.
    bool send(const std::vector<std::string>& names, bool subscribe) {
        responses_ = 0;
        std::vector<std::pair<std::uint16_t, const char*>> requests;
        for (const std::string& name : names) {
            requests.emplace_back(CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str());
            requests.emplace_back(CONMON_CHANNEL_TYPE_STATUS, name.c_str());
        }
        std::size_t next = 0;
        bool refused = false;
        const bool sent = stepUntil([&] {
            while (!refused && next < requests.size() &&
                   conmon_client_get_free_request_slots(client_) > 0) {
                const auto [type, name] = requests[next++];
                conmon_client_request_id id = nullptr;
                refused = (subscribe ? conmon_client_subscribe(client_, onResponse, &id, type, name)
                                     : conmon_client_unsubscribe(client_, onResponse, &id, type,
                                                                 name)) != AUD_SUCCESS;
            }
            return refused || next == requests.size();
        });
        return sent && !refused;
    }

    // Runs the client's loop (waiting for its socket) until the condition holds; bounded.
    template <typename Done>
    bool stepUntil(Done done) {
        const auto bound = std::chrono::steady_clock::now() + kBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            DapiStep(runtime_, kStepWait);
        }
        return true;
    }

    ConMonStandIn& service_;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    conmon_client* client_ = nullptr;
    std::size_t responses_ = 0;
    unsigned slots_ = 0;  // the request slots of an idle client
    bool ok_ = false;
};

// The worker started against the stand-in service, with `count` subscribed simulated devices;
// `link` may change the link's settings from the program's.
class WorkerStack {
public:
    explicit WorkerStack(int count, const std::function<void(ConMonAPI::Settings&)>& link = {}) {
        aud_platform_init();
        service_.start();
        for (int i = 0; i < count; ++i) {
            SimulatedDevice::Config config;
            config.name = L"bench-" + std::to_wstring(i);
            devices_.push_back(std::make_unique<SimulatedDevice>(service_, config));
        }
        DanteServices::Settings settings;
        settings.link.serverPort = service_.port();
        // No configuration manager here: its wait is kept short.
        settings.worker.configurationManager.connectTimeout = std::chrono::milliseconds(50);
        settings.worker.watchInterfaces = false;
        if (link) link(settings.link);
        services_ = std::make_unique<DanteServices>(std::move(settings));
        ok_ = services_->start() && services_->worker().isConnected();
        for (const auto& device : devices_) {
            if (subscribed_.size() == kMaxSubscribed) break;
            if (!services_->link().subscribeDevice(device->identity())) ok_ = false;
            subscribed_.push_back(device.get());
        }
    }
    ~WorkerStack() {
        services_.reset();
        devices_.clear();
        service_.stop();
    }
    WorkerStack(const WorkerStack&) = delete;
    WorkerStack& operator=(const WorkerStack&) = delete;

    bool ok() const { return ok_; }
    std::size_t answering() const { return subscribed_.size(); }
    ConMonStandIn& service() { return service_; }
    DanteWorker& worker() { return services_->worker(); }

    // Subscribes every device again (after a release).
    bool resubscribe() {
        for (const SimulatedDevice* device : subscribed_) {
            if (!services_->link().subscribeDevice(device->identity())) return false;
        }
        return true;
    }

    // Releases every device at once and waits until the service has read every UNSUBSCRIBE.
    bool release() {
        const std::size_t target =
            service_.count(CONMON_IPC_OPCODE_UNSUBSCRIBE) + 2 * subscribed_.size();
        for (const SimulatedDevice* device : subscribed_)
            services_->link().unsubscribeDevice(device->identity());
        return service_.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, target,
                                     std::chrono::seconds(10));
    }

    // Two subscription entries per device in the client's table of 96.
    static constexpr std::size_t kMaxSubscribed = CONMON_RX_TABLE_SIZE / 2;

    // Queues `count` GetVersionId requests, device after device, and waits for every reply.
    bool requests(int count) {
        int target = 0;
        {
            std::lock_guard lock(mutex_);
            target = replies_ + count;
        }
        for (int i = 0; i < count; ++i) {
            DeviceRequest request;
            request.kind = GetVersionId;
            request.identity = subscribed_[next_++ % subscribed_.size()]->identity();
            request.callback = [this](const std::wstring&, int, const HBMsgPacket& packet) {
                {
                    std::lock_guard lock(mutex_);
                    if (packet.length() > 2 && packet.at(2) == 0) ++replies_;
                }
                replied_.notify_one();
            };
            services_->api().queueRequest(std::move(request));
        }
        std::unique_lock lock(mutex_);
        return replied_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return replies_ >= target; });
    }

private:
    ConMonStandIn service_;
    std::vector<std::unique_ptr<SimulatedDevice>> devices_;
    std::vector<SimulatedDevice*> subscribed_;
    std::unique_ptr<DanteServices> services_;
    std::mutex mutex_;
    std::condition_variable replied_;
    int replies_ = 0;
    std::size_t next_ = 0;
    bool ok_ = false;
};

void BM_RequestRoundTripThroughTheWorker(benchmark::State& state) {
    PingPong pingPong;
    WorkerStack stack(1);
    if (!pingPong.ok() || !stack.ok()) {
        state.SkipWithError("the stack did not start against the stand-in service");
        return;
    }
    measureAgainstFloor(
        state, [&] { return stack.requests(1); }, [&] { return pingPong.roundTrip(); }, "no reply");
}
BENCHMARK(BM_RequestRoundTripThroughTheWorker)->UseManualTime();

void BM_RequestsPerSecondByDevices(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    constexpr int kBatch = 256;
    WorkerStack stack(devices);
    if (!stack.ok()) {
        state.SkipWithError("the stack did not start against the stand-in service");
        return;
    }
    const Clock::time_point start = Clock::now();
    std::int64_t done = 0;
    for (auto _ : state) {
        if (!stack.requests(kBatch)) {
            state.SkipWithError("a reply was missing");
            return;
        }
        done += kBatch;
    }
    state.SetItemsProcessed(done);
    state.counters["answering"] = static_cast<double>(stack.answering());
    state.counters["us_per_request"] =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
        static_cast<double>(done);
}
BENCHMARK(BM_RequestsPerSecondByDevices)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();

void BM_ReleaseOf24Devices(benchmark::State& state) {
    constexpr int kDevices = 24;
    WorkerStack stack(kDevices);
    ConMonReleaseFloor floor(stack.service());
    std::vector<std::string> names(kDevices);
    for (int i = 0; i < kDevices; ++i)
        names[i] = "floor-" + std::to_string(i);
    if (!stack.ok() || !floor.ok()) {
        state.SkipWithError("the stack did not start against the stand-in service");
        return;
    }
    RatioOfPairs ratio;
    double programSeconds = 0;
    for (auto _ : state) {
        if (!stack.resubscribe() || !floor.subscribe(names)) {
            state.SkipWithError("the devices could not be subscribed again");
            return;
        }
        const Clock::time_point start = Clock::now();
        const bool released = stack.release();
        const Clock::time_point middle = Clock::now();
        const bool floorReleased = floor.unsubscribe(names);
        const Clock::time_point end = Clock::now();
        if (!released || !floorReleased) {
            state.SkipWithError("an UNSUBSCRIBE never reached the service");
            return;
        }
        const double program = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(program);
        programSeconds += program;
        ratio.add(program, std::chrono::duration<double>(end - middle).count());
    }
    if (!ratio.report(state)) return;
    state.counters["release_ms"] = programSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReleaseOf24Devices)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 5 : 100)
    ->Unit(benchmark::kMicrosecond);

// Until the condition holds, at most 10 s.
bool eventually(const std::function<bool()>& done) {
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > bound) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One start and stop of the worker against the service; with `stuck`, the stop comes while a
// thread waits for an unanswered subscription and the worker for a hung service's CONNECT.
// The seconds of the stop and the join, or below 0 when the scene was not reached.
double secondsToStop(bool stuck) {
    ConMonStandIn service;
    service.start();
    SimulatedDevice::Config config;
    config.name = L"bench-stop";
    SimulatedDevice device(service, config);
    DanteServices::Settings settings;
    settings.link.serverPort = service.port();
    settings.link.serviceKeepAlive = std::chrono::milliseconds(100);
    settings.link.serviceTimeout = std::chrono::milliseconds(500);
    settings.worker.reconnectInterval = std::chrono::milliseconds(100);
    settings.worker.configurationManager.connectTimeout = std::chrono::milliseconds(50);
    settings.worker.watchInterfaces = false;
    DanteServices services(std::move(settings));
    if (!services.start() || !services.link().subscribeDevice(device.identity())) return -1;
    std::thread subscriber;
    if (stuck) {
        DeviceIdentity unknown = device.identity();
        unknown.deviceName = L"bench-gone";
        const std::size_t subscribes = service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
        subscriber =
            std::thread([&services, unknown] { services.link().subscribeDevice(unknown); });
        const bool scene =
            eventually([&] { return service.count(CONMON_IPC_OPCODE_SUBSCRIBE) > subscribes; }) &&
            [&] {
                service.setSilent(true);
                const std::size_t connects = service.count(CONMON_IPC_OPCODE_CONNECT);
                return eventually(
                    [&] { return service.count(CONMON_IPC_OPCODE_CONNECT) > connects; });
            }();
        if (!scene) {
            subscriber.join();
            return -1;
        }
    }
    const Clock::time_point start = Clock::now();
    services.stop();
    if (subscriber.joinable()) subscriber.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    service.stop();
    return seconds;
}

// Times one scene of the program and its floor per iteration, each given as a function
// returning its seconds (below 0 when the scene was not reached, which fails the benchmark with
// `unreached`); the program's scene is the iteration's time. Sets the mean milliseconds as
// `counter` and "floor_ms", and kRatio (RatioOfPairs).
void measureSceneAgainstFloor(benchmark::State& state, const char* counter,
                              const std::function<double()>& program,
                              const std::function<double()>& floor, const char* unreached) {
    aud_platform_init();
    RatioOfPairs ratio;
    double programMs = 0;
    double floorMs = 0;
    for (auto _ : state) {
        const double programSeconds = program();
        const double floorSeconds = floor();
        if (programSeconds < 0 || floorSeconds < 0) {
            state.SkipWithError(unreached);
            return;
        }
        state.SetIterationTime(programSeconds);
        ratio.add(programSeconds, floorSeconds);
        programMs += programSeconds * 1e3;
        floorMs += floorSeconds * 1e3;
    }
    if (!ratio.report(state)) return;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters[counter] = programMs / iterations;
    state.counters["floor_ms"] = floorMs / iterations;
}

void BM_StopWithAnUnansweredSubscriptionAndAHungService(benchmark::State& state) {
    measureSceneAgainstFloor(
        state, "stop_ms", [] { return secondsToStop(true); }, [] { return secondsToStop(false); },
        "the worker did not reach the scene against the stand-in");
}
BENCHMARK(BM_StopWithAnUnansweredSubscriptionAndAHungService)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);

// One quick restart of the service under a worker with the program's link settings and
// `count` open devices, subscribed again when the worker says the service is back (as the
// device manager does): the seconds from the restart until the service holds every device's
// two subscriptions again, or below 0 when that did not happen within the bound. With
// `restart` false, the floor: the same devices subscribed on a fresh start of the worker.
double secondsUntilResubscribed(bool restart, int count) {
    const Clock::time_point made = Clock::now();
    WorkerStack stack(count);
    if (!stack.ok()) return -1;
    if (!restart) return std::chrono::duration<double>(Clock::now() - made).count();
    DanteWorker& worker = stack.worker();
    worker.serviceStatusCallback.set([&stack](DanteWorker::ServiceStatus status) {
        if (status == DanteWorker::ServiceStatus::Connected) stack.resubscribe();
    });
    ConMonStandIn& service = stack.service();
    const Clock::time_point start = Clock::now();
    service.shutDown();
    const bool back = service.restart() && eventually([&] {
                          return service.clientCount() == 1 &&
                                 service.subscriptionCount() == 2 * static_cast<std::size_t>(count);
                      });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    worker.serviceStatusCallback.set({});
    return back ? seconds : -1;
}

void BM_ResubscribeAfterAQuickRestartOfTheService(benchmark::State& state) {
    constexpr int kOpenDevices = 8;
    measureSceneAgainstFloor(
        state, "resubscribed_ms", [] { return secondsUntilResubscribed(true, kOpenDevices); },
        [] { return secondsUntilResubscribed(false, kOpenDevices); },
        "the open devices were not subscribed again");
}
BENCHMARK(BM_ResubscribeAfterAQuickRestartOfTheService)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);

// One hold of a worker with the scaled link settings after the release of four devices (see
// the top): 1 when the service was kept, 0 when it was lost, -1 when the scene was not reached.
int holdKeepsTheService(int index) {
    using std::chrono::milliseconds;
    std::atomic<int> losses{0};  // outlives the worker, whose callback counts into it
    WorkerStack stack(4, [](ConMonAPI::Settings& link) {
        link.serviceKeepAlive = milliseconds(600);
        link.requestTimeout = milliseconds(1000);
        link.serviceTimeout = milliseconds(2000);
    });
    if (!stack.ok()) return -1;
    DanteWorker& worker = stack.worker();
    worker.serviceStatusCallback.set([&losses](DanteWorker::ServiceStatus status) {
        if (status == DanteWorker::ServiceStatus::Lost) ++losses;
    });
    ConMonStandIn& service = stack.service();
    const std::size_t keepalives = service.count(CONMON_IPC_OPCODE_KEEPALIVE);
    if (!eventually([&] { return service.count(CONMON_IPC_OPCODE_KEEPALIVE) > keepalives; }))
        return -1;
    std::this_thread::sleep_for(milliseconds(120 * (index % 5)));
    const bool late = index % 2 == 1;
    for (std::size_t i = 0; late && i < 2 * stack.answering(); ++i)
        service.scriptFault(CONMON_IPC_OPCODE_UNSUBSCRIBE, {ConMonStandIn::Fault::Kind::Late});
    if (!stack.release() || !eventually([&] { return worker.pause(); })) return -1;
    const milliseconds held(900 + 75 * (index % 3));
    if (late) {
        std::this_thread::sleep_for(held / 2);
        service.releaseHeld();
        std::this_thread::sleep_for(held - held / 2);
    } else {
        std::this_thread::sleep_for(held);
    }
    worker.resume();
    // A loss shows at the worker's first watch after the hold; one more KEEPALIVE follows it.
    const std::size_t resumed = service.count(CONMON_IPC_OPCODE_KEEPALIVE);
    if (!eventually(
            [&] { return losses > 0 || service.count(CONMON_IPC_OPCODE_KEEPALIVE) > resumed + 1; }))
        return -1;
    return losses == 0 ? 1 : 0;
}

void BM_HoldsAfterABurstAtThePhasesOfTheWatch(benchmark::State& state) {
    const int holds = quickBenchmarkRun() ? 2 : 20;
    int kept = 0;
    int made = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < holds; ++i) {
            const int result = holdKeepsTheService(i);
            if (result < 0) {
                state.SkipWithError("the hold scene was not reached against the stand-in");
                return;
            }
            ++made;
            kept += result;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["holds"] = made;
    state.counters["kept_share"] = static_cast<double>(kept) / made;
}
BENCHMARK(BM_HoldsAfterABurstAtThePhasesOfTheWatch)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "round trip through the worker <= 3.5x a bare UDP ping-pong", .benchmark = "BM_RequestRoundTripThroughTheWorker/manual_time", .atMost = 3.5},
    {.goal = "worker stop with an unanswered subscription and a hung service <= 1000 ms", .benchmark = "BM_StopWithAnUnansweredSubscriptionAndAHungService/manual_time", .counter = "stop_ms", .atMost = 1000.0},
    {.goal = "release of 24 devices (48 UNSUBSCRIBEs at the service) <= 3x a bare library client", .benchmark = "BM_ReleaseOf24Devices/manual_time", .atMost = 3.0},
    {.goal = "holds of 1.5-1.75 keep-alive intervals after a burst of releases: the service kept after every one", .benchmark = "BM_HoldsAfterABurstAtThePhasesOfTheWatch/manual_time", .counter = "kept_share", .atLeast = 1.0},
    {.goal = "8 open devices subscribed again after a quick service restart <= 4000 ms (one KEEPALIVE interval, 3 s, and 1 s)", .benchmark = "BM_ResubscribeAfterAQuickRestartOfTheService/manual_time", .counter = "resubscribed_ms", .atMost = 4000.0},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

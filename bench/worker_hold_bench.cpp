// Holds of the Dante worker (a modal dialog pauses it) just after a burst of releases, at the
// phases of the ConMon watch: how many of them end with the service dropped although it
// answered everything. A user feels each one: every subscription ends and is made again.
//
// The program's link settings scaled down fivefold, so that a run takes seconds rather than
// minutes: a KEEPALIVE every 600 ms (3 s), a request time-out of 1 s (5 s), silence after 2 s
// (10 s); each hold lasts 1.5 to 1.75 keep-alive intervals (4.5 to 5.2 s), begins 0 to 480 ms
// after a KEEPALIVE went out, and follows eight UNSUBSCRIBEs whose answers come during the hold,
// at once or halfway through it. One iteration makes 20 holds; "kept_share" is the share of them
// after which the worker's first connection still stands (goal: all of them; 5 of 10 and 2 of
// 10 such holds were lost before the worker's holds were measured rather than guessed).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/ratio_report.h"
#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_platform.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "worker/dante_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kHoldsPerIteration = 20;
constexpr int kDevices = 4;

bool eventually(const std::function<bool()>& done) {
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > bound) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

class HoldScene {
public:
    HoldScene() {
        service_.start();
        for (int i = 0; i < kDevices; ++i) {
            SimulatedDevice::Config config;
            config.name = L"bench-held-" + std::to_wstring(i);
            devices_.push_back(std::make_unique<SimulatedDevice>(service_, config));
        }
        DanteServices::Settings settings;
        settings.link.serverPort = service_.port();
        settings.link.serviceKeepAlive = milliseconds(600);
        settings.link.requestTimeout = milliseconds(1000);
        settings.link.serviceTimeout = milliseconds(2000);
        settings.worker.configurationManager.connectTimeout = milliseconds(50);
        settings.worker.watchInterfaces = false;
        services_ = std::make_unique<DanteServices>(std::move(settings));
        services_->worker().serviceStatusCallback.set([this](DanteWorker::ServiceStatus status) {
            if (status == DanteWorker::ServiceStatus::Lost) ++losses_;
        });
        ok_ = services_->start() && subscribeAll();
    }
    ~HoldScene() {
        services_->worker().serviceStatusCallback.set({});
        services_.reset();
        service_.stop();
    }

    bool ok() const { return ok_; }

    // One hold; false when the scene was not reached. A loss is counted by the callback.
    bool hold(int index) {
        const std::size_t keepalives = service_.count(CONMON_IPC_OPCODE_KEEPALIVE);
        if (!eventually([&] { return service_.count(CONMON_IPC_OPCODE_KEEPALIVE) > keepalives; }))
            return false;
        std::this_thread::sleep_for(milliseconds(120 * (index % 5)));
        const bool late = index % 2 == 1;
        for (int i = 0; late && i < 2 * kDevices; ++i)
            service_.scriptFault(CONMON_IPC_OPCODE_UNSUBSCRIBE, {ConMonStandIn::Fault::Kind::Late});
        const std::size_t releases = service_.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);
        for (const auto& device : devices_)
            services_->link().unsubscribeDevice(device->identity());
        if (!eventually([&] {
                return service_.count(CONMON_IPC_OPCODE_UNSUBSCRIBE) >= releases + 2 * kDevices;
            }))
            return false;
        DanteWorker& worker = services_->worker();
        if (!eventually([&] { return worker.pause(); })) return false;
        const milliseconds held(900 + 75 * (index % 3));
        if (late) {
            std::this_thread::sleep_for(held / 2);
            service_.releaseHeld();
            std::this_thread::sleep_for(held - held / 2);
        } else {
            std::this_thread::sleep_for(held);
        }
        worker.resume();
        // A loss shows at the worker's first watch after the hold; one more KEEPALIVE follows it.
        const std::size_t resumed = service_.count(CONMON_IPC_OPCODE_KEEPALIVE);
        if (!eventually([&] {
                return losses_ > 0 || service_.count(CONMON_IPC_OPCODE_KEEPALIVE) > resumed + 1;
            }))
            return false;
        return losses_ > 0 || subscribeAll();
    }

    int losses() const { return losses_; }

private:
    bool subscribeAll() {
        for (const auto& device : devices_) {
            if (!services_->link().subscribeDevice(device->identity())) return false;
        }
        return true;
    }

    ConMonStandIn service_;
    std::vector<std::unique_ptr<SimulatedDevice>> devices_;
    std::unique_ptr<DanteServices> services_;
    std::atomic<int> losses_{0};
    bool ok_ = false;
};

void BM_HoldsAfterABurstAtThePhasesOfTheWatch(benchmark::State& state) {
    aud_platform_init();
    const int holds = quickBenchmarkRun() ? 2 : kHoldsPerIteration;
    int kept = 0;
    int made = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < holds; ++i) {
            // A fresh scene per hold: a hold that lost the service leaves nothing to the next.
            HoldScene scene;
            if (!scene.ok() || !scene.hold(i)) {
                state.SkipWithError("the hold scene was not reached against the stand-in");
                return;
            }
            ++made;
            if (scene.losses() == 0) ++kept;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["holds"] = made;
    state.counters["kept_share"] = made > 0 ? static_cast<double>(kept) / made : 0;
}
BENCHMARK(BM_HoldsAfterABurstAtThePhasesOfTheWatch)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

constexpr BenchmarkGoal kGoals[] = {
    {.goal =
         "holds of 1.5-1.75 keep-alive intervals after a burst: the service kept after all of them",
     .benchmark = "BM_HoldsAfterABurstAtThePhasesOfTheWatch/manual_time",
     .counter = "kept_share",
     .atLeast = 1.0},
};

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}

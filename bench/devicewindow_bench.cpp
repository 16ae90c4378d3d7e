// 64 device windows open at once, each metering a simulated device that sends a meter packet
// every 100 ms (through the stand-in ConMon service for the 48 devices one ConMon client can
// subscribe): the CPU time per 40-ms step of every thread of the program (the process less the
// stand-in service's thread and the simulated devices' sending), the goal: under 10 % of one
// core for all 64 windows together. Beside it, against 64 bare 40-ms timers run alone
// (the event loop's own cost of 64 windows ticking, with nothing drawn and no message handled).
//
// Each iteration runs the event loop for one second of wall time and counts the CPU time over
// it; the iteration's time is that CPU time per 40-ms step.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "bench/ui_step_cpu.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/devicebase/meter_window.h"

namespace {

using namespace devicewindowtest;

constexpr int kWindows = 64;
constexpr int kPeriodMs = 1000;
constexpr int kStepMs = 40;
constexpr int kMeterIntervalMs = 100;
// The ConMon client's receive table has 96 entries: 48 devices with their keep-alive and
// status channels. The windows of the first 48 devices connect and meter through the stand-in
// service; the others get the same meter packets handed to the device list page's receive
// path (the worker's side of it) directly.
constexpr int kSubscribed = 48;

void BM_BareTimers64(benchmark::State& state) {
    std::vector<std::unique_ptr<QTimer>> timers;
    int ticks = 0;
    for (int i = 0; i < kWindows; ++i) {
        timers.push_back(std::make_unique<QTimer>());
        QObject::connect(timers.back().get(), &QTimer::timeout, [&ticks] { ++ticks; });
        timers.back()->start(kStepMs);
    }
    for (auto _ : state) {
        state.SetIterationTime(cpuPerStep(kPeriodMs, kStepMs, processCpuSeconds));
    }
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_BareTimers64)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMicrosecond);

void BM_MeteringWindows64(benchmark::State& state) {
    DeviceWindowStack env;
    std::vector<SimulatedDevice*> simulated;
    std::vector<MeterWindow*> windows;
    for (int i = 0; i < kWindows; ++i) {
        SimulatedDevice::Config config;
        config.name = L"bench-" + std::to_wstring(i);
        config.model = L"657";
        config.facts.capabilities = kVuMeterCapabilities;
        env.stack.devices.push_back(std::make_unique<SimulatedDevice>(env.stack.service, config));
        simulated.push_back(env.stack.devices.back().get());
        HarbrookDevice& device = env.deviceFor(*simulated.back(), i < kSubscribed);
        windows.push_back(&env.open<MeterWindow>(device));
    }
    const bool connected = processEventsUntil([&] {
        for (int i = 0; i < kSubscribed; ++i) {
            if (linkStateOf(*windows[static_cast<std::size_t>(i)]->device) != LinkConnected)
                return false;
        }
        return true;
    });
    if (!connected) {
        state.SkipWithError("a subscribed device's window did not connect");
        return;
    }
    for (MeterWindow* window : windows) {
        window->toggleAudioMeter();
    }
    std::atomic<bool> sending{true};
    // The sender thread's CPU time spent making the simulated devices send, which is not the
    // program's; its delivering to the receive path for the unsubscribed devices is.
    std::atomic<double> devicesSendingSeconds{0};
    std::thread sender([&] {
        for (int round = 0; sending; ++round) {
            const auto level = static_cast<std::uint8_t>(-((round * 3) % 60));
            const std::vector<MeterEntry> entries{
                {0, level, static_cast<std::uint8_t>(level + 3), 0}};
            for (int i = 0; i < kWindows; ++i) {
                SimulatedDevice& device = *simulated[static_cast<std::size_t>(i)];
                if (i < kSubscribed) {
                    const double start = threadCpuSeconds();
                    device.sendMeters(entries);
                    devicesSendingSeconds = devicesSendingSeconds + threadCpuSeconds() - start;
                } else {
                    env.page.route().deliver(device.identity().deviceName, SendVuMeterId,
                                             meterMessage(entries, false));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kMeterIntervalMs));
        }
    });
    const auto programCpuSeconds = [&] {
        return processCpuSeconds() - env.stack.service.threadCpuSeconds() - devicesSendingSeconds;
    };
    // Every device is sending and every window metering before the count.
    cpuPerStep(kPeriodMs, kStepMs, programCpuSeconds);
    double total = 0;
    for (auto _ : state) {
        const double perStep = cpuPerStep(kPeriodMs, kStepMs, programCpuSeconds);
        total += perStep;
        state.SetIterationTime(perStep);
    }
    sending = false;
    sender.join();
    int active = 0;
    for (MeterWindow* window : windows) {
        active += window->meterState.load() == MeterStateActive ? 1 : 0;
    }
    state.counters["windows_metering"] = active;
    // The goal: all 64 windows together under 10 % of one core.
    state.counters["core_fraction"] =
        total / static_cast<double>(state.iterations()) / (kStepMs / 1000.0);
}
BENCHMARK(BM_MeteringWindows64)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMicrosecond);

// The goal is on the fraction of one core (the measured time per 40-ms step over 40 ms);
// the ratio to the bare timers is reported beside it.
// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "64 metering windows, all the program's threads, < 10 % of one core", .benchmark = "BM_MeteringWindows64/manual_time", .counter = "core_fraction", .atMost = 0.10},
    {.goal = "64 metering windows against bare timers", .benchmark = "BM_MeteringWindows64/manual_time", .floor = "BM_BareTimers64/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}

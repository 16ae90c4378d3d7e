// A venue view of 24 devices with meters, each device sending its venue-view meter message
// every 100 ms from another thread: the user-interface thread's CPU time per 40-ms step
// (meter playback, status lamps, the 200-ms refresh), against its floor measured in the same
// run: the same thread running one bare 40-ms timer.
//
// Each iteration runs the event loop for one second of wall time and counts the thread's CPU
// time over it; the iteration's time is that CPU time per 40-ms step.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "bench/ui_step_cpu.h"
#include "comm/hb_msg_packet.h"
#include "models/model_factory.h"
#include "models/model_makers.h"
#include "settings/hb_msg_id.h"
#include "ui/venue/venue_view_dlg.h"

namespace {

constexpr int kPeriodMs = 1000;
constexpr int kStepMs = 40;
constexpr int kMeterIntervalMs = 100;

void BM_BareTimer(benchmark::State& state) {
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(kStepMs);
    for (auto _ : state)
        state.SetIterationTime(cpuPerStep(kPeriodMs, kStepMs));
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_BareTimer)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMicrosecond);

void BM_VenueView24(benchmark::State& state) {
    const wchar_t* models[] = {L"618", L"657", L"8553", L"615", L"619A", L"814"};
    std::vector<DevicePtr> devices;
    VenueViewRecord record{L"Bench", 0, false, {}};
    for (int i = 0; i < kMaxVenuePanels; ++i) {
        const std::wstring name = L"bench-" + std::to_wstring(i);
        const DeviceIdentity identity{L"0x1", name, name, models[i % 6], L"", false, true};
        devices.push_back(createDeviceModel(identity));
        HBSettingsList* local =
            devices.back()->getSettingsList(SettingsListType::Local, {-1, -1, -1});
        local->setInt(0, 1);
        local->setInt(3, 1);
        VenueViewDevice entry;
        entry.identity = identity;
        entry.device = devices.back().get();
        entry.newRow = i % 8 == 0 && i > 0;
        record.devices.push_back(entry);
    }
    auto* view = new VenueViewDlg(record, nullptr);
    view->create();
    view->widget().show();

    std::atomic<bool> sending{true};
    std::thread sender([&] {
        HBMsgPacket packet;
        packet.beginRequest(SendVenueViewMeterId);
        for (int round = 0; sending; ++round) {
            ChannelStatusInfo info;
            info.channelCount = 8;
            for (auto& channel : info.channels) {
                for (int k = 0; k < 8; ++k)
                    channel.levels[k] = static_cast<std::int8_t>(-((round * 3 + k) % 60));
                channel.peak = static_cast<std::int8_t>(-((round * 3) % 60));
            }
            info.statusCount = 2;
            info.statuses[0] = {0, 0, static_cast<std::uint8_t>(round % 4), 0};
            info.statuses[1] = {1, 1, static_cast<std::uint8_t>((round + 1) % 4), 0};
            for (const auto& device : devices) {
                device->postChannelStatus(info);
                view->onVendorMessage(device.get(), packet);  // the receiving thread's call
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kMeterIntervalMs));
        }
    });
    cpuPerStep(kPeriodMs, kStepMs);  // every device sending before the count
    double total = 0;
    for (auto _ : state) {
        const double perStep = cpuPerStep(kPeriodMs, kStepMs);
        total += perStep;
        state.SetIterationTime(perStep);
    }
    sending = false;
    sender.join();
    state.counters["panels"] = static_cast<double>(view->panels().size());
    state.counters["core_fraction"] =
        total / static_cast<double>(state.iterations()) / (kStepMs / 1000.0);
    view->OnCancel();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_VenueView24)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->Unit(benchmark::kMicrosecond);

// No fixed goal: the CPU per 40-ms step is reported with its ratio to the bare timer.
// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "venue view of 24 devices against a bare timer", .benchmark = "BM_VenueView24/manual_time", .floor = "BM_BareTimer/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}

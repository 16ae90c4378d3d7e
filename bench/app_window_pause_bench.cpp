// How long the window stands still in one tick of the main window while the Dante worker is in
// a long turn of its own, a wait a user sees: the tick has to read the browse, read the Domain
// Manager's state and choose a domain, and each needs the worker paused (goal: the tick waits
// no longer than one pause's bound, 1.25 times the floor at most). Its floor, timed in the same
// iteration: one pause of the worker refused after its bound (DanteWorker::kPauseTimeout).
// Wall time: the pause's bound makes it, not the program's work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/browse_access.h"
#include "app/main_dialog.h"
#include "bench/bench_ini.h"
#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "peers/conmon/conmon_stand_in.h"
#include "worker/dante_browse.h"
#include "worker/dante_services.h"

namespace {

using namespace std::chrono_literals;

void BM_TickWhileTheWorkerIsInALongTurn(benchmark::State& state) {
    ConMonStandIn service;
    service.start();
    DanteServices::Settings settings;
    settings.link.serverPort = service.port();
    // No configuration manager here: its wait is kept short.
    settings.worker.configurationManager.connectTimeout = 50ms;
    settings.worker.watchInterfaces = false;
    DanteServices services(settings);
    // While `hold` is set the worker stays inside a step of its turn.
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    services.worker().setHttpDiscoveryHooks({{},
                                             [&] {
                                                 while (hold) {
                                                     held = true;
                                                     std::this_thread::sleep_for(1ms);
                                                 }
                                                 held = false;
                                             },
                                             {}});
    if (!services.start()) {
        state.SkipWithError("the services did not start");
        return;
    }
    DanteBrowse browse(services.worker());
    BrowseAccess access(services.worker(), browse);
    AppServices app;
    app.dante = &services;
    app.browseDevices = [&access] { return access.devices(); };
    auto* dialog = new CHarbrookControllerDlg(app, benchIni());  // deletes itself once destroyed
    dialog->create();
    dialog->killTimer(CHarbrookControllerDlg::kHousekeepingTimer);  // the benchmark ticks
    auto* combo = dialog->findChild<QComboBox*>();
    const auto waitHeld = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!held && waited.elapsed() < 20000)
            std::this_thread::sleep_for(1ms);
        return held.load();
    };
    for (auto _ : state) {
        hold = true;
        if (!waitHeld() || combo == nullptr) {
            state.SkipWithError("the worker did not enter its long turn");
            break;
        }
        // The work of the tick: a domain chosen meanwhile, a browse change, a Domain Manager
        // change.
        Q_EMIT combo->activated(0);
        services.worker().browseChanged = true;
        if (const auto changed = services.worker().domainManager().g_ddmNotifyCallback.get())
            changed();
        QApplication::processEvents();
        QElapsedTimer tick;
        tick.start();
        dialog->OnTimer(CHarbrookControllerDlg::kHousekeepingTimer);
        const double program = static_cast<double>(tick.nsecsElapsed()) / 1e9;
        QApplication::processEvents();
        QElapsedTimer pause;
        pause.start();
        const bool paused = services.worker().pause();
        const double floor = static_cast<double>(pause.nsecsElapsed()) / 1e9;
        if (paused) services.worker().resume();
        hold = false;
        QApplication::processEvents();
        state.SetIterationTime(program);
        state.counters["tick_ms"] = program * 1e3;
        state.counters[kRatio] = program / floor;
        state.counters[kFloorMicroseconds] = floor * 1e6;
    }
    hold = false;
    dialog->destroyWindow();
    QApplication::processEvents();
}
BENCHMARK(BM_TickWhileTheWorkerIsInALongTurn)
    ->Iterations(quickBenchmarkRun() ? 1 : 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "one tick's waits for a busy worker <= 1.25x one pause's bound", .benchmark = "BM_TickWhileTheWorkerIsInALongTurn/manual_time", .atMost = 1.25},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}

// Time to exit, a wait a user sees: File > Exit with the window of a device that stopped
// answering open, on a simulated device behind the stand-in ConMon service, until the main
// dialog has ended (goal: within 3.5 s; turning the device's notifications off never gets its
// reply, three sends of 7 s). Its floor, timed in the same iteration: the same exit with the
// device answering (the reply comes, the device is released, the next tick of the dialog's
// one-second timer ends it). Wall time: the program's deadline and timers make it, not its
// work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/window_messages.h"
#include "worker/dante_services.h"

namespace {

using namespace std::chrono_literals;

// A data folder of the benchmark's own, so no user file is read or written.
IniFile& benchIni() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/velmora-exit-bench-XXXXXX";
        const std::filesystem::path made = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", made.c_str(), 1);
        return made;
    }();
    static IniFile ini(L"Velmora.ini");
    return ini;
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Opens the device's window from its row, lets the device stop answering when `silent`, and
// gives the seconds from Exit until the main dialog has ended; none when it did not.
std::optional<double> secondsToExit(bool silent) {
    ConMonStandIn service;
    service.start();
    SimulatedDevice::Config config;
    config.name = L"stage-611";
    config.model = L"611";
    SimulatedDevice device(service, config);
    DanteServices::Settings settings;
    settings.link.serverPort = service.port();
    // No configuration manager here: its wait is kept short.
    settings.worker.configurationManager.connectTimeout = 50ms;
    settings.worker.watchInterfaces = false;
    DanteServices services(settings);
    if (!services.start()) return std::nullopt;
    HBDeviceManager manager;
    AppServices app;
    app.dante = &services;
    app.devices = &manager;
    app.browseDevices = [] {
        return std::vector<BrowseDeviceInfo>{{"stage-611", "stage-611", 4, "Harbrook", "611"}};
    };
    auto* dialog = new CHarbrookControllerDlg(app, benchIni());  // deletes itself once destroyed
    dialog->create();
    dialog->show();
    DeviceInfoPage& page = dialog->deviceInfoPage();
    page.refreshDeviceList();
    page.openDevice(page.fullList().at(0));
    std::optional<double> seconds;
    const bool linked = runUntil(
        [&] {
            const auto* window =
                dynamic_cast<HBBaseDlg*>(findWindow(manager.findDialog(L"stage-611")));
            return window != nullptr && window->device->notificationsEnabled.load() == 1;
        },
        20s);
    if (linked) {
        if (silent) device.scriptFault(SimulatedDevice::Fault::noReply(1000));
        QElapsedTimer exit;
        exit.start();
        dialog->OnCancel();
        if (runUntil([&] { return !dialog->isVisible(); }, 60s))
            seconds = static_cast<double>(exit.nsecsElapsed()) / 1e9;
    }
    dialog->destroyWindow();
    QApplication::processEvents();
    return seconds;
}

void BM_ExitWithASilentDevicesWindowOpen(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<double> program = secondsToExit(true);
        const std::optional<double> floor = secondsToExit(false);
        if (!program || !floor) {
            state.SkipWithError("the window did not open, or the dialog did not end within 60 s");
            return;
        }
        state.SetIterationTime(*program);
        state.counters["exit_ms"] = *program * 1e3;
        state.counters[kRatio] = *program / *floor;
        state.counters[kFloorMicroseconds] = *floor * 1e6;
    }
}
BENCHMARK(BM_ExitWithASilentDevicesWindowOpen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "exit with a silent device's window open: <= 3,500 ms", .benchmark = "BM_ExitWithASilentDevicesWindowOpen/manual_time", .counter = "exit_ms", .atMost = 3500},
    {.goal = "exit with a silent device's window open against an answering device's", .benchmark = "BM_ExitWithASilentDevicesWindowOpen/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}
